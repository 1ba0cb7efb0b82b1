/* A small avr-gcc program with every kind of loadable section: code, initialised data,
   EEPROM data, the fuse bytes and the lock byte. */
#include <avr/eeprom.h>
#include <avr/io.h>

FUSES = {.low = 0xE4, .high = 0xD9};
LOCKBITS = 0xFC;

uint8_t EEMEM table[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
volatile uint8_t counter = 0x5A;

int main(void) {
    for (;;)
        counter = counter + eeprom_read_byte(&table[counter & 3]);
}
