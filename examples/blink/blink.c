/* LED blinker for an ATmega8 at 1 MHz (factory clock): an LED on PB0 toggles twice a second. */
#include <avr/io.h>
#include <util/delay.h>

int main(void) {
    DDRB |= _BV(DDB0);
    for (;;) {
        PORTB ^= _BV(PORTB0);
        _delay_ms(250);
    }
}
