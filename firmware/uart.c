#include "uart.h"

#include "board.h"

#include <avr/interrupt.h>

/* 1 KiB: at the host's pace a 256-byte page plus a page write's time of bytes fit twice. */
#define RX_SIZE 1024u

static volatile uint8_t rx_buffer[RX_SIZE];
static volatile uint16_t rx_head; /* written by the interrupt */
static uint16_t rx_tail;          /* written by the main loop */

ISR(USART_RX_vect) {
    const uint8_t byte = UDR0;
    const uint16_t next = (uint16_t)((rx_head + 1u) % RX_SIZE);
    if (next != rx_tail) { /* a full buffer drops the byte; the host then times out */
        rx_buffer[rx_head] = byte;
        rx_head = next;
    }
}

void uart_init(void) {
    /* Double speed: 16 MHz / (8 * 17) = 117647 baud, 2.1 % off, as every Arduino sketch. */
    UCSR0A = _BV(U2X0);
    UBRR0 = (uint16_t)((F_CPU + 4UL * BAUD_RATE) / (8UL * BAUD_RATE) - 1UL);
    UCSR0C = _BV(UCSZ01) | _BV(UCSZ00);
    UCSR0B = _BV(RXEN0) | _BV(TXEN0) | _BV(RXCIE0);
}

uint8_t uart_get(void) {
    uint16_t head;
    do {
        cli();
        head = rx_head;
        sei();
    } while (head == rx_tail);
    const uint8_t byte = rx_buffer[rx_tail];
    rx_tail = (uint16_t)((rx_tail + 1u) % RX_SIZE);
    return byte;
}

void uart_put(uint8_t byte) {
    while (!(UCSR0A & _BV(UDRE0))) {
    }
    UDR0 = byte;
}
