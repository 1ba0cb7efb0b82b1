// The one exception handler: every class gives its failure line, boxes only where the class
// asks for one, and the window always ends up usable.
#include "base/SilentAbort.h"
#include "base/isperrors.h"
#include "core/app/AppFixture.h"

#include <memory>

namespace zel::test {
namespace {

using Handler = AppTest;

struct BranchCase {
    const char* name;
    std::function<void()> raise;
    const char* line;
    const char* hint; // expected hint line, nullptr: unchanged
    int boxes;
};

const char* const VerifyHint = "HINT: Verification can fail if your target is running slowly, "
                               "you can change the programming speed from the setup screen";

class Branches : public AppTest, public ::testing::WithParamInterface<BranchCase> {};

TEST_P(Branches, EachClassGivesItsFailureLineAndRestoresTheWindow) {
    main_.HardwareSelector.SetItems({"AVR ZEL ISP (COM)"});
    main_.HardwareSelector.ItemIndex = 0;
    main_.HintLabel.Caption = "HINTS:";
    const auto& c = GetParam();
    main_.Dispatch([&] {
        main_.StartProgressOp("Flash: Programming");
        main_.Reset.Enabled = false; // memory commands disable it while they transfer
        c.raise();
    });
    EXPECT_EQ(LastLine(), c.line);
    EXPECT_EQ(main_.StatusText, std::string("2|") + c.line);
    EXPECT_EQ(main_.HintLabel.Caption, c.hint ? c.hint : "HINTS:");
    EXPECT_EQ(static_cast<int>(ui_.Messages.size()), c.boxes);
    EXPECT_FALSE(main_.Busy);
    EXPECT_TRUE(main_.Reset.Enabled);
    EXPECT_EQ(main_.Reset.Caption, "Reset");
    EXPECT_TRUE(main_.DeviceSelector.Enabled);
    EXPECT_TRUE(main_.HardwareSelector.Enabled);
    EXPECT_TRUE(main_.ResetButton.Enabled);
    EXPECT_EQ(main_.ProgressBar.Caption, "Ready...");
    EXPECT_EQ(main_.ProgressBar.Position, 0);
    EXPECT_EQ(view_.Beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Branches,
    ::testing::Values(
        BranchCase{"ComError", [] { throw EComError("Port busy"); },
                   "AVR ZEL ISP (COM):Communications Error (Port busy)", nullptr, 0},
        BranchCase{"IspWithSource",
                   [] {
                       throw EISPException("LPT port not found or in use by another program", false,
                                           "Try LPT2", "AVR ZEL ISP (LPT)");
                   },
                   "AVR ZEL ISP (LPT): LPT port not found or in use by another program",
                   "HINT: Try LPT2", 0},
        BranchCase{"IspWithoutSource",
                   [] { throw EISPException("ISP is not responding", false, "ignored"); },
                   "ISP is not responding", nullptr, 0},
        BranchCase{"Abort", [] { throw EAbortOp(); }, "Operation Cancelled by user", nullptr, 0},
        BranchCase{"Verify", [] { throw EVerifyError("Flash: Verification Failed"); },
                   "Flash: Verification Failed", VerifyHint, 0},
        BranchCase{"TargetNotFound", [] { throw ETargetNotFound(); },
                   "Your target device is not responding, check power, connections & clock "
                   "settings",
                   nullptr, 0},
        BranchCase{"FirmwareWithoutUpdater", [] { throw EFirmwareMisMatch(); },
                   "Firmware Update Required", nullptr, 0},
        BranchCase{"BadPort", [] { throw EBadPort(); }, "Error: Bad Port", nullptr, 1},
        BranchCase{"BadCheckSum", [] { throw EBadCheckSum(); }, "Error: Bad CheckSum", nullptr, 1},
        BranchCase{"RunTime", [] { throw std::out_of_range("index 7"); }, "Error: index 7", nullptr,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handler, ComErrorNamesTheProgrammersHardware) {
    GiveProgrammer();
    main_.HardwareSelector.SetItems({"something else"});
    main_.HardwareSelector.ItemIndex = 0;
    main_.Dispatch([] { throw EComError("COM3 missing", "Check the cable"); });
    EXPECT_EQ(LastLine(), "AVR ZEL ISP (LPT):Communications Error (COM3 missing)");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT: Check the cable");
}

TEST_F(Handler, OtherClassesShowTheStandardBoxFirst) {
    main_.Dispatch([] { throw EBadCheckSum(); });
    ASSERT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(ui_.Messages[0].Text, "Bad CheckSum");
    EXPECT_EQ(ui_.Messages[0].Type, TMsgDlgType::mtError);
}

TEST_F(Handler, AbortIsReportedAsCancelledWhateverItsMessage) {
    struct EOwnAbort : EAbortOp {};
    main_.Dispatch([] { throw EOwnAbort(); });
    EXPECT_EQ(LastLine(), "Operation Cancelled by user");
}

TEST_F(Handler, AnUncaughtSilentAbortClosesTheOperationWithoutALineOrBox) {
    main_.Dispatch([&] {
        main_.StartOp("Changing ISP Options");
        throw EAbort();
    });
    EXPECT_FALSE(main_.Busy);
    EXPECT_EQ(LastLine(), "Changing ISP Options");
    EXPECT_TRUE(ui_.Messages.empty());
}

TEST_F(Handler, AnExceptionOutsideAnyOperationStillGivesItsLine) {
    main_.Dispatch([] { throw ETargetNotFound(); });
    EXPECT_EQ(main_.StatusLog.Items.size(), 1u);
    EXPECT_EQ(main_.StatusText.substr(0, 2), "2|");
}

TEST_F(Handler, ImmediateBoxIsShownOnceBeforeTheFailureLine) {
    std::size_t linesAtBox = 0;
    ui_.OnMessage = [&] { linesAtBox = main_.StatusLog.Items.size(); };
    main_.Dispatch([] { throw EISPException("Internal error: Invalid Hardware Select", true); });
    EXPECT_EQ(ui_.MessageTexts(),
              std::vector<std::string>{"Internal error: Invalid Hardware Select"});
    EXPECT_EQ(linesAtBox, 0u);
    EXPECT_EQ(LastLine(), "Internal error: Invalid Hardware Select");
    // Without the request the line comes alone.
    main_.Dispatch([] { throw EISPException("ISP timed out", false); });
    EXPECT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(LastLine(), "ISP timed out");
}

TEST_F(Handler, ErrorLogRecordsClassAndMessageWhenSwitchedOn) {
    main_.Dispatch([] { throw EBadPort(); });
    EXPECT_TRUE(main_.ErrorLog.empty());
    main_.ErrorLogEnabled = true;
    main_.Dispatch([] { throw EVerifyError(); }, "VerifyFlash");
    ASSERT_EQ(main_.ErrorLog.size(), 1u);
    EXPECT_EQ(main_.ErrorLog[0],
              "EVerifyError: Your target device failed verification (VerifyFlash)");
}

TEST_F(Handler, NonStandardThrowStillEndsTheOperation) {
    main_.Dispatch([&] {
        main_.StartOp("x");
        throw 42;
    });
    EXPECT_FALSE(main_.Busy);
    EXPECT_EQ(LastLine(), "Error: Unknown exception");
}

// The firmware question, with the update command plugged in.
class Firmware : public AppTest {
protected:
    Firmware() {
        main_.Actions["FirmwareUpdate"].OnExecute = [this] {
            ++updates;
            if (then)
                then();
        };
    }
    int updates = 0;
    std::function<void()> then;
    const char* const Question = "Your ISP requires a firmware update to continue, please click "
                                 "OK to start the update wizard";
};

TEST_F(Firmware, CancelRunsNoUpdate) {
    ui_.Answers = {TModalResult::mrCancel};
    main_.Dispatch([] { throw EFirmwareMisMatch(); });
    ASSERT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(ui_.Messages[0].Text, Question);
    EXPECT_EQ(ui_.Messages[0].Caption, "Firmware Update Required");
    EXPECT_EQ(ui_.Messages[0].Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(ui_.Messages[0].Buttons, std::uint32_t(mbOK | mbCancel));
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(LastLine(), "Firmware Update Required");
}

TEST_F(Firmware, OkRunsTheUpdate) {
    ui_.Answers = {TModalResult::mrOk};
    then = [this] {
        main_.StartOp("Firmware Update: Running Wizard");
        main_.EndOp("Firmware Update: Complete", "");
    };
    main_.Dispatch([] { throw EFirmwareMisMatch(); });
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(LastLine(), "Firmware Update: Complete - 00:00");
}

TEST_F(Firmware, SecondMismatchShowsTheFailedBox) {
    ui_.Answers = {TModalResult::mrOk};
    then = [] { throw EFirmwareMisMatch(); };
    main_.Dispatch([] { throw EFirmwareMisMatch(); });
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(ui_.Messages.size(), 2u);
    EXPECT_EQ(ui_.Messages[1].Text,
              "Firmware update failed. Due to a software version mismatch. Please re-install "
              "the ISP software or contact Zorva Support for advice.");
    EXPECT_EQ(ui_.Messages[1].Caption, "Firmware Update Required");
    EXPECT_EQ(ui_.Messages[1].Type, TMsgDlgType::mtError);
}

TEST_F(Firmware, IspFailureOfTheUpdateGoesThroughTheHandlerAgain) {
    ui_.Answers = {TModalResult::mrOk};
    then = [this] {
        main_.StartOp("Firmware Update: Running Wizard");
        throw EISPException("ISP timed out: try a different programming speed in setup", false, {},
                            "AVR ZEL ISP (LPT)");
    };
    main_.Dispatch([] { throw EFirmwareMisMatch(); });
    EXPECT_EQ(LastLine(),
              "AVR ZEL ISP (LPT): ISP timed out: try a different programming speed in setup");
    EXPECT_FALSE(main_.Busy);
}

} // namespace
} // namespace zel::test
