// The read check: every read from the chip is taken twice and compared, so a byte garbled on
// the link fails the read instead of passing as what the chip holds.

#include "CommandsFixture.h"

#include "fuses/BaseFuseFrame.h"

#include <cstdio>
#include <functional>

namespace zel::test {
namespace {

class ReadCheckTest : public CommandsTest {
protected:
    void StartWithData() {
        StartWith("ATmega8");
        auto& chip = board->Chip();
        for (std::size_t a = 0; a < chip.Flash().size(); ++a)
            chip.Flash()[a] = std::uint8_t(a * 7 + (a >> 8));
        for (std::size_t a = 0; a < chip.Eeprom().size(); ++a)
            chip.Eeprom()[a] = std::uint8_t(a * 3 + 1);
    }

    // The addresses where `image` is not what the chip holds.
    static std::vector<std::uint32_t> Wrong(const THexList& image,
                                            std::span<const std::uint8_t> chip) {
        std::vector<std::uint32_t> wrong;
        for (std::uint32_t a = 0; a < chip.size(); ++a)
            if (image.GetValue(a) != chip[a])
                wrong.push_back(a);
        return wrong;
    }

    static std::string Address(std::uint32_t a) {
        char text[16];
        std::snprintf(text, sizeof text, "%04Xh", unsigned(a));
        return text;
    }

    // How often the board got `command` while `run` ran.
    std::size_t CommandsDuring(char command, const std::function<void()>& run) {
        board->ClearLog();
        run();
        return board->Log().Of(command).size();
    }
};

// Each of the first bytes the board sends for a read is garbled in turn: the read either
// fails, or holds exactly what the chip holds; and it is the read check that catches the
// garbled data bytes, naming where the buffer went wrong.
TEST_F(ReadCheckTest, AGarbledByteNeverPassesAsWhatTheChipHolds) {
    struct Case {
        std::string action;
        std::string checkLine; // how the read check's failure line starts
        std::uint32_t bytes;   // the bytes garbled in turn, counted from the read's start
    };
    for (const Case& c : {Case{"ReadFlash", "Flash: Read Check Failed at ", 120},
                          Case{"ReadEEPROM", "EEPROM: Read Check Failed at ", 150},
                          Case{"ReadFuses", "Fuses: Read Check Failed: ", 60},
                          Case{"ReadLockBits", "Lockbits: Read Check Failed: ", 40}}) {
        SCOPED_TRACE(c.action);
        commands.reset();
        main.reset();
        StartWithData();
        Run("CheckFlashReads"); // the window reads Flash once unless told
        auto& chip = board->Chip();
        const bool flash = c.action == "ReadFlash";
        const bool memory = flash || c.action == "ReadEEPROM";
        int caught = 0;
        for (std::uint32_t k = 1; k <= c.bytes; ++k) {
            SCOPED_TRACE(k);
            board->Faults().GarbleByte = board->SentCount() + k;
            Run(c.action.c_str());
            ASSERT_FALSE(main->Busy);
            const std::string line = LastLine();
            if (main->StatusFailed()) {
                if (!line.starts_with(c.checkLine))
                    continue; // a garbled reply code: the link's own failure
                ++caught;
                EXPECT_EQ(Hint(), "HINT: Two reads of the chip differed: check the cable and "
                                  "the target's supply, or choose a slower programming speed "
                                  "in setup");
                if (memory) {
                    THexList& buffer = flash ? Flash() : Eeprom();
                    for (std::uint32_t a : Wrong(buffer, flash ? chip.Flash() : chip.Eeprom())) {
                        EXPECT_NE(line.find(Address(a)), std::string::npos) << line;
                        EXPECT_TRUE(buffer.GetStatus(a).Contains(ps_failed));
                    }
                }
                continue;
            }
            // A read that passed holds the chip's bytes.
            if (flash)
                EXPECT_TRUE(Wrong(Flash(), chip.Flash()).empty());
            else if (memory)
                EXPECT_TRUE(Wrong(Eeprom(), chip.Eeprom()).empty());
            else if (c.action == "ReadFuses")
                EXPECT_TRUE(
                    line.starts_with("Fuses: Read Complete - Fuses=" + ByteToBits(chip.LowFuse()) +
                                     " HighFuses=" + ByteToBits(chip.HighFuse()) + " "))
                    << line;
            else
                EXPECT_TRUE(line.starts_with(
                    "Lockbits: Read Complete- Lockbits=" + ByteToBits(chip.LockByte()) + " "))
                    << line;
        }
        EXPECT_GT(caught, 0) << "no garbled byte reached the read's data";
    }
}

// The fuse review compares with the chip's bytes: a garbled answer there must not make
// RSTDISBL look programmed already and let its write through without the question. Each of
// the first bytes the board sends during Program Fuses is garbled in turn; the review is
// never answered, so RSTDISBL must stay unprogrammed on the chip.
TEST_F(ReadCheckTest, AGarbledChipByteNeverLetsAMarkedFuseChangeThroughUnasked) {
    StartWith("ATmega8");
    ASSERT_TRUE(board->Chip().HighFuse() & 0x80);
    for (std::uint32_t k = 1; k <= 60; ++k) {
        SCOPED_TRACE(k);
        main->FuseFrame->ShowHighFuses("01011001"); // RSTDISBL programmed
        board->Faults().GarbleByte = board->SentCount() + k;
        Run("ProgramFuses");
        ASSERT_FALSE(main->Busy);
        EXPECT_TRUE(board->Chip().HighFuse() & 0x80) << LastLine();
    }
}

TEST_F(ReadCheckTest, TheWindowChecksFlashReadsWhenItsSettingSays) {
    StartWithData();
    const std::size_t blocks = board->Chip().Flash().size() / 16;
    const std::size_t eepromBlocks = board->Chip().Eeprom().size() / 64;
    ASSERT_TRUE(Enabled("CheckFlashReads"));
    EXPECT_FALSE(Action("CheckFlashReads").Checked);
    EXPECT_EQ(CommandsDuring('b', [&] { Run("ReadFlash"); }), blocks);
    // EEPROM reads are small and always checked.
    EXPECT_EQ(CommandsDuring('g', [&] { Run("ReadEEPROM"); }), 2 * eepromBlocks);

    Run("CheckFlashReads");
    EXPECT_TRUE(Action("CheckFlashReads").Checked);
    EXPECT_EQ(main->AppSettings->GetSetting("ENVIRONMENT", "CHECKFLASHREADS", 0).AsInteger(), 1);
    // The bar runs once over both reads.
    int maximum = 0, last = -1;
    bool backwards = false;
    window.OnPump = [&] {
        if (!main->Busy)
            return;
        maximum = main->ProgressBar.Maximum;
        backwards = backwards || main->ProgressBar.Position < last;
        last = main->ProgressBar.Position;
    };
    EXPECT_EQ(CommandsDuring('b', [&] { Run("ReadFlash"); }), 2 * blocks);
    EXPECT_EQ(LastLine(), "Flash: Read Complete - 00:00");
    EXPECT_EQ(maximum, 2 * int(board->Chip().Flash().size()));
    EXPECT_GT(last, maximum / 2);
    EXPECT_FALSE(backwards);
    EXPECT_TRUE(Wrong(Flash(), board->Chip().Flash()).empty());

    // Batch mode's choice overrides the window's.
    commands->Commands.CheckMemoryReads = false;
    EXPECT_EQ(CommandsDuring('b', [&] { Run("ReadFlash"); }), blocks);
    EXPECT_EQ(CommandsDuring('g', [&] { Run("ReadEEPROM"); }), eepromBlocks);
    Run("CheckFlashReads");
    EXPECT_FALSE(Action("CheckFlashReads").Checked);
    commands->Commands.CheckMemoryReads = true;
    EXPECT_EQ(CommandsDuring('b', [&] { Run("ReadFlash"); }), 2 * blocks);
}

} // namespace
} // namespace zel::test
