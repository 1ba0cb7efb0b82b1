/* The target side: the AVR serial programming interface over RESET, SCK, MOSI and MISO. */
#ifndef ZEL_FIRMWARE_ISP_H
#define ZEL_FIRMWARE_ISP_H

#include <stdint.h>

/* SCK rate from the host's speed code (third byte of 'O'): 0 is the fastest. */
void isp_set_speed(uint8_t code);
/* Holds the target in reset and sends Programming Enable until the target echoes it;
 * returns 1 when it did. `reset_delay_ms` is waited after each reset pulse. */
uint8_t isp_enter(uint16_t reset_delay_ms);
/* Lets go of every line (the target runs again) and puts the SPI port away. */
void isp_release(void);
/* One byte each way. */
uint8_t isp_transfer(uint8_t byte);
/* One four-byte instruction; returns the byte the target shifts out with the fourth. */
uint8_t isp_instruction(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
/* Polls the busy flag (instruction 0xF0) for at most `budget_ms`; 1 when the target is ready. */
uint8_t isp_poll_ready(uint16_t budget_ms);

void delay_ms(uint16_t ms);
/* Waits in steps of 100 us. */
void delay_100us(uint16_t steps);

#endif
