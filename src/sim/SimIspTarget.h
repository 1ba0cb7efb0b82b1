#pragma once
// The simulated target chip as a programmer's SPI port meets it: RESET, and bytes shifted
// both ways, the chip answering the four-byte serial programming instructions on its own.
// The chip state (memories, fuses, lock byte, the instruction decoding) is the shared
// TSimChip; this model adds what only shows on the wire.
//
// Inner choices, after the datasheets:
// - RESET low starts the serial interface afresh (first byte of an instruction, extended
//   address cleared) and puts the fuses into effect: a chip they lock out (TSimChip) answers
//   nothing until a high-voltage recovery and a new reset. RESET high lets the chip run, and
//   nothing is answered (MISO reads 1s).
// - The shift register echoes: during each byte the chip shifts out the byte it received
//   last, so the second byte of Programming Enable (0x53) comes back during the third. The
//   fourth byte of a read instruction carries the answer instead.
// - Until Programming Enable (0xAC 0x53) was received in step, other instructions are
//   echoed and ignored.
// - Writes keep the chip busy for its write time: Flash byte or page, EEPROM byte or page,
//   chip erase, fuse and lock writes. While busy, instruction 0xF0 answers 1 in bit 0 on the
//   chips that have it (the paged-Flash parts); every other instruction is ignored, and a
//   read answers 0xFF, the value a byte-wise part shows while it programs (data polling).
//   The older parts do not know 0xF0 and echo, which reads as "ready".
// - Paged EEPROM: 0xC1 loads a byte of the EEPROM page buffer, 0xC2 writes the page.
// - Write times are 90 % of the device's catalogue delays (those keep a margin over the
//   datasheet times), so a programmer that waits the catalogue delay is on time.

#include "sim/SimChip.h"

#include <cstdint>
#include <map>
#include <optional>

namespace zel::sim {

// How long each kind of write keeps the chip busy, in microseconds.
struct TSimIspTiming {
    std::int64_t FlashUs = 0;  // a byte-wise Flash byte or a Flash page
    std::int64_t EepromUs = 0; // an EEPROM byte or page
    std::int64_t EraseUs = 0;
    std::int64_t FuseUs = 0; // a fuse or lock write
    bool BusyFlag = false;   // answers 0xF0
    bool operator==(const TSimIspTiming&) const = default;
};

// The timing the model gives a chip of these parameters.
TSimIspTiming SimIspTimingOf(const TSimChipParams& params);

class TSimIspTarget {
public:
    explicit TSimIspTarget(TSimChip& chip) : TSimIspTarget(chip, SimIspTimingOf(chip.Params())) {}
    TSimIspTarget(TSimChip& chip, TSimIspTiming timing);

    TSimChip& Chip() { return chip_; }
    const TSimIspTiming& Timing() const { return timing_; }

    // The level of the RESET line at time `nowUs` (low: held in reset, serial programming).
    void SetReset(bool low, std::int64_t nowUs);
    bool InReset() const { return resetLow_; }

    // What the chip shifts out during the next byte (from the bytes it received so far).
    std::uint8_t NextOut(std::int64_t nowUs);
    // The byte the chip received; an instruction runs when its fourth byte arrives.
    void Receive(std::uint8_t mosi, std::int64_t nowUs);
    // One byte each way: NextOut, then Receive.
    std::uint8_t Transfer(std::uint8_t mosi, std::int64_t nowUs);

    // A chip that does not answer: nothing connected, no power, no clock.
    void SetAnswering(bool answering) { answering_ = answering; }

    bool ProgrammingEnabled() const { return enabled_; }
    bool Busy(std::int64_t nowUs) const { return nowUs < busyUntilUs_; }
    // Instructions that arrived while the chip was busy and were lost.
    int IgnoredWhileBusy() const { return ignoredWhileBusy_; }

private:
    void Execute(std::int64_t nowUs);
    std::optional<std::uint8_t> ReadAnswer(std::int64_t nowUs);

    TSimChip& chip_;
    TSimIspTiming timing_;
    bool resetLow_ = false;
    bool answering_ = true;
    bool enabled_ = false;
    std::array<std::uint8_t, 4> frame_{};
    int position_ = 0;
    std::uint8_t last_ = 0x00;
    std::int64_t busyUntilUs_ = 0;
    int ignoredWhileBusy_ = 0;
    std::map<std::uint32_t, std::uint8_t> eepromPage_; // offset in page -> byte loaded
};

// The bit-level side of the same chip, for a programmer that drives SCK and MOSI by hand:
// SPI mode 0, most significant bit first; MOSI is taken on the rising edge of SCK, MISO
// changes after the falling edge.
class TSimIspBitPort {
public:
    explicit TSimIspBitPort(TSimIspTarget& target) : target_(target) {}

    void SetReset(bool low, std::int64_t nowUs);
    void SetSck(bool high, std::int64_t nowUs);
    void SetMosi(bool high) { mosi_ = high; }
    bool Miso() const;

private:
    TSimIspTarget& target_;
    bool sck_ = false;
    bool mosi_ = false;
    int bit_ = 0;   // bits of the current byte received
    int shown_ = 0; // bit of out_ on MISO
    bool latchNext_ = false;
    std::uint8_t in_ = 0;
    std::optional<std::uint8_t> out_;
};

} // namespace zel::sim
