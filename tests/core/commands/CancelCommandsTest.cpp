// Cancels through the window model on both links: Abort during the start-up's connect ends
// the start-up with the cancel line before any later step, and a transfer cancelled before
// the window closes leaves the cancel as the last failure line and a board the next session
// works with.

#include "CommandsFixture.h"

#include "programmer/SerialPorts.h"
#include "sim/SimSerialPort.h"

namespace zel::test {
namespace {

class CancelCommandsTest : public CommandsTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The board for `chip` on the link of the test's hardware, stored as the last choice.
    void BoardOnLink(const std::string& chip) {
        const std::string hardware = GetParam();
        if (hardware == Lpt) {
            Board(chip);
        } else {
            board = sim::TSimBoard::ForDeviceName(chip);
            board->KeepLog();
            context.SerialPorts.SetFactory([this] {
                ++serialPortsMade;
                return std::unique_ptr<ISerialPort>(
                    std::make_unique<sim::TSimSerialPort>(clock, *board));
            });
        }
        StoreEnvironment(chip, hardware);
    }
    // Abort (Ctrl+A) with its question answered Yes.
    void Abort() {
        ui.Answers.push_back(TModalResult::mrYes);
        Run("ResetIt");
    }
    // The programmer has opened its port: the start-up is connecting.
    bool Connecting() const {
        return GetParam() == std::string(Lpt) ? port->IsOpen() : serialPortsMade > 0;
    }
    std::size_t Connects() const {
        // Each connect asks for the firmware version once.
        return board->Log().Of('V').size();
    }
    bool HasLineStarting(const std::string& start) const {
        for (const std::string& line : Lines())
            if (line.starts_with(start))
                return true;
        return false;
    }

    int serialPortsMade = 0;
};

TEST_P(CancelCommandsTest, AbortDuringTheStartUpsConnectEndsTheStartUp) {
    BoardOnLink("ATmega8");
    Create();
    // The link's waits process the window's messages: the user answers there.
    bool asked = false;
    context.MessagePump.Install([&] {
        if (asked || !Connecting())
            return;
        asked = true;
        Abort();
    });
    Start();
    context.MessagePump.Install(nullptr);
    ASSERT_TRUE(asked);
    EXPECT_EQ(LastLine(), "Operation Cancelled by user");
    EXPECT_EQ(main->StatusText, "2|Operation Cancelled by user");
    EXPECT_FALSE(HasLineStarting("ISP Initialized")) << "the start-up went on after the cancel";
    EXPECT_EQ(Connects(), 1u) << "the start-up connected again after the cancel";
    EXPECT_FALSE(main->Busy);
    EXPECT_EQ(main->Reset.Caption, "Reset");

    // The window is usable: the next command reaches the chip.
    Fill(Flash(), 0, 256);
    Run("ProgramFlash");
    EXPECT_TRUE(LastLine().starts_with("Flash: Programming Complete")) << LastLine();
    EXPECT_EQ(board->Chip().Flash()[255], Flash().GetValue(255));
}

TEST_P(CancelCommandsTest, CancelledTransferThenCloseAndTheNextSession) {
    BoardOnLink("ATmega8");
    Create();
    Start();
    ASSERT_TRUE(LastLine().starts_with("ISP Initialized")) << LastLine();
    Fill(Flash(), 0, 8192);
    bool asked = false;
    window.OnPump = [&] {
        if (asked || main->ProgressBar.Position < 8)
            return;
        asked = true;
        Abort();
    };
    Run("ProgramFlash");
    window.OnPump = nullptr;
    ASSERT_TRUE(asked);
    EXPECT_EQ(board->Chip().Flash()[8191], 0xFF) << "the cancel came too late";

    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(LastLine(), "Operation Cancelled by user") << "a failure line after the cancel";
    EXPECT_FALSE(board->InCommand());

    // The next session on the same board.
    commands.reset();
    main.reset();
    Create();
    Start();
    ASSERT_TRUE(LastLine().starts_with("ISP Initialized; Detected Device: ATmega8")) << LastLine();
    Fill(Flash(), 0, 8192);
    Run("DeviceErase");
    Run("ProgramFlash");
    Run("VerifyFlash");
    EXPECT_TRUE(LastLine().starts_with("Flash: Verify Complete")) << LastLine();
}

INSTANTIATE_TEST_SUITE_P(Links, CancelCommandsTest, ::testing::Values(Lpt, Com),
                         [](const auto& info) {
                             return std::string(info.param) == Lpt ? "Lpt" : "Com";
                         });

} // namespace
} // namespace zel::test
