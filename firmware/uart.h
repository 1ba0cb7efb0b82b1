/* The host link: 115200 baud 8N1, received bytes buffered by the interrupt so that a page
 * keeps arriving while the target is busy writing the previous one. */
#ifndef ZEL_FIRMWARE_UART_H
#define ZEL_FIRMWARE_UART_H

#include <stdint.h>

void uart_init(void);
/* The next byte from the host; waits as long as it takes. */
uint8_t uart_get(void);
void uart_put(uint8_t byte);

#endif
