// The operation lifecycle: opening and closing, elapsed time, status lines, progress,
// cancelling, the blink timer and the status list.
#include "base/isperrors.h"
#include "core/app/AppFixture.h"

#include <fstream>

namespace zel::test {
namespace {

using Ops = AppTest;

// One timing case: ms is how far the test moves the clock between StartOp and EndOp, and suffix is
// the time expected after " - " in both the log line and the status text.
struct ElapsedCase {
    std::int64_t ms;
    const char* suffix;
};

class ElapsedTime : public AppTest, public ::testing::WithParamInterface<ElapsedCase> {};

// EndOp turns the time since StartOp into whole seconds and appends it as minutes and seconds:
// 3900 ms is 3 whole seconds, so "00:03". Outside sequence mode the total must be back at 0
// afterwards, or the next operation would start from it.
TEST_P(ElapsedTime, EndOpLogsWholeMinutesAndSeconds) {
    main_.StartOp("Erase: Erasing Device");
    AdvanceMs(GetParam().ms);
    main_.EndOp("Erase: Complete", " ");
    EXPECT_EQ(LastLine(), std::string("Erase: Complete - ") + GetParam().suffix);
    EXPECT_EQ(main_.StatusText, std::string("0|Erase: Complete - ") + GetParam().suffix);
    EXPECT_EQ(main_.ElapsedSeconds, 0u);
}

// The cases sit on the edges of the format. 59999 ms gives "00:59" because the fraction is cut
// off, not rounded up; 65000 ms is 65 s, so "01:05"; 6000000 ms is 6000 s and gives "100:00", as
// the minutes grow past two digits and do not roll over into hours.
INSTANTIATE_TEST_SUITE_P(Table, ElapsedTime,
                         ::testing::Values(ElapsedCase{3900, "00:03"}, ElapsedCase{0, "00:00"},
                                           ElapsedCase{65000, "01:05"}, ElapsedCase{59999, "00:59"},
                                           ElapsedCase{6000000, "100:00"}));

// A single space counts as a hint, so the caption becomes "HINT: " plus that space, which looks
// blank. An empty hint, or StartOp called without one, leaves the caption as it is.
TEST_F(Ops, HintOfOneSpaceReplacesTheHintLineAndEmptyHintKeepsIt) {
    main_.StartOp("Erase: Erasing Device", "first");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT: first");
    main_.EndOp("Erase: Complete", " ");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT:  ");
    main_.StartOp("Status: Retrieving Status");
    main_.EndOp("Status: Operation Complete", "");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT:  ");
}

TEST_F(Ops, DetailAfterBangIsLoggedButNotShown) {
    main_.StartOp("Fuses: Reading");
    AdvanceMs(1200);
    // The text before '!' goes to the status panel, without the elapsed time. The log line gets "
    // - " in place of '!', then the detail, then the time. The detail ends in a blank here, hence
    // the two blanks before "- 00:01".
    main_.EndOp("Fuses: Read Complete!Fuses=11100001 HighFuses=11011001 ", " ");
    EXPECT_EQ(main_.StatusText, "0|Fuses: Read Complete");
    EXPECT_EQ(LastLine(), "Fuses: Read Complete - Fuses=11100001 HighFuses=11011001  - 00:01");
}

TEST_F(Ops, OnlyTheFirstLineOfAMessageCounts) {
    // The message is cut at its first carriage return. One that merely ends in a carriage return
    // must not leave an empty second item, so two calls give exactly two items.
    main_.SetStatusMessage("First line\rsecond line", smDone, {});
    main_.SetStatusMessage("Ends in CR\r", smDone, {});
    ASSERT_EQ(main_.StatusLog.Items.size(), 2u);
    EXPECT_EQ(main_.StatusLog.Items[0], "First line");
    EXPECT_EQ(main_.StatusLog.Items[1], "Ends in CR");
}

// The kinds are flags and can be combined, so the test fixes which one wins. Busy beats failed:
// the prefix is 1 and there is no beep.
TEST_F(Ops, KindDecidesPrefixCursorAndMessageProcessing) {
    main_.SetStatusMessage("busy", smBusy | smFailed, {});
    EXPECT_EQ(main_.StatusText, "1|busy");
    EXPECT_EQ(main_.Cursor, TCursor::crHourGlass);
    EXPECT_EQ(view_.Beeps, 0);
    // Done beats busy for the prefix, but the cursor looks at the busy flag alone and therefore
    // stays an hourglass.
    main_.SetStatusMessage("done", smDone | smBusy, {});
    EXPECT_EQ(main_.StatusText, "0|done");
    EXPECT_EQ(main_.Cursor, TCursor::crHourGlass); // bit 2 still set

    // The count is taken here because the two lines above may have processed messages already;
    // only the failure line is being measured.
    int pumps = view_.Pumps;
    main_.SetStatusMessage("failed", smFailed, {});
    EXPECT_EQ(main_.StatusText, "2|failed");
    EXPECT_EQ(main_.Cursor, TCursor::crDefault);
    EXPECT_EQ(view_.Pumps, pumps); // a failure line processes no messages
    EXPECT_EQ(view_.Beeps, 1);
    EXPECT_TRUE(main_.BlinkTimerEnabled);
}

TEST_F(Ops, StartOpShowsTheRunningStateAndEndOpRestoresIt) {
    main_.EndOp({}); // the first operation end enables the hardware selector
    main_.StartProgressOp("Flash: Programming");
    EXPECT_TRUE(main_.Busy);
    EXPECT_EQ(main_.Reset.Caption, "Abort");
    EXPECT_FALSE(main_.DeviceSelector.Enabled);
    EXPECT_FALSE(main_.HardwareSelector.Enabled);
    EXPECT_FALSE(main_.ResetButton.Enabled);
    EXPECT_FALSE(main_.BlinkTimerEnabled);
    EXPECT_EQ(main_.Cursor, TCursor::crHourGlass);
    // Until the first report brings the real range, the bar stands at 0 of 1, which shows as
    // empty.
    EXPECT_EQ(main_.ProgressBar.Maximum, 1);
    EXPECT_EQ(main_.ProgressBar.Position, 0);
    EXPECT_EQ(main_.ProgressBar.Caption, "");
    EXPECT_EQ(main_.StatusText, "1|Flash: Programming");

    // The first argument is the position and the second the maximum. The calls that follow show
    // that -1 in either place discards the whole report: neither the 300 nor the 20 is taken over.
    main_.ProgressPoll(10, 200);
    EXPECT_EQ(main_.ProgressBar.Maximum, 200);
    EXPECT_EQ(main_.ProgressBar.Position, 10);
    main_.ProgressPoll(-1, 300); // -1: both unchanged
    main_.ProgressPoll(20, -1);
    EXPECT_EQ(main_.ProgressBar.Maximum, 200);
    EXPECT_EQ(main_.ProgressBar.Position, 10);

    main_.EndOp("Flash: Programming Complete", " ");
    EXPECT_FALSE(main_.Busy);
    EXPECT_EQ(main_.Reset.Caption, "Reset");
    EXPECT_TRUE(main_.DeviceSelector.Enabled);
    EXPECT_TRUE(main_.HardwareSelector.Enabled);
    EXPECT_TRUE(main_.ResetButton.Enabled);
    EXPECT_EQ(main_.ProgressBar.Position, 0);
    EXPECT_EQ(main_.ProgressBar.Caption, "Ready...");
    EXPECT_EQ(main_.Cursor, TCursor::crDefault);
    // The timer is switched on again after a success too. Timer enabled is therefore not the same
    // as blinking: what a tick changes depends on the state of the line.
    EXPECT_TRUE(main_.BlinkTimerEnabled);
}

// A warning closes the operation like a success (elapsed time, Reset back, selectors on)
// but is no success: its own state, a beep, and the box when Pop up Warnings is checked.
TEST_F(Ops, WarnOpClosesWithAWarningLine) {
    main_.StartOp("Reset: Resetting ISP");
    AdvanceMs(2100);
    main_.WarnOp("ISP Initialized; Wrong Device", "check the wiring");
    EXPECT_EQ(main_.StatusText, "3|ISP Initialized; Wrong Device - 00:02");
    EXPECT_TRUE(main_.StatusWarned());
    EXPECT_FALSE(main_.StatusFailed());
    EXPECT_EQ(LastLine(), "ISP Initialized; Wrong Device - 00:02");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT: check the wiring");
    EXPECT_FALSE(main_.Busy);
    EXPECT_EQ(main_.Reset.Caption, "Reset");
    EXPECT_EQ(view_.Beeps, 1);
    // The pop-up option has not been switched on yet, so the warning gives only the line and the
    // beep.
    EXPECT_TRUE(ui_.Messages.empty());
    // A tick with the warning showing must leave the phase alone. This is what separates a warning
    // from a failure, where each tick flips the phase.
    const bool phase = main_.BlinkPhase;
    main_.BlinkTimerTimer();
    EXPECT_EQ(main_.BlinkPhase, phase); // steady

    // The menu click switches the option on, so the same kind of warning now also opens a box. The
    // box holds the bare message, without the elapsed time that the status line carries.
    main_.UserClick(Menu({"&View", "Pop up &Warnings"}));
    main_.StartOp("Reset: Resetting ISP");
    main_.WarnOp("Wrong Device");
    ASSERT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Wrong Device"});
    EXPECT_EQ(ui_.Messages[0].Type, TMsgDlgType::mtWarning);
}

// The Reset button names its key in its tool-tip, as the cancel button and as Reset.
TEST_F(Ops, ResetButtonHintNamesCtrlA) {
    // The same button serves two purposes, so its hint has to change with the state and change
    // back when the operation ends. The idle text is checked only for its key parts, while the
    // cancel text is compared in full.
    EXPECT_NE(main_.Reset.Hint.find("(Ctrl+A)"), std::string::npos) << main_.Reset.Hint;
    main_.StartOp("Flash: Programming");
    EXPECT_EQ(main_.Reset.Hint, "Cancel the running operation (Ctrl+A)");
    main_.EndOp("done");
    EXPECT_NE(main_.Reset.Hint.find("Reset"), std::string::npos) << main_.Reset.Hint;
    EXPECT_NE(main_.Reset.Hint.find("(Ctrl+A)"), std::string::npos) << main_.Reset.Hint;
}

// "0%" only where progress is reported: an operation without it shows an empty bar.
TEST_F(Ops, PercentShowsOnlyForOperationsWithProgress) {
    main_.StartOp("Erase: Erasing Device");
    EXPECT_FALSE(main_.ProgressBar.ShowPercent);
    EXPECT_EQ(main_.ProgressBar.Caption, "");
    main_.EndOp("Erase: Complete");
    EXPECT_EQ(main_.ProgressBar.Caption, "Ready...");
    main_.StartProgressOp("Flash: Programming");
    EXPECT_TRUE(main_.ProgressBar.ShowPercent);
    main_.EndOp("done");
    // A report outside any operation (the ECR search) shows its percentage too.
    main_.StartOp("Fuses: Reading");
    // This operation was opened with StartOp, not StartProgressOp, yet the percentage is expected
    // once a report has come in.
    main_.ProgressPoll(3, 10);
    EXPECT_TRUE(main_.ProgressBar.ShowPercent);
}

TEST_F(Ops, StatusListFollowsNewLinesOnlyWhileShown) {
    main_.SetStatusMessage("one", smDone, {});
    main_.ShowPage("StatusSheet");
    EXPECT_EQ(main_.StatusLog.ItemIndex, 0);
    main_.SetStatusMessage("two", smDone, {});
    main_.SetStatusMessage("three", smFailed, {});
    // Three lines have been added, so the last one has index 2. Once another page is shown, "four"
    // is still appended at index 3 but the selection stays at 2.
    EXPECT_EQ(main_.StatusLog.ItemIndex, 2);
    main_.ShowPage("FlashTab");
    main_.SetStatusMessage("four", smDone, {});
    EXPECT_EQ(main_.StatusLog.ItemIndex, 2);
}

// Only the hardware selector waits for a finished operation; the device selector is usable from
// the start. Tests that expect the hardware selector to come back on must therefore end one
// operation first.
TEST_F(Ops, HardwareSelectorIsDisabledUntilTheFirstOperationEnds) {
    EXPECT_FALSE(main_.HardwareSelector.Enabled);
    EXPECT_TRUE(main_.DeviceSelector.Enabled);
    main_.StartOp("Attempting to switch");
    main_.EndOp("done");
    EXPECT_TRUE(main_.HardwareSelector.Enabled);
}

TEST_F(Ops, StartTickOfZeroStillCounts) {
    // The start tick has to be exactly 0 here, so that a zero tick cannot be mistaken for "no
    // operation started". The 2500 ms that follow must still count as 2 seconds.
    clock_.NowUs = 0;
    clock_.PollCostUs = 0;
    main_.StartOp("Erase: Erasing Device");
    EXPECT_EQ(main_.StartTick, 0u);
    AdvanceMs(2500);
    main_.EndOp("Erase: Complete");
    EXPECT_EQ(LastLine(), "Erase: Complete - 00:02");
}

// In sequence mode each EndOp adds its own whole seconds to a running total and logs that total.
// The fraction is dropped per operation: three times 1500 ms is 4.5 s of work, but the total is 1
// + 1 + 1 = 3.
TEST_F(Ops, SequenceModeAddsWholeSecondsOfEachOperation) {
    main_.SequenceMode = true;
    for (int i = 0; i < 3; ++i) {
        main_.StartOp("step");
        AdvanceMs(1500);
        main_.EndOp("step done");
        AdvanceMs(10000); // time between operations is not counted
    }
    // Each step logs a start line and an end line, so the end lines have the odd indexes 1, 3 and
    // 5.
    EXPECT_EQ(main_.StatusLog.Items[1], "step done - 00:01");
    EXPECT_EQ(main_.StatusLog.Items[3], "step done - 00:02");
    EXPECT_EQ(main_.StatusLog.Items[5], "step done - 00:03");
    main_.SequenceMode = false;
    // No operation is open here, so this EndOp adds nothing, not even the 10 seconds since the
    // last step. It reports the collected total and then sets it back to 0.
    main_.EndOp("Auto Program: Complete");
    EXPECT_EQ(LastLine(), "Auto Program: Complete - 00:03");
    EXPECT_EQ(main_.ElapsedSeconds, 0u);
}

// FailOp closes the operation as EndOp does, but the 5 seconds that passed appear neither in the
// log nor in the status text.
TEST_F(Ops, FailOpBeepsBlinksAndLogsWithoutTime) {
    main_.StartOp("Flash: Reading");
    AdvanceMs(5000);
    main_.FailOp("Flash Buffer is Empty", "The flash buffer contains all FFh values");
    EXPECT_EQ(LastLine(), "Flash Buffer is Empty");
    EXPECT_EQ(main_.StatusText, "2|Flash Buffer is Empty");
    EXPECT_EQ(view_.Beeps, 1);
    EXPECT_TRUE(main_.BlinkTimerEnabled);
    EXPECT_FALSE(main_.Busy);
    EXPECT_EQ(main_.HintLabel.Caption, "HINT: The flash buffer contains all FFh values");
    EXPECT_TRUE(ui_.Messages.empty());
}

TEST_F(Ops, FailOpPopsUpTheMessageWhenWarningsAreOn) {
    main_.UserClick(Menu({"&View", "Pop up &Warnings"}));
    ASSERT_TRUE(main_.PopUpWarnings());
    // FailOp also works with no operation open. Its box is of the information type, whereas WarnOp
    // uses the warning type.
    main_.FailOp("Options Cancelled");
    ASSERT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(ui_.Messages[0].Text, "Options Cancelled");
    EXPECT_EQ(ui_.Messages[0].Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(ui_.Messages[0].Buttons, std::uint32_t(mbOK));
}

// A command that reports progress n times, as the programmer does.
void ProgressCommand(TMain& main, int reports) {
    main.StartProgressOp("Flash: Reading");
    // Positions run from 0 to reports - 1, so the bar never reaches its maximum; with 5 reports
    // the last one is 4 of 5.
    for (int i = 0; i < reports; ++i)
        main.ProgressPoll(i, reports);
    main.EndOp("Flash: Read Complete", " ");
}

TEST_F(Ops, AbortConfirmedStopsAtTheNextProgressReport) {
    GiveProgrammer();
    int reached = 0;
    Wire("ReadFlash", [&] {
        main_.StartProgressOp("Flash: Reading");
        for (int i = 0; i < 10; ++i) {
            main_.ProgressPoll(i, 10);
            // The count goes up only after ProgressPoll has returned. The loop has no check of its
            // own for a cancel, so a confirmed abort has to leave it from inside ProgressPoll, and
            // the EndOp below is then skipped.
            ++reached;
        }
        main_.EndOp("Flash: Read Complete", " ");
    });
    // Ctrl+A arrives while the transfer processes messages at its fourth report.
    bool pressed = false;
    view_.OnPump = [&] {
        // With three reports finished, the fourth is the one in progress. The pressed flag keeps
        // the key to a single press, since reached stays at 3 if messages are processed again
        // before the command has stopped.
        if (reached == 3 && !pressed) {
            pressed = true;
            main_.UserExecute(main_.Actions["ResetIt"]);
        }
    };
    ui_.Answers = {TModalResult::mrYes};
    main_.UserExecute(main_.Actions["ReadFlash"]);

    ASSERT_EQ(ui_.Messages.size(), 1u);
    EXPECT_EQ(ui_.Messages[0].Text, "Are you sure you want to cancel the operation?");
    EXPECT_EQ(ui_.Messages[0].Buttons, std::uint32_t(mbYes | mbNo));
    EXPECT_EQ(reached, 3);
    EXPECT_EQ(LastLine(), "Operation Cancelled by user");
    EXPECT_FALSE(main_.Busy);
    // The request must be gone once the command has ended, or it would cancel the next one at its
    // first report.
    EXPECT_FALSE(main_.AbortRequested);
    EXPECT_EQ(main_.Reset.Caption, "Reset");
    EXPECT_EQ(main_.ProgressBar.Caption, "Ready...");
}

TEST_F(Ops, AnsweringNoChangesNothing) {
    bool pressed = false;
    view_.OnPump = [&] {
        // Position 2 is the third of the five reports. The position stays there until the next
        // report, so without the flag a further round of messages could ask the question again.
        if (main_.ProgressBar.Position == 2 && !pressed) {
            pressed = true;
            main_.UserExecute(main_.Actions["ResetIt"]);
        }
    };
    ui_.Answers = {TModalResult::mrNo};
    main_.Dispatch([&] { ProgressCommand(main_, 5); });
    EXPECT_EQ(ui_.Messages.size(), 1u);
    EXPECT_FALSE(main_.AbortRequested);
    EXPECT_EQ(LastLine(), "Flash: Read Complete - 00:00");
}

// Pressing Abort and saying Yes only sets a request, and it is a progress report that acts on it.
// This operation makes no report, so it completes normally, and the request is cleared by the time
// Dispatch returns.
TEST_F(Ops, AbortDuringAnOperationWithoutProgressHasNoEffect) {
    ui_.Answers = {TModalResult::mrYes};
    main_.Dispatch([&] {
        main_.StartOp("Erase: Erasing Device");
        main_.ResetButtonClick(); // the user pressed Abort and said Yes
        EXPECT_TRUE(main_.AbortRequested);
        main_.EndOp("Erase: Complete", " ");
    });
    EXPECT_EQ(LastLine(), "Erase: Complete - 00:00");
    EXPECT_FALSE(main_.AbortRequested);
}

// The action behind the cancel button has a second role when nothing runs: it calls ResetCommand,
// without asking first. With no command assigned it is disabled, and UpdateActions has to run
// before Enabled reflects a change.
TEST_F(Ops, ResetWhenIdleRunsTheResetCommandOnlyWhenThere) {
    TAction& resetIt = main_.Actions["ResetIt"];
    main_.UpdateActions();
    EXPECT_FALSE(resetIt.Enabled);
    int resets = 0;
    main_.ResetCommand = [&] { ++resets; };
    main_.UpdateActions();
    EXPECT_TRUE(resetIt.Enabled);
    main_.UserClick(main_.Reset);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(ui_.Messages.empty());
}

TEST_F(Ops, ClearingTheListRemovesTheIndicatorUntilTheNextOperation) {
    // A failure comes first so that there is something to remove: a log line, a running blink
    // timer and a painted indicator. Clearing empties the status text, and a text without '|'
    // paints nothing.
    main_.FailOp("Bad thing");
    main_.ClearStatus1Click();
    EXPECT_TRUE(main_.StatusLog.Items.empty());
    EXPECT_EQ(main_.StatusText, "");
    EXPECT_FALSE(main_.BlinkTimerEnabled);
    EXPECT_EQ(main_.Cursor, TCursor::crDefault);
    EXPECT_FALSE(main_.StatusBarOwnerDrawPanel({0, 0, 450, 19}, 13).Draw);

    main_.StartOp("Erase: Erasing Device");
    auto paint = main_.StatusBarOwnerDrawPanel({0, 0, 450, 19}, 13);
    EXPECT_TRUE(paint.Draw);
    EXPECT_EQ(paint.Indicator, IndicatorOrange);
}

TEST_F(Ops, FailureIndicatorBlinksUntilTheNextOperation) {
    const TRect panel{0, 0, 450, 19};
    main_.FailOp("Bad thing");
    // Three ticks are an odd number, so the phase ends up opposite to where it began. The starting
    // phase is not assumed, which is why the colours are only required to alternate between red
    // and black.
    bool phase = main_.BlinkPhase;
    std::vector<TColor> colours;
    for (int i = 0; i < 3; ++i) {
        main_.BlinkTimerTimer();
        colours.push_back(main_.StatusBarOwnerDrawPanel(panel, 13).Indicator);
    }
    EXPECT_EQ(main_.BlinkPhase, !phase);
    EXPECT_NE(colours[0], colours[1]);
    EXPECT_EQ(colours[0], colours[2]);
    for (const auto& c : colours)
        EXPECT_TRUE(c == IndicatorRed || c == clBlack);

    main_.StartOp("Erase: Erasing Device");
    EXPECT_FALSE(main_.BlinkTimerEnabled);
    bool before = main_.BlinkPhase;
    main_.BlinkTimerTimer(); // a late tick does not blink a running operation
    EXPECT_EQ(main_.BlinkPhase, before);
}

TEST(StatusPanel, DrawingRules) {
    // One variable is passed to all the calls below because the painter keeps the last indicator
    // colour in it. The order of the calls matters: the unknown state further down is orange only
    // because "1|x" was painted just before it.
    TColor colour = clWhite;
    auto paint = PaintStatusPanel("0|Erase: Complete", false, colour, {10, 2, 460, 21}, 13);
    ASSERT_TRUE(paint.Draw);
    EXPECT_EQ(paint.Indicator, IndicatorGreen);
    // The circle is 12 wide and starts 4 to the right of the panel's edge: 10 + 4 = 14 up to 26.
    // The panel is 21 - 2 = 19 high, so the top is 2 + 3 = 5. The text is centred likewise from
    // its height of 13: (19 - 13) / 2 = 3.
    EXPECT_EQ(paint.Circle, (TRect{14, 5, 26, 17})); // 2 + (19 - 12) / 2
    EXPECT_EQ(paint.Text, "Erase: Complete");
    EXPECT_EQ(paint.TextX, 10 + 4 + 19);
    EXPECT_EQ(paint.TextY, 2 + 3);

    // A panel lower than the circle: the offset is halved toward zero.
    paint = PaintStatusPanel("1|x", false, colour, {0, 0, 100, 9}, 13);
    // The panel is 9 high: (9 - 12) / 2 is -1.5 and becomes -1, where rounding down would give -2.
    // The text offset is (9 - 13) / 2 = -2 exactly.
    EXPECT_EQ(paint.Circle.Top, -1);
    EXPECT_EQ(paint.TextY, -2);

    // An unknown state character keeps the previous colour; no '|' draws nothing.
    paint = PaintStatusPanel("7|other", false, colour, {0, 0, 100, 19}, 13);
    EXPECT_EQ(paint.Indicator, IndicatorOrange);
    EXPECT_FALSE(PaintStatusPanel("", false, colour, {0, 0, 100, 19}, 13).Draw);
    // A state digit alone is not enough: the '|' is missing after it, so nothing is drawn.
    EXPECT_FALSE(PaintStatusPanel("02 no bar", false, colour, {0, 0, 100, 19}, 13).Draw);
    // The second argument is the blink phase. It matters for a failure, red when true and black
    // when false, but not for a warning.
    EXPECT_EQ(PaintStatusPanel("2|f", true, colour, {0, 0, 100, 19}, 13).Indicator, IndicatorRed);
    EXPECT_EQ(PaintStatusPanel("2|f", false, colour, {0, 0, 100, 19}, 13).Indicator, clBlack);
    // A warning is yellow and steady.
    EXPECT_EQ(PaintStatusPanel("3|w", false, colour, {0, 0, 100, 19}, 13).Indicator,
              IndicatorYellow);
    EXPECT_EQ(PaintStatusPanel("3|w", true, colour, {0, 0, 100, 19}, 13).Indicator,
              IndicatorYellow);
}

TEST(StatusPanel, ElapsedTimeIsTheTailThatStays) {
    struct Case {
        const char* Status;
        const char* Elapsed;
    };
    // The tail is recognised by its exact form: blank, dash, blank, at least two digits of
    // minutes, a colon and two digits of seconds. It may also be the whole text, as in the last
    // case. Any change to how EndOp writes the time has to be matched here.
    const Case cases[] = {
        {"0|Flash: Verify Complete - 00:03", " - 00:03"},
        {"0|Auto Program: Complete - 125:07", " - 125:07"}, // a long sequence
        {"0|Erase: Complete", ""},
        {"0|Time - 0:03", ""},                   // not the form EndOp writes
        {"0|Flash: Verify Complete -00:03", ""}, // no blank before the dash
        {"2|Failed at - 00:03", ""},             // a failure line has no elapsed time
        {"0| - 00:03", " - 00:03"},
    };
    for (const Case& c : cases) {
        TColor colour = clWhite;
        EXPECT_EQ(PaintStatusPanel(c.Status, false, colour, {0, 0, 100, 19}, 13).Elapsed, c.Elapsed)
            << c.Status;
    }
}

TEST_F(Ops, StatusSheetShowSelectsTheLastLine) {
    main_.SetStatusMessage("one", smDone, {});
    main_.SetStatusMessage("two", smDone, {});
    main_.ShowPage("StatusSheet");
    EXPECT_EQ(main_.StatusLog.ItemIndex, 1);
}

TEST_F(Ops, SaveStatusWritesEveryLineOrNothingWhenCancelled) {
    main_.SetStatusMessage("one", smDone, {});
    // The file holds the lines as the log shows them, so '!' comes out as " - " in the saved text.
    main_.SetStatusMessage("two!detail", smFailed, {});
    const auto path = folder_ / "saved.log";
    // The answers are used in order: the first save dialog is cancelled, the second returns the
    // path. The cancelled one must not create the file.
    ui_.SaveAnswers = {std::nullopt, TFileDialogResult{path.string(), 1}};

    main_.UserClick(*main_.StatusPopup.Find("SaveStatus1"));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(ui_.SaveRequests.size(), 1u);
    EXPECT_EQ(ui_.SaveRequests[0].FileName, "status.log");
    EXPECT_EQ(ui_.SaveRequests[0].DefaultExt, "log");
    EXPECT_EQ(ui_.SaveRequests[0].Filter, "Log file|*.log");

    main_.UserClick(*main_.StatusPopup.Find("SaveStatus1"));
    // Binary mode keeps line endings untranslated, so the comparison proves that each line,
    // including the last, ends in a single "\n".
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "one\ntwo - detail\n");
}

TEST_F(Ops, SaveStatusToAnUnwritablePlaceGivesAFailureLine) {
    // The folder "no" does not exist, so the file cannot be created. The error has to reach the
    // user as a failure line that names the path and the system's reason.
    ui_.SaveAnswers = {TFileDialogResult{(folder_ / "no" / "such" / "x.log").string(), 1}};
    main_.UserClick(*main_.StatusPopup.Find("SaveStatus1"));
    EXPECT_EQ(main_.StatusText.substr(0, 2), "2|");
    EXPECT_NE(LastLine().find("Error: Cannot write file \"" + (folder_ / "no").string()),
              std::string::npos)
        << LastLine();
    EXPECT_NE(LastLine().find(": No such file or directory"), std::string::npos) << LastLine();
}

// Saves go through the session's store: one that reports a full disk fails the save, and
// the file saved before stays as it was.
TEST_F(Ops, SaveStatusWritesThroughTheSessionsFileStore) {
    // A store whose every write fails with "no space" and which touches nothing on disk, so the
    // old content can only be lost if the save changes the target by some other way.
    struct TFullDisk final : TFileStore {
        std::error_code WriteNew(const std::filesystem::path&, std::string_view,
                                 std::filesystem::perms) override {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        void SyncFolder(const std::filesystem::path&) override {}
        std::string ProcessTag() override { return "t"; }
        bool TagAlive(std::string_view) override { return true; }
    } full;
    const auto path = folder_ / "kept.log";
    std::ofstream(path) << "old\n";
    context_.UseFileStore(&full);
    main_.SetStatusMessage("one", smDone, {});
    ui_.SaveAnswers = {TFileDialogResult{path.string(), 1}};
    main_.UserClick(*main_.StatusPopup.Find("SaveStatus1"));
    // The store is a local object of this test while context_ belongs to the fixture, so the
    // pointer is taken back before the object goes out of scope.
    context_.UseFileStore(nullptr);
    EXPECT_NE(LastLine().find(": No space left on device"), std::string::npos) << LastLine();
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old\n");
}

} // namespace
} // namespace zel::test
