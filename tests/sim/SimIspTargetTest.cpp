// The target chip at the SPI level: what a programmer's firmware meets on the wire.
#include "sim/SimIspTarget.h"
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace zel::sim {
namespace {

TSimChipParams ParamsOf(const char* name) {
    const TDevice* device = DeviceCatalogue().FindDevice(name, SimHardwareMask);
    EXPECT_NE(device, nullptr) << name;
    return SimChipParamsFromDevice(*device);
}

// A chip and its SPI side, with a clock the test moves on.
struct TWire {
    explicit TWire(const char* name) : chip(ParamsOf(name)), target(chip) {}

    std::array<std::uint8_t, 4> Instruction(std::array<std::uint8_t, 4> bytes) {
        std::array<std::uint8_t, 4> out{};
        for (std::size_t i = 0; i < 4; ++i)
            out[i] = target.Transfer(bytes[i], now);
        return out;
    }
    std::uint8_t Answer(std::array<std::uint8_t, 4> bytes) { return Instruction(bytes)[3]; }
    void Enter() {
        target.SetReset(true, now);
        Instruction({0xAC, 0x53, 0x00, 0x00});
    }
    void WaitUs(std::int64_t us) { now += us; }

    TSimChip chip;
    TSimIspTarget target;
    std::int64_t now = 1000;
};

TEST(SimIspTarget, ProgrammingEnableEchoesItsSecondByteAndUnlocksTheInstructions) {
    TWire wire("ATmega8");
    wire.target.SetReset(true, wire.now);
    // Before Programming Enable the chip only echoes: no signature comes back.
    EXPECT_EQ(wire.Instruction({0x30, 0x00, 0x01, 0x00}),
              (std::array<std::uint8_t, 4>{0x00, 0x30, 0x00, 0x01}));
    EXPECT_FALSE(wire.target.ProgrammingEnabled());
    const auto enable = wire.Instruction({0xAC, 0x53, 0x00, 0x00});
    EXPECT_EQ(enable[2], 0x53);
    EXPECT_EQ(enable[1], 0xAC);
    EXPECT_TRUE(wire.target.ProgrammingEnabled());
    std::vector<std::uint8_t> signature;
    for (std::uint8_t i = 0; i < 3; ++i)
        signature.push_back(wire.Answer({0x30, 0x00, i, 0x00}));
    EXPECT_EQ(signature, (std::vector<std::uint8_t>{0x1E, 0x93, 0x07}));
}

TEST(SimIspTarget, ARunningOrSilentChipAnswersOnlyOnes) {
    TWire running("ATmega8");
    EXPECT_EQ(running.Instruction({0xAC, 0x53, 0x00, 0x00}),
              (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(running.target.ProgrammingEnabled());

    TWire silent("ATmega8");
    silent.target.SetAnswering(false);
    silent.Enter();
    EXPECT_FALSE(silent.target.ProgrammingEnabled());
    EXPECT_EQ(silent.Answer({0x30, 0x00, 0x00, 0x00}), 0xFF);

    // Releasing RESET ends programming mode; the next reset starts a fresh instruction.
    TWire released("ATmega8");
    released.Enter();
    released.target.Transfer(0x30, released.now); // half an instruction in flight
    released.target.SetReset(false, released.now);
    EXPECT_FALSE(released.target.ProgrammingEnabled());
    released.Enter();
    EXPECT_TRUE(released.target.ProgrammingEnabled());
    EXPECT_EQ(released.Answer({0x30, 0x00, 0x00, 0x00}), 0x1E);
}

TEST(SimIspTarget, PagedFlashIsBusyAfterAPageWriteAndDropsWhatComesMeanwhile) {
    TWire wire("ATmega8"); // 64-byte pages
    wire.Enter();
    ASSERT_TRUE(wire.target.Timing().BusyFlag);
    wire.Instruction({0x40, 0x00, 0x00, 0x12});
    wire.Instruction({0x48, 0x00, 0x00, 0x34});
    wire.Instruction({0x40, 0x00, 0x01, 0x56});
    EXPECT_EQ(wire.chip.Flash()[0], 0xFF) << "a load only fills the page buffer";
    wire.Instruction({0x4C, 0x00, 0x20, 0x00}); // page 1 (word 0x20): loads land there
    EXPECT_EQ(wire.chip.Flash()[0x40], 0x12);
    EXPECT_EQ(wire.chip.Flash()[0x41], 0x34);
    EXPECT_EQ(wire.chip.Flash()[0x42], 0x56);
    EXPECT_EQ(wire.Answer({0xF0, 0x00, 0x00, 0x00}) & 1, 1);
    // Still busy: a load is lost, a read answers 0xFF.
    wire.Instruction({0x40, 0x00, 0x00, 0x00});
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x20, 0x00}), 0xFF);
    EXPECT_EQ(wire.target.IgnoredWhileBusy(), 1);
    wire.WaitUs(wire.target.Timing().FlashUs);
    EXPECT_EQ(wire.Answer({0xF0, 0x00, 0x00, 0x00}) & 1, 0);
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x20, 0x00}), 0x12);
    EXPECT_EQ(wire.Answer({0x28, 0x00, 0x20, 0x00}), 0x34);
    // Flash only clears bits: the same page again without an erase ANDs the values.
    wire.Instruction({0x40, 0x00, 0x00, 0x21});
    wire.Instruction({0x4C, 0x00, 0x20, 0x00});
    wire.WaitUs(wire.target.Timing().FlashUs);
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x20, 0x00}), 0x12 & 0x21);
}

TEST(SimIspTarget, ByteWisePartsWriteAtOnceAndShowFFUntilDone) {
    TWire wire("AT90S8515");
    wire.Enter();
    EXPECT_FALSE(wire.target.Timing().BusyFlag);
    wire.Instruction({0x48, 0x00, 0x10, 0x5A}); // high byte of word 0x10
    // Data polling: the byte being written reads 0xFF; the busy-flag poll only echoes,
    // which reads as "ready" although the chip is not.
    EXPECT_EQ(wire.Answer({0x28, 0x00, 0x10, 0x00}), 0xFF);
    EXPECT_EQ(wire.Answer({0xF0, 0x00, 0x00, 0x00}) & 1, 0);
    wire.WaitUs(wire.target.Timing().FlashUs - 1);
    EXPECT_EQ(wire.Answer({0x28, 0x00, 0x10, 0x00}), 0xFF);
    wire.WaitUs(1);
    EXPECT_EQ(wire.Answer({0x28, 0x00, 0x10, 0x00}), 0x5A);
    EXPECT_EQ(wire.chip.Flash()[0x21], 0x5A);

    wire.Instruction({0xC0, 0x00, 0x07, 0x99});
    EXPECT_EQ(wire.Answer({0xA0, 0x00, 0x07, 0x00}), 0xFF);
    wire.WaitUs(wire.target.Timing().EepromUs);
    EXPECT_EQ(wire.Answer({0xA0, 0x00, 0x07, 0x00}), 0x99);

    wire.Instruction({0xAC, 0x80, 0x00, 0x00});
    EXPECT_EQ(wire.chip.ChipErases(), 1);
    wire.Instruction({0xC0, 0x00, 0x07, 0x11}); // too early after the erase: lost
    wire.WaitUs(wire.target.Timing().EraseUs);
    EXPECT_EQ(wire.Answer({0xA0, 0x00, 0x07, 0x00}), 0xFF);
    EXPECT_EQ(wire.target.IgnoredWhileBusy(), 1);
}

TEST(SimIspTarget, PagedEepromAndTheUpperFlashOfALargePart) {
    TWire wire("ATmega2560"); // 8-byte EEPROM pages, 256 KiB Flash
    wire.Enter();
    wire.Instruction({0xC1, 0x00, 0x01, 0xA1});
    wire.Instruction({0xC1, 0x00, 0x0B, 0xA3}); // offset 3 of whatever page is written
    EXPECT_EQ(wire.chip.Eeprom()[0x101], 0xFF);
    wire.Instruction({0xC2, 0x01, 0x00, 0x00});
    EXPECT_EQ(wire.chip.Eeprom()[0x101], 0xA1);
    EXPECT_EQ(wire.chip.Eeprom()[0x103], 0xA3);
    EXPECT_EQ(wire.chip.Eeprom()[0x100], 0xFF);
    EXPECT_EQ(wire.Answer({0xF0, 0x00, 0x00, 0x00}) & 1, 1);
    wire.WaitUs(wire.target.Timing().EepromUs);

    wire.chip.Flash()[0x20002] = 0x77;
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x01, 0x00}), 0xFF);
    wire.Instruction({0x4D, 0x00, 0x01, 0x00});
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x01, 0x00}), 0x77);
    // A new Programming Enable clears the extended address again.
    wire.Enter();
    EXPECT_EQ(wire.Answer({0x20, 0x00, 0x01, 0x00}), 0xFF);
}

TEST(SimIspTarget, FuseAndLockWritesGoThroughTheChipsOwnForms) {
    TWire wire("ATmega8");
    wire.Enter();
    wire.Instruction({0xAC, 0xA0, 0x00, 0xE4});
    wire.WaitUs(wire.target.Timing().FuseUs);
    EXPECT_EQ(wire.Answer({0x50, 0x00, 0x00, 0x00}), 0xE4);
    wire.Instruction({0xAC, 0xFF, 0x00, 0xFC}); // the lock write "ACFFXX??"
    wire.WaitUs(wire.target.Timing().FuseUs);
    EXPECT_EQ(wire.chip.LockByte(), 0xFC);
    EXPECT_EQ(wire.Answer({0x38, 0x00, 0x00, 0x00}), wire.chip.CalibrationByte(0));
}

TEST(SimIspTarget, FusesThatLockTheChipOutSilenceItFromTheNextReset) {
    TWire wire("ATmega8");
    wire.Enter();
    wire.Instruction({0xAC, 0xA8, 0x00, 0x59}); // high fuse with RSTDISBL programmed
    wire.WaitUs(wire.target.Timing().FuseUs);
    EXPECT_EQ(wire.Answer({0x30, 0x00, 0x00, 0x00}), 0x1E) << "in effect only after a reset";
    wire.target.SetReset(false, wire.now);
    wire.target.SetReset(true, wire.now);
    EXPECT_EQ(wire.Instruction({0xAC, 0x53, 0x00, 0x00}),
              (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(wire.target.ProgrammingEnabled());
    wire.chip.HighVoltageRecover();
    wire.target.SetReset(false, wire.now);
    wire.Enter();
    EXPECT_TRUE(wire.target.ProgrammingEnabled());
    EXPECT_EQ(wire.Answer({0x30, 0x00, 0x00, 0x00}), 0x1E);
}

TEST(SimIspTarget, TimingFollowsTheCatalogueDelaysWithAMargin) {
    const TSimIspTiming mega8 = SimIspTimingOf(ParamsOf("ATmega8"));
    EXPECT_EQ(mega8.FlashUs, 4500);  // 5 ms in the catalogue, 4.5 ms in the datasheet
    EXPECT_EQ(mega8.EepromUs, 8100); // 9 ms
    EXPECT_EQ(mega8.EraseUs, 8100);
    EXPECT_TRUE(mega8.BusyFlag);
    EXPECT_FALSE(SimIspTimingOf(ParamsOf("ATtiny12")).BusyFlag);
}

// Programming Enable shifted bit by bit: MOSI taken on the rising edge, the echo of 0x53 on
// MISO during the third byte, the signature during the fourth of a read.
TEST(SimIspBitPort, ShiftsTheSameInstructionsBitByBit) {
    TSimChip chip(ParamsOf("ATmega8"));
    TSimIspTarget target(chip);
    TSimIspBitPort port(target);
    std::int64_t now = 0;
    port.SetReset(true, now);
    auto shift = [&](std::uint8_t out) {
        std::uint8_t in = 0;
        for (int bit = 7; bit >= 0; --bit) {
            port.SetMosi(((out >> bit) & 1) != 0);
            port.SetSck(true, ++now);
            in = static_cast<std::uint8_t>((in << 1) | (port.Miso() ? 1 : 0));
            port.SetSck(false, ++now);
        }
        return in;
    };
    EXPECT_EQ(shift(0xAC), 0x00);
    EXPECT_EQ(shift(0x53), 0xAC);
    EXPECT_EQ(shift(0x00), 0x53);
    shift(0x00);
    EXPECT_TRUE(target.ProgrammingEnabled());
    shift(0x30);
    shift(0x00);
    shift(0x02);
    EXPECT_EQ(shift(0x00), 0x07);
}

} // namespace
} // namespace zel::sim
