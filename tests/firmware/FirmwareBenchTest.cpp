// The programmer firmware on the simulated ATmega328P, spoken to byte by byte (no
// pseudo-terminal), with the target chip's state in view.
#include "devices/DeviceObj.h"
#include "sim/SimIspTarget.h"
#include "sim/avrsim/AvrBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::sim {
namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Ack = 0x0D;
// Option byte bits the host sends with 'O'.
constexpr std::uint8_t OptionEepromPaged = 0x04, OptionBusyPoll = 0x08;

TSimChipParams ParamsOf(const char* name) {
    const TDevice* device = DeviceCatalogue().FindDevice(name, SimHardwareMask);
    EXPECT_NE(device, nullptr) << name;
    return SimChipParamsFromDevice(*device);
}

TBytes Text(std::string_view text) {
    return TBytes(text.begin(), text.end());
}

TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TBytes Pattern(std::size_t size, std::uint8_t seed) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 37 + (i >> 3));
    return bytes;
}

class FirmwareBench : public ::testing::Test {
protected:
    void Make(const char* chipName) {
        chip_ = std::make_unique<TSimChip>(ParamsOf(chipName));
        target_ = std::make_unique<TSimIspTarget>(*chip_);
        bench_ = std::make_unique<TAvrBench>(ZEL_FIRMWARE_ELF, *target_);
        ASSERT_TRUE(bench_->RunCycles(16000)); // start-up
    }

    // Sends `bytes` at once and returns everything the firmware answered until `count` bytes
    // came, plus anything that follows within 2 ms of AVR time. Gives up after `budgetMs`.
    TBytes Command(const TBytes& bytes, std::size_t count, int budgetMs = 3000) {
        for (std::uint8_t b : bytes)
            bench_->Send(b);
        auto& got = bench_->Received();
        const std::int64_t end = bench_->NowMicroseconds() + std::int64_t(budgetMs) * 1000;
        while (got.size() < count && bench_->NowMicroseconds() < end)
            bench_->RunCycles(1600);
        bench_->RunCycles(32000);
        TBytes answer(got.begin(), got.end());
        got.clear();
        return answer;
    }

    // 'T', 'X' and 'O' as the host sends them when it connects.
    void Parameters(std::uint8_t options, std::uint8_t speed = 0) {
        ASSERT_EQ(Command({'T', 5, 5, 9, 9}, 1), TBytes{Ack});
        ASSERT_EQ(Command({'X', 0, 20}, 1), TBytes{Ack});
        ASSERT_EQ(Command({'O', 0x15, options, speed}, 1), TBytes{Ack});
    }

    void Enter() { ASSERT_EQ(Command({'P'}, 1), TBytes{Ack}); }

    TBytes ReadFlash(std::uint32_t address, std::uint16_t count) {
        Command({'z', static_cast<std::uint8_t>(address >> 16)}, 1);
        Command({'A', static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)},
                1);
        TBytes got =
            Command({'b', static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)},
                    count + 1u);
        EXPECT_EQ(got.size(), count + 1u);
        if (!got.empty()) {
            EXPECT_EQ(got.back(), Ack);
            got.pop_back();
        }
        return got;
    }

    TBytes Flash(std::uint32_t from, std::size_t count) {
        const auto flash = chip_->Flash();
        return TBytes(flash.begin() + from, flash.begin() + from + count);
    }
    TBytes Eeprom(std::uint32_t from, std::size_t count) {
        const auto eeprom = chip_->Eeprom();
        return TBytes(eeprom.begin() + from, eeprom.begin() + from + count);
    }

    std::unique_ptr<TSimChip> chip_;
    std::unique_ptr<TSimIspTarget> target_;
    std::unique_ptr<TAvrBench> bench_;
};

TEST_F(FirmwareBench, AnswersTheLinkCommandsLikeTheBoard) {
    Make("ATmega8");
    struct TCase {
        TBytes Sent;
        TBytes Answer;
    };
    const TCase cases[] = {
        {{'S'}, Cat({Text("ZELISP v3"), {Ack}})},
        {{'V'}, {0x03, 0x64, Ack}},
        {{'T', 5, 5, 9, 9}, {Ack}},
        {{'X', 0x00, 0x14}, {Ack}},
        {{'O', 0x15, 0x02, 0x00}, {Ack}},
        {{'z', 0x01}, {Ack}},
        {{'A', 0x12, 0x34}, {Ack}},
        {{'p'}, {Ack}},
        {{'Y'}, {'?', '?'}}, // no such command
    };
    for (const auto& c : cases)
        EXPECT_EQ(Command(c.Sent, c.Answer.size()), c.Answer) << "command " << char(c.Sent[0]);
    const TBytes version = Command({'v'}, 3);
    ASSERT_EQ(version.size(), 3u);
    EXPECT_EQ(version[2], Ack);
}

TEST_F(FirmwareBench, TargetCommandsOutsideProgrammingModeDeliverTheirBytesAndFail) {
    Make("ATmega8");
    Parameters(0x02);
    const TBytes notResponding{'?', 'C'};
    EXPECT_EQ(Command({'s'}, 5), Cat({{0xFF, 0xFF, 0xFF}, notResponding}));
    EXPECT_EQ(Command({'b', 2, 0}, 4), Cat({{0xFF, 0xFF}, notResponding}));
    EXPECT_EQ(Command({'I', 0x30}, 3), Cat({{0xFF}, notResponding}));
    EXPECT_EQ(Command(Cat({{'Q', 1, 0, 64, 0, 0}, TBytes(64, 0x00)}), 2), notResponding);
    EXPECT_EQ(Command({'E'}, 2), notResponding);
    EXPECT_EQ(chip_->ChipErases(), 0);
    EXPECT_EQ(Flash(0, 4), TBytes(4, 0xFF));
    EXPECT_FALSE(target_->InReset()); // the target was never touched
}

TEST_F(FirmwareBench, ProgrammingModeNeedsTheEchoAndShowsOnTheLed) {
    Make("ATmega8");
    Parameters(0x02);
    EXPECT_FALSE(bench_->LedOn());
    Enter();
    EXPECT_TRUE(target_->InReset());
    EXPECT_TRUE(target_->ProgrammingEnabled());
    EXPECT_TRUE(bench_->LedOn());
    EXPECT_EQ(Command({'s'}, 4), (TBytes{0x1E, 0x93, 0x07, Ack}));
    EXPECT_EQ(Command({'K'}, 2), (TBytes{chip_->CalibrationByte(0), Ack}));
    EXPECT_EQ(Command({'p'}, 1), TBytes{Ack});
    EXPECT_FALSE(target_->InReset()); // the target runs again
    EXPECT_FALSE(bench_->LedOn());

    // Any error reply lets go of the target, an unknown command's too.
    Enter();
    EXPECT_EQ(Command({'Y'}, 2), (TBytes{'?', '?'}));
    EXPECT_FALSE(target_->InReset());
    EXPECT_FALSE(bench_->LedOn());
    EXPECT_EQ(Command({'s'}, 5), (TBytes{0xFF, 0xFF, 0xFF, '?', 'C'}));

    target_->SetAnswering(false); // a target that does not answer: no echo
    EXPECT_EQ(Command({'P'}, 2), (TBytes{'?', 'C'}));
    EXPECT_FALSE(target_->InReset());
    EXPECT_FALSE(bench_->LedOn());
}

// Every speed code the host can send reaches the target: the SPI port's rates, then SCK
// driven by hand for the slowest targets.
TEST_F(FirmwareBench, EverySpeedCodeReadsTheSignature) {
    Make("ATmega8");
    std::int64_t previous = 0;
    for (std::uint8_t speed : {0, 1, 3, 4, 6, 10, 100}) {
        SCOPED_TRACE("speed code " + std::to_string(speed));
        Parameters(0x02, speed);
        Enter();
        const std::int64_t start = bench_->NowMicroseconds();
        EXPECT_EQ(Command({'s'}, 4), (TBytes{0x1E, 0x93, 0x07, Ack}));
        EXPECT_EQ(Command({'f', 0x50, 0x00, 0x00}, 2), (TBytes{chip_->LowFuse(), Ack}));
        // A slower code takes longer on the (simulated) wire.
        const std::int64_t took = bench_->NowMicroseconds() - start;
        EXPECT_GE(took, previous);
        previous = took;
        EXPECT_EQ(Command({'p'}, 1), TBytes{Ack});
    }
}

struct TPagedCase {
    const char* Chip;
    std::uint8_t Options;
};

void PrintTo(const TPagedCase& c, std::ostream* os) {
    *os << c.Chip;
}

class FirmwarePaged : public FirmwareBench, public ::testing::WithParamInterface<TPagedCase> {};

// Pages go into the page buffer and are written; the firmware waits each write out, by the
// delay or by the busy flag, so the target never drops an instruction.
TEST_P(FirmwarePaged, WritesPagesAndReadsThemBack) {
    Make(GetParam().Chip);
    Parameters(GetParam().Options);
    Enter();
    EXPECT_EQ(Command({'E'}, 1, 100), TBytes{Ack});
    const std::uint32_t page = chip_->Params().PageSize;
    const TBytes first = Pattern(page, 1), second = Pattern(page, 2);
    const std::uint32_t secondPage = 3;
    const TBytes records =
        Cat({{'Q', 2, 0, static_cast<std::uint8_t>(page), 0, 0},
             first,
             {static_cast<std::uint8_t>(page), 0, static_cast<std::uint8_t>(secondPage)},
             second});
    EXPECT_EQ(Command(records, 1), TBytes{Ack});
    EXPECT_EQ(Flash(0, page), first);
    EXPECT_EQ(Flash(secondPage * page, page), second);
    EXPECT_EQ(Flash(page, page), TBytes(page, 0xFF));
    EXPECT_EQ(target_->IgnoredWhileBusy(), 0);
    EXPECT_EQ(ReadFlash(secondPage * page - 2, 4), (TBytes{0xFF, 0xFF, second[0], second[1]}));
}

INSTANTIATE_TEST_SUITE_P(DelayOrPoll, FirmwarePaged,
                         ::testing::Values(TPagedCase{"ATmega8", 0x02},
                                           TPagedCase{"ATmega2560",
                                                      0x02 | OptionEepromPaged | OptionBusyPoll}),
                         [](const auto& info) { return std::string(info.param.Chip); });

TEST_F(FirmwareBench, ByteWiseFlashIsWrittenAndCheckedByteByByte) {
    Make("AT90S8515");
    Parameters(0x02, 1);
    Enter();
    const TBytes data = Pattern(64, 9);
    EXPECT_EQ(Command({'A', 0x00, 0x40}, 1), TBytes{Ack});
    EXPECT_EQ(Command(Cat({{'B'}, data}), 1), TBytes{Ack});
    EXPECT_EQ(Flash(0x40, 64), data);
    EXPECT_EQ(target_->IgnoredWhileBusy(), 0);
    // The counter moved on by 64: the next block lands behind the first.
    EXPECT_EQ(Command(Cat({{'B'}, data}), 1), TBytes{Ack});
    EXPECT_EQ(Flash(0x80, 64), data);
    // Written again without an erase, Flash keeps bits cleared: the read-back shows it.
    EXPECT_EQ(Command({'A', 0x00, 0x40}, 1), TBytes{Ack});
    EXPECT_EQ(Command(Cat({{'B'}, Pattern(64, 10)}), 2), (TBytes{'?', 'V'}));
    EXPECT_FALSE(target_->InReset()); // an error reply lets go of the target
}

struct TEepromCase {
    const char* Chip;
    std::uint8_t Options;
    std::uint8_t Block;
};

void PrintTo(const TEepromCase& c, std::ostream* os) {
    *os << c.Chip;
}

class FirmwareEeprom : public FirmwareBench, public ::testing::WithParamInterface<TEepromCase> {};

TEST_P(FirmwareEeprom, WritesBlocksAndReadsThemBack) {
    const auto& c = GetParam();
    Make(c.Chip);
    Parameters(c.Options);
    Enter();
    chip_->Eeprom()[0x21] = 0x00; // a byte the block overwrites, not a fresh erase
    const TBytes first = Pattern(c.Block, 3), second = Pattern(c.Block, 4);
    const std::uint16_t at2 = 0x100;
    const TBytes blocks =
        Cat({{'G', 0, 2, 0x00, 0x20, c.Block},
             first,
             {static_cast<std::uint8_t>(at2 >> 8), static_cast<std::uint8_t>(at2), c.Block},
             second});
    EXPECT_EQ(Command(blocks, 1), TBytes{Ack});
    EXPECT_EQ(Eeprom(0x20, c.Block), first);
    EXPECT_EQ(Eeprom(at2, c.Block), second);
    EXPECT_EQ(target_->IgnoredWhileBusy(), 0);
    EXPECT_EQ(Command({'A', 0x00, 0x00}, 1), TBytes{Ack});
    const TBytes read = Command({'g'}, 65);
    ASSERT_EQ(read.size(), 65u);
    EXPECT_EQ(TBytes(read.begin() + 0x20, read.begin() + 0x20 + c.Block), first);
    EXPECT_EQ(read.back(), Ack);
}

INSTANTIATE_TEST_SUITE_P(
    ByteWiseOrPaged, FirmwareEeprom,
    ::testing::Values(TEepromCase{"ATmega8", 0x02, 16},
                      TEepromCase{"ATmega2560", 0x02 | OptionEepromPaged | OptionBusyPoll, 8}),
    [](const auto& info) { return std::string(info.param.Chip); });

TEST_F(FirmwareBench, RawInstructionsReachTheUpperFlash) {
    Make("ATmega2560");
    Parameters(0x0E);
    Enter();
    chip_->Flash()[0x20010] = 0x5C;
    // Load extended address 1, one 'I' per byte; the target echoes each byte in the next.
    EXPECT_EQ(Command({'I', 0x4D}, 2), (TBytes{0x00, Ack}));
    EXPECT_EQ(Command({'I', 0x00}, 2), (TBytes{0x4D, Ack}));
    EXPECT_EQ(Command({'I', 0x01}, 2), (TBytes{0x00, Ack}));
    EXPECT_EQ(Command({'I', 0xFF}, 2), (TBytes{0x01, Ack}));
    EXPECT_EQ(ReadFlash(0x10, 1), TBytes{0x5C});
}

TEST_F(FirmwareBench, FuseAndLockCommandsBuildTheTargetInstructions) {
    Make("ATmega8");
    Parameters(0x02, 4);
    Enter();
    EXPECT_EQ(Command({'F', 0xAC, 0xA0, 0xE4}, 1), TBytes{Ack});
    EXPECT_EQ(chip_->LowFuse(), 0xE4);
    EXPECT_EQ(Command({'f', 0x50, 0x00, 0x00}, 2), (TBytes{0xE4, Ack}));
    EXPECT_EQ(Command({'L', 0xFF, 0xFC}, 1), TBytes{Ack}); // "ACFFXX??"
    EXPECT_EQ(chip_->LockByte(), 0xFC);
    EXPECT_EQ(Command({'l'}, 2), (TBytes{0xFC, Ack}));
    EXPECT_EQ(target_->IgnoredWhileBusy(), 0);
}

} // namespace
} // namespace zel::sim
