/* ZEL ISP programmer firmware for an Arduino Uno or Nano (ATmega328P, 16 MHz).
 *
 * The host sends a command letter and its data bytes; the board answers with data bytes and
 * a reply code: 0x0D for success, '?' and a code byte for an error ('C' the target does not
 * answer, 'V' a byte read back differs from the byte written). Every error reply lets go of
 * the target, as the host expects.
 *
 * Choices of this board:
 * - The address counter holds 17 bits of byte address: 'A' sets bits 15..0, 'z' bit 16;
 *   Flash above 128 KiB is the target's own business (load extended address, sent raw with
 *   'I'). 'B', 'b' and 'g' move the counter on by the bytes they handle.
 * - 'Q' records put page number x record size inside the current 128 KiB; size 0 means 256.
 * - The busy wait: with option bit 3 (the parts that have it) the busy flag is polled;
 *   otherwise Flash pages, chip erase, fuse and lock writes wait the delays sent with 'T',
 *   and byte-wise Flash and EEPROM writes read the byte back until it shows the new value
 *   (data polling), at most that delay. A byte-wise write is checked by that read-back.
 * - EEPROM bytes that already hold the value are not written again.
 * - Option bit 2: EEPROM is written a page at a time (load page, write page).
 */
#include "board.h"
#include "isp.h"
#include "uart.h"

#include <avr/interrupt.h>
#include <avr/pgmspace.h>

#define ACK 0x0D
#define FIRMWARE_VERSION 0x0364
#define HARDWARE_MAJOR 3
#define HARDWARE_MINOR 0

#define OPTION_EEPROM_PAGED 0x04
#define OPTION_BUSY_POLL 0x08

static const char identification[] PROGMEM = "ZELISP v3";

static uint32_t address; /* 17 bits */
static uint8_t in_prog_mode;
static uint8_t flash_ms = 10, eeprom_ms = 10, erase_ms = 30;
static uint16_t reset_delay_ms = 20;
static uint8_t mode_byte, option_byte;
static uint8_t speed_code = 4;

static void led(uint8_t on) {
    if (on)
        PORTB |= _BV(PIN_LED);
    else
        PORTB &= (uint8_t)~_BV(PIN_LED);
}

static void leave_prog_mode(void) {
    isp_release();
    in_prog_mode = 0;
    led(0);
}

static void reply_ok(void) {
    uart_put(ACK);
}

static void reply_error(uint8_t code) {
    uart_put('?');
    uart_put(code);
    leave_prog_mode();
}

/* The reply of a target command: the target must still be in programming mode. */
static void reply_target(uint8_t verify_failed) {
    if (!in_prog_mode)
        reply_error('C');
    else if (verify_failed)
        reply_error('V');
    else
        reply_ok();
}

static uint8_t or_default(uint8_t value, uint8_t fallback) {
    return value != 0 ? value : fallback;
}

/* Waits until a write the target started is done; a target that stays busy beyond four
 * times its delay has gone away. */
static void wait_write(uint8_t ms) {
    if (option_byte & OPTION_BUSY_POLL) {
        if (!isp_poll_ready((uint16_t)(4u * ms + 10u)))
            leave_prog_mode();
    } else {
        delay_ms(ms);
    }
}

static uint8_t read_flash(uint32_t at) {
    const uint16_t word = (uint16_t)(at >> 1);
    return isp_instruction((at & 1) ? 0x28 : 0x20, (uint8_t)(word >> 8), (uint8_t)word, 0x00);
}

static uint8_t read_eeprom(uint16_t at) {
    return isp_instruction(0xA0, (uint8_t)(at >> 8), (uint8_t)at, 0x00);
}

/* Data polling: while the target writes, the byte reads 0xFF (some older parts 0x7F or
 * 0x80), so those values cannot be told apart and wait the whole delay. Returns 1 when
 * the byte reads back as written. */
static uint8_t settle(uint8_t (*read)(uint32_t), uint32_t at, uint8_t value, uint8_t ms) {
    if (option_byte & OPTION_BUSY_POLL) {
        wait_write(ms);
        return !in_prog_mode || read(at) == value;
    }
    const uint8_t pollable = value != 0xFF && value != 0x7F && value != 0x80;
    uint16_t steps = (uint16_t)(ms * 10u);
    for (;;) {
        if (pollable && read(at) == value)
            return 1;
        if (steps-- == 0)
            break;
        delay_100us(1);
    }
    return read(at) == value;
}

static uint8_t read_eeprom_at(uint32_t at) {
    return read_eeprom((uint16_t)at);
}

static uint8_t write_flash_byte(uint32_t at, uint8_t value) {
    if (value == 0xFF)
        return 1; /* erased Flash already reads 0xFF */
    const uint16_t word = (uint16_t)(at >> 1);
    isp_instruction((at & 1) ? 0x48 : 0x40, (uint8_t)(word >> 8), (uint8_t)word, value);
    return settle(read_flash, at, value, flash_ms);
}

static uint8_t write_eeprom_byte(uint16_t at, uint8_t value) {
    if (read_eeprom(at) == value)
        return 1;
    isp_instruction(0xC0, (uint8_t)(at >> 8), (uint8_t)at, value);
    return settle(read_eeprom_at, at, value, eeprom_ms);
}

static uint16_t get_word_lo_hi(void) {
    const uint8_t lo = uart_get();
    return (uint16_t)(lo | ((uint16_t)uart_get() << 8));
}

static uint16_t get_word_hi_lo(void) {
    const uint8_t hi = uart_get();
    return (uint16_t)(((uint16_t)hi << 8) | uart_get());
}

/* 'B': 64 Flash bytes at the counter, written one by one. */
static void command_write_bytes(void) {
    uint8_t failed = 0;
    for (uint8_t i = 0; i < 64; ++i) {
        const uint8_t value = uart_get();
        if (in_prog_mode && !write_flash_byte(address, value))
            failed = 1;
        address = (address + 1) & 0x1FFFFUL;
    }
    reply_target(failed);
}

/* 'Q': page records; each byte goes into the target's page buffer as it arrives, so the
 * host's bytes never wait for more than one page write. */
static void command_write_pages(void) {
    uint16_t pages = get_word_lo_hi();
    while (pages-- > 0) {
        const uint8_t size_byte = uart_get();
        const uint16_t size = size_byte == 0 ? 256 : size_byte;
        const uint16_t page = get_word_hi_lo();
        const uint32_t first = ((uint32_t)page * size) & 0x1FFFFUL;
        uint8_t loaded = 0;
        for (uint16_t i = 0; i < size; ++i) {
            const uint8_t value = uart_get();
            if (!in_prog_mode || value == 0xFF)
                continue; /* the page buffer starts out erased */
            const uint32_t at = first + i;
            const uint16_t word = (uint16_t)(at >> 1);
            isp_instruction((at & 1) ? 0x48 : 0x40, 0x00, (uint8_t)word, value);
            loaded = 1;
        }
        if (in_prog_mode && loaded) {
            const uint16_t word = (uint16_t)(first >> 1);
            isp_instruction(0x4C, (uint8_t)(word >> 8), (uint8_t)word, 0x00);
            wait_write(flash_ms);
        }
    }
    reply_target(0);
}

/* 'G': EEPROM blocks, each with its own address. */
static void command_write_eeprom(void) {
    uint16_t blocks = get_word_hi_lo();
    uint8_t failed = 0;
    while (blocks-- > 0) {
        const uint16_t at = get_word_hi_lo();
        const uint8_t size_byte = uart_get();
        const uint16_t size = size_byte == 0 ? 256 : size_byte;
        const uint8_t paged = option_byte & OPTION_EEPROM_PAGED;
        for (uint16_t i = 0; i < size; ++i) {
            const uint8_t value = uart_get();
            if (!in_prog_mode)
                continue;
            const uint16_t a = (uint16_t)(at + i);
            if (paged)
                isp_instruction(0xC1, 0x00, (uint8_t)a, value);
            else if (!write_eeprom_byte(a, value))
                failed = 1;
        }
        if (in_prog_mode && paged) {
            isp_instruction(0xC2, (uint8_t)(at >> 8), (uint8_t)at, 0x00);
            wait_write(eeprom_ms);
        }
    }
    reply_target(failed);
}

static void command_read_eeprom(void) {
    for (uint8_t i = 0; i < 64; ++i) {
        uart_put(in_prog_mode ? read_eeprom((uint16_t)address) : 0xFF);
        address = (address + 1) & 0x1FFFFUL;
    }
    reply_target(0);
}

static void command_read_flash(void) {
    uint16_t count = get_word_lo_hi();
    while (count-- > 0) {
        uart_put(in_prog_mode ? read_flash(address) : 0xFF);
        address = (address + 1) & 0x1FFFFUL;
    }
    reply_target(0);
}

/* A target instruction whose fourth byte comes back to the host. */
static void command_read_instruction(uint8_t a, uint8_t b, uint8_t c) {
    uart_put(in_prog_mode ? isp_instruction(a, b, c, 0x00) : 0xFF);
    reply_target(0);
}

/* A target instruction that writes a fuse or lock byte. */
static void command_write_instruction(uint8_t a, uint8_t b, uint8_t d) {
    if (in_prog_mode) {
        isp_instruction(a, b, 0x00, d);
        wait_write(flash_ms > eeprom_ms ? flash_ms : eeprom_ms);
    }
    reply_target(0);
}

static void command(uint8_t c) {
    switch (c) {
    case 'S':
        for (uint8_t i = 0; i < sizeof identification - 1; ++i)
            uart_put(pgm_read_byte(&identification[i]));
        reply_ok();
        return;
    case 'V':
        uart_put(FIRMWARE_VERSION >> 8);
        uart_put(FIRMWARE_VERSION & 0xFF);
        reply_ok();
        return;
    case 'v':
        uart_put(HARDWARE_MAJOR);
        uart_put(HARDWARE_MINOR);
        uart_put(ACK);
        return;
    case 'T':
        flash_ms = or_default(uart_get(), 10);
        uart_get(); /* the Flash delay again */
        eeprom_ms = or_default(uart_get(), 10);
        erase_ms = or_default(uart_get(), 30);
        reply_ok();
        return;
    case 'X':
        reset_delay_ms = get_word_hi_lo();
        reply_ok();
        return;
    case 'O':
        mode_byte = uart_get();
        option_byte = uart_get();
        speed_code = uart_get();
        isp_set_speed(speed_code);
        reply_ok();
        return;
    case 'P':
        isp_set_speed(speed_code);
        in_prog_mode = isp_enter(reset_delay_ms);
        led(in_prog_mode);
        reply_target(0);
        return;
    case 'p':
        leave_prog_mode();
        reply_ok();
        return;
    case 'A':
        address = (address & 0x10000UL) | get_word_hi_lo();
        reply_ok();
        return;
    case 'z':
        address = (address & 0xFFFFUL) | ((uart_get() & 1) ? 0x10000UL : 0);
        uart_put(ACK);
        return;
    case 'B':
        command_write_bytes();
        return;
    case 'Q':
        command_write_pages();
        return;
    case 'G':
        command_write_eeprom();
        return;
    case 'g':
        command_read_eeprom();
        return;
    case 'b':
        command_read_flash();
        return;
    case 'E':
        if (in_prog_mode) {
            isp_instruction(0xAC, 0x80, 0x00, 0x00);
            wait_write(erase_ms);
        }
        reply_target(0);
        return;
    case 's':
        for (uint8_t i = 0; i < 3; ++i)
            uart_put(in_prog_mode ? isp_instruction(0x30, 0x00, i, 0x00) : 0xFF);
        reply_target(0);
        return;
    case 'F': {
        const uint8_t a = uart_get(), b = uart_get(), d = uart_get();
        command_write_instruction(a, b, d);
        return;
    }
    case 'f': {
        const uint8_t a = uart_get(), b = uart_get(), c3 = uart_get();
        command_read_instruction(a, b, c3);
        return;
    }
    case 'L': {
        const uint8_t b = uart_get(), d = uart_get();
        command_write_instruction(0xAC, b, d);
        return;
    }
    case 'l':
        command_read_instruction(0x58, 0x00, 0x00);
        return;
    case 'K':
        command_read_instruction(0x38, 0x00, 0x00);
        return;
    case 'I': {
        const uint8_t byte = uart_get();
        uart_put(in_prog_mode ? isp_transfer(byte) : 0xFF);
        reply_target(0);
        return;
    }
    default:
        reply_error('?');
        return;
    }
}

int main(void) {
    DDRB |= _BV(PIN_LED);
    isp_release();
    isp_set_speed(speed_code);
    uart_init();
    sei();
    for (;;)
        command(uart_get());
}
