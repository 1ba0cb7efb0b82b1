// Cancels in the middle of a write on both links: the command is completed so the board is
// between commands when the cancel leaves the link, the chip holds only what the image
// holds, closing leaves programming mode without a failure, and the next programmer on the
// same board works. A link broken by another failure is not sent into at close.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/isperrors.h"
#include "common/SimDriverFixture.h"
#include "programmer/SerialPorts.h"
#include "programmer/SmartParallel.h"
#include "sim/SimParallelPort.h"
#include "sim/SimSerialPort.h"

namespace zel {
namespace {

enum class TLink { Lpt, Com };
enum class TWrite { Flash, Eeprom };

struct TCancelCase {
    const char* Name;
    const char* Device;
    TLink Link;
    TWrite Write;
    int CancelAt; // the progress report that cancels, counted from the operation's first
};

class CancelTest : public TSimDriverTest<TSmartParallel>,
                   public ::testing::WithParamInterface<TCancelCase> {
protected:
    void Make(const std::string& deviceName, TLink link) {
        const TDevice* found = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(found, nullptr) << deviceName;
        MakeBoard(*found, {});
        link_ = link;
        if (link == TLink::Lpt)
            context.SetLptDriver(std::make_unique<sim::TSimParallelPort>(clock, *board));
        else
            context.SerialPorts.SetFactory([this] {
                auto made = std::make_unique<sim::TSimSerialPort>(clock, *board);
                serialPort = made.get();
                return std::unique_ptr<ISerialPort>(std::move(made));
            });
        MakeProgrammer();
    }

    // A new programmer object of the link on the same board, as the next run makes one.
    void MakeProgrammer() {
        MakeDriver(link_ == TLink::Lpt ? 0 : 1, [this](int p, int m) {
            progress.emplace_back(p, m);
            if (cancelAt > 0 && int(progress.size()) == cancelAt)
                throw EAbortOp();
            if (failAt > 0 && int(progress.size()) == failAt)
                throw std::runtime_error("the progress handler failed");
        });
    }

    void Write(TWrite write, THexList& image) {
        if (write == TWrite::Flash)
            programmer->ProgramFlash(image);
        else
            programmer->ProgramEEPROM(image);
    }
    std::span<std::uint8_t> Memory(TWrite write) {
        return write == TWrite::Flash ? board->Chip().Flash() : board->Chip().Eeprom();
    }
    std::int32_t Size(TWrite write) const {
        return write == TWrite::Flash ? device->FlashSize : device->EepromSize;
    }

    int cancelAt = 0;
    int failAt = 0;
    sim::TSimSerialPort* serialPort = nullptr; // the last one made
    TLink link_ = TLink::Lpt;
};

TEST_P(CancelTest, CancelledWriteLeavesTheBoardBetweenCommands) {
    const TCancelCase& c = GetParam();
    Make(c.Device, c.Link);
    Connect();
    const TWrite write = c.Write;
    const auto size = std::uint32_t(Size(write));
    THexList image = Image(std::int32_t(size));
    // Data from 0x40 on (the first EEPROM block is left blank, so it is not sent), and in
    // the last quarter; what the chip had before is still there outside both.
    Fill(image, 0x40, size / 2 - 0x40);
    Fill(image, size - size / 4, size / 4, 3);
    const std::uint32_t kept = size / 2 + 1; // blank in the image
    Memory(write)[kept] = 0x00;

    cancelAt = c.CancelAt;
    EXPECT_THROW(Write(write, image), EAbortOp);
    cancelAt = 0;
    EXPECT_FALSE(board->InCommand()) << "the board still waits for data of the cancelled command";

    const auto memory = Memory(write);
    std::size_t written = 0;
    for (std::uint32_t a = 0; a < size; ++a) {
        const std::uint8_t value = memory[a];
        if (a == kept)
            continue;
        ASSERT_TRUE(value == image.GetValue(a) || value == 0xFF) << "address " << a;
        written += value != 0xFF;
    }
    EXPECT_GT(written, 0u) << "the blocks before the cancel are written";
    EXPECT_EQ(memory[size - 1], 0xFF) << "the cancel did not wait for the whole write";
    EXPECT_EQ(memory[kept], 0x00) << "a block the image leaves blank is not written";

    // Closing: programming mode is left at once, no failure and no byte wait.
    board->ClearLog();
    const std::int64_t before = clock.NowUs;
    EXPECT_NO_THROW(programmer->LeaveProgMode());
    EXPECT_LT(clock.NowUs - before, 2'000'000);
    EXPECT_EQ(Log().Letters(), "p");
    EXPECT_FALSE(board->InProgMode());
    if (c.Link == TLink::Com) {
        EXPECT_EQ(serialPort->InputCount(), 0u) << "an answer was left unread";
    }
    programmer->Disconnect();

    // The next run, with a programmer of its own, on the same board.
    MakeProgrammer();
    programmer->Connect();
    if (write == TWrite::Flash)
        programmer->EraseChip();
    Write(write, image);
    if (write == TWrite::Flash)
        programmer->VerifyFlash(image, true);
    else
        programmer->VerifyEEPROM(image, true);
}

// Reports of each write: ATmega8 Flash reports before the pages and after each of its 128
// pages; AT90S8515 Flash after each 64-byte block it sends; ATmega8 EEPROM before the
// command and after each of its 32 blocks, the first four of which are blank here.
INSTANTIATE_TEST_SUITE_P(
    Writes, CancelTest,
    ::testing::Values(TCancelCase{"PagedFlashLpt", "ATmega8", TLink::Lpt, TWrite::Flash, 5},
                      TCancelCase{"PagedFlashCom", "ATmega8", TLink::Com, TWrite::Flash, 5},
                      TCancelCase{"ByteWiseFlashCom", "AT90S8515", TLink::Com, TWrite::Flash, 3},
                      TCancelCase{"EepromLpt", "ATmega8", TLink::Lpt, TWrite::Eeprom, 8},
                      TCancelCase{"EepromCom", "ATmega8", TLink::Com, TWrite::Eeprom, 8},
                      TCancelCase{"EepromComBeforeFirstRecord", "ATmega8", TLink::Com,
                                  TWrite::Eeprom, 3}),
    [](const auto& info) { return std::string(info.param.Name); });

// Another failure in the middle of a command leaves the board inside it: closing sends no
// "leave programming mode" for the board to take as data, and fails with nothing.
TEST_F(CancelTest, BrokenLinkIsNotSentIntoAtClose) {
    for (TLink link : {TLink::Lpt, TLink::Com}) {
        SCOPED_TRACE(link == TLink::Lpt ? "LPT" : "COM");
        Make("ATmega8", link);
        Connect();
        THexList image = Image(device->FlashSize);
        Fill(image, 0, 4096);
        failAt = 4;
        EXPECT_THROW(programmer->ProgramFlash(image), std::runtime_error);
        failAt = 0;
        ASSERT_TRUE(board->InCommand());
        board->ClearLog();
        EXPECT_NO_THROW(programmer->LeaveProgMode());
        EXPECT_TRUE(Log().Received.empty());
        programmer->Disconnect();
    }
}

} // namespace
} // namespace zel
