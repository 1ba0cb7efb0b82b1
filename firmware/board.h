/* The Arduino Uno / Nano (ATmega328P, 16 MHz) as a ZEL ISP programmer board.
 *
 * Wiring to the target (the usual Arduino-as-ISP pins):
 *   D10 (PB2) -> RESET   D11 (PB3) -> MOSI   D12 (PB4) <- MISO   D13 (PB5) -> SCK
 *   D9  (PB1) -> LED (with a resistor to GND): lit while the target is in programming mode.
 * D13 carries SCK, so the Arduino's own LED on D13 only flickers during transfers.
 */
#ifndef ZEL_FIRMWARE_BOARD_H
#define ZEL_FIRMWARE_BOARD_H

#include <avr/io.h>

#define PIN_LED PB1
#define PIN_RESET PB2
#define PIN_MOSI PB3
#define PIN_MISO PB4
#define PIN_SCK PB5

#define BAUD_RATE 115200UL

#endif
