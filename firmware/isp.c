#include "isp.h"

#include "board.h"

#include <util/delay.h>

/* 0: the SPI port does the shifting; otherwise SCK is driven by hand for the targets too
 * slow for its slowest rate (F_CPU / 128 = 125 kHz), with a half period of this many 2 us
 * steps. */
static uint8_t soft_half_steps;
static uint8_t spcr_rate;
static uint8_t spsr_rate;

void delay_ms(uint16_t ms) {
    while (ms-- > 0)
        _delay_us(1000);
}

void delay_100us(uint16_t steps) {
    while (steps-- > 0)
        _delay_us(100);
}

/* The target needs SCK high and low for more than two of its own clocks (three above
 * 12 MHz), so each code assumes a slowest target clock: 0 "Fastest" for targets above
 * 8 MHz (2 MHz SCK), 1 for 4 MHz (1 MHz), 10 for the 128 kHz oscillator (20 kHz), up to
 * 255 for a 32 kHz crystal (1 kHz). */
void isp_set_speed(uint8_t code) {
    soft_half_steps = 0;
    spsr_rate = 0;
    if (code == 0) {
        spcr_rate = _BV(SPR0); /* F_CPU / 8 with SPI2X */
        spsr_rate = _BV(SPI2X);
    } else if (code == 1) {
        spcr_rate = _BV(SPR0); /* / 16 */
    } else if (code <= 3) {
        spcr_rate = _BV(SPR1); /* / 32 with SPI2X */
        spsr_rate = _BV(SPI2X);
    } else if (code <= 5) {
        spcr_rate = _BV(SPR1); /* / 64: 250 kHz, targets from 1 MHz */
    } else if (code <= 9) {
        spcr_rate = _BV(SPR1) | _BV(SPR0); /* / 128 */
    } else {
        spcr_rate = 0;
        soft_half_steps = code; /* 10: 20 kHz, 100: 2.5 kHz, 255: 1 kHz */
    }
    if (SPCR & _BV(SPE)) {
        if (soft_half_steps != 0) {
            SPCR = 0;
        } else {
            SPCR = _BV(SPE) | _BV(MSTR) | spcr_rate;
            SPSR = spsr_rate;
        }
    }
}

static void soft_wait(void) {
    uint8_t n = soft_half_steps;
    while (n-- > 0)
        _delay_us(2);
}

uint8_t isp_transfer(uint8_t byte) {
    if (soft_half_steps == 0) {
        SPDR = byte;
        while (!(SPSR & _BV(SPIF))) {
        }
        return SPDR;
    }
    /* Mode 0 by hand: MOSI set while SCK is low, MISO read after the rising edge. */
    uint8_t in = 0;
    for (uint8_t bit = 0; bit < 8; ++bit) {
        if (byte & 0x80)
            PORTB |= _BV(PIN_MOSI);
        else
            PORTB &= (uint8_t)~_BV(PIN_MOSI);
        byte <<= 1;
        soft_wait();
        PORTB |= _BV(PIN_SCK);
        in = (uint8_t)(in << 1);
        if (PINB & _BV(PIN_MISO))
            in |= 1;
        soft_wait();
        PORTB &= (uint8_t)~_BV(PIN_SCK);
    }
    return in;
}

uint8_t isp_instruction(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    isp_transfer(a);
    isp_transfer(b);
    isp_transfer(c);
    return isp_transfer(d);
}

static void drive_lines(void) {
    PORTB &= (uint8_t) ~(_BV(PIN_SCK) | _BV(PIN_MOSI) | _BV(PIN_RESET));
    DDRB |= _BV(PIN_SCK) | _BV(PIN_MOSI) | _BV(PIN_RESET);
    /* A pull-up on MISO: a missing target then reads 0xFF, never a floating echo. */
    DDRB &= (uint8_t)~_BV(PIN_MISO);
    PORTB |= _BV(PIN_MISO);
}

static void spi_on(void) {
    if (soft_half_steps == 0) {
        SPCR = _BV(SPE) | _BV(MSTR) | spcr_rate;
        SPSR = spsr_rate;
    }
}

uint8_t isp_enter(uint16_t reset_delay_ms) {
    SPCR = 0;
    drive_lines();
    for (uint8_t attempt = 0; attempt < 4; ++attempt) {
        /* A positive RESET pulse with SCK low restarts the target's serial interface in
         * step with us, whatever SCK did while the lines were floating. */
        PORTB |= _BV(PIN_RESET);
        delay_100us(2);
        PORTB &= (uint8_t)~_BV(PIN_RESET);
        delay_ms(reset_delay_ms);
        spi_on();
        isp_transfer(0xAC);
        isp_transfer(0x53);
        const uint8_t echo = isp_transfer(0x00);
        isp_transfer(0x00);
        if (echo == 0x53)
            return 1;
        SPCR = 0;
    }
    isp_release();
    return 0;
}

void isp_release(void) {
    SPCR = 0;
    /* RESET is driven high, then held there by the pull-up; the other lines float. */
    PORTB |= _BV(PIN_RESET);
    DDRB &= (uint8_t) ~(_BV(PIN_SCK) | _BV(PIN_MOSI) | _BV(PIN_RESET));
    PORTB &= (uint8_t) ~(_BV(PIN_SCK) | _BV(PIN_MOSI));
}

uint8_t isp_poll_ready(uint16_t budget_ms) {
    uint16_t steps = (uint16_t)(budget_ms * 10u);
    for (;;) {
        if ((isp_instruction(0xF0, 0x00, 0x00, 0x00) & 0x01) == 0)
            return 1;
        if (steps-- == 0)
            return 0;
        _delay_us(100);
    }
}
