// The Device menu's commands end to end on the simulated board: their lines, hints and
// status-bar texts, what reaches the chip, the viewer rules, cancelling and the update
// rules.

#include "CommandsFixture.h"

#include "fuses/BaseFuseFrame.h"

#include <algorithm>
#include <regex>

namespace zel::test {
namespace {

using DeviceCommandsTest = CommandsTest;

constexpr const char* VerifyHint = "HINT: Verification can fail if your target is running slowly, "
                                   "you can change the programming speed from the setup screen";

TEST_F(DeviceCommandsTest, MemoryCommandsOnEachDevice) {
    for (const char* name : {"ATmega8", "AT90S8515", "ATmega2560"}) {
        SCOPED_TRACE(name);
        commands.reset();
        main.reset();
        StartWith(name);
        const TDevice& device = Device(name);
        const std::uint32_t flashSize = std::uint32_t(device.FlashSize);
        // Data at the start and, on the big part, above 128 KiB.
        Fill(Flash(), 0, 300);
        Fill(Flash(), flashSize - 200, 200);
        Fill(Eeprom(), 0, 40);

        struct Step {
            const char* action;
            const char* opening;
            const char* closing;
            const char* page;
        };
        for (const Step& s :
             {Step{"DeviceErase", "Erase: Erasing Device", "Erase: Complete", ""},
              Step{"ProgramFlash", "Flash: Programming", "Flash: Programming Complete", "FlashTab"},
              Step{"VerifyFlash", "Flash: Verifying", "Flash: Verify Complete", "FlashTab"},
              Step{"ProgramEEPROM", "EEPROM: Programming", "EEPROM: Programming Complete",
                   "EEPROMTab"},
              Step{"Verifyeeprom", "EEPROM: Verifying", "EEPROM: Verify Complete", "EEPROMTab"},
              Step{"ReadFlash", "Flash: Reading", "Flash: Read Complete", "FlashTab"},
              Step{"ReadEEPROM", "EEPROM: Reading", "EEPROM: Read Complete", "EEPROMTab"},
              Step{"DeviceRun", "Putting target in run mode", "Run Mode: Operation Complete",
                   ""}}) {
            SCOPED_TRACE(s.action);
            main->ShowPage("StatusSheet");
            main->HintLabel.Caption = "HINT: old";
            ASSERT_TRUE(Enabled(s.action));
            const std::size_t from = Lines().size();
            Run(s.action);
            const auto lines = LinesFrom(from);
            ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines.back());
            EXPECT_EQ(lines[0], s.opening);
            // The big part's whole-Flash transfers take a second of polling.
            EXPECT_TRUE(
                std::regex_match(lines[1], std::regex(std::string(s.closing) + " - 00:0[01]")))
                << lines[1];
            EXPECT_EQ(main->StatusText, "0|" + lines[1]);
            EXPECT_EQ(Hint(), "HINT:  "); // the one-space hint replaces the old one
            EXPECT_EQ(ActivePage(), *s.page ? s.page : "StatusSheet");
            EXPECT_TRUE(main->Reset.Enabled);
            EXPECT_EQ(main->Reset.Caption, "Reset");
        }
        // What was programmed is on the chip and came back.
        auto& chip = board->Chip();
        for (std::uint32_t a : {0u, 299u, flashSize - 1, flashSize - 200})
            EXPECT_EQ(chip.Flash()[a], Flash().GetValue(a)) << a;
        EXPECT_NE(Flash().GetValue(flashSize - 1), 0xFF);
        EXPECT_EQ(chip.Eeprom()[39], Eeprom().GetValue(39));
        EXPECT_NE(Eeprom().GetValue(39), 0xFF);
        EXPECT_TRUE(Flash().GetStatus(0).Contains(ps_read));
    }
}

// A read replaces the buffer as a load does: edits made in the viewer are asked for first,
// and only Yes reads; after the read no edit is left to mark.
TEST_F(DeviceCommandsTest, ReadingOverViewerEditsAsksFirst) {
    StartWith("ATmega8");
    board->Chip().Flash()[0x10] = 0x5A;
    board->Chip().Eeprom()[0x10] = 0xA5;
    struct Case {
        const char* Action;
        THexList& Buffer;
        THexWindow& Viewer;
        std::uint8_t Chip;
    };
    for (const Case& c : {Case{"ReadFlash", Flash(), main->FlashViewer, 0x5A},
                          Case{"ReadEEPROM", Eeprom(), main->EEPROMViewer, 0xA5}}) {
        SCOPED_TRACE(c.Action);
        c.Viewer.SetCursor(0x10);
        c.Viewer.KeyPress('1');
        c.Viewer.KeyPress('f');
        ASSERT_TRUE(c.Buffer.Modified);
        const std::size_t lines = Lines().size();

        ui.Answers = {TModalResult::mrNo};
        Run(c.Action);
        EXPECT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(Lines().size(), lines);
        EXPECT_EQ(c.Buffer.GetValue(0x10), 0x1F);
        EXPECT_TRUE(c.Buffer.Modified);

        ui.Answers = {TModalResult::mrYes};
        Run(c.Action);
        EXPECT_EQ(c.Buffer.GetValue(0x10), c.Chip);
        EXPECT_FALSE(c.Buffer.Modified);
        EXPECT_FALSE(main->Caption.starts_with("*")) << main->Caption;
        // Nothing edited: no question.
        ui.Messages.clear();
        Run(c.Action);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(DeviceCommandsTest, ProgramFlashWithABlankBufferSendsNothing) {
    StartWith("ATmega8");
    main->ShowPage("StatusSheet");
    board->ClearLog();
    const std::size_t from = Lines().size();
    Run("ProgramFlash");
    EXPECT_EQ(LinesFrom(from),
              (std::vector<std::string>{"Flash: Programming", "Flash Buffer is Empty"}));
    EXPECT_EQ(main->StatusText, "2|Flash Buffer is Empty");
    EXPECT_EQ(Hint(), "HINT: The flash buffer contains all FFh values and this is the default "
                      "state of an erased AVR");
    EXPECT_TRUE(board->Log().Received.empty());
    EXPECT_EQ(ActivePage(), "FlashTab");
    EXPECT_FALSE(main->Busy);
    EXPECT_EQ(window.Beeps, 1);
}

TEST_F(DeviceCommandsTest, ABlankEepromBufferIsProgrammedAnyway) {
    StartWith("ATmega8");
    context.Link.PartialWrite = false;
    const std::size_t from = Lines().size();
    Run("ProgramEEPROM");
    EXPECT_EQ(LinesFrom(from).back(), "EEPROM: Programming Complete - 00:00");
}

TEST_F(DeviceCommandsTest, FailureLines) {
    struct Case {
        const char* faults;
        const char* action;
        std::string line;
        std::string hint; // empty: the hint line is left as it was
    };
    const std::string lpt = std::string(Lpt) + ": ";
    for (const Case& c :
         {Case{"verify-fail", "ProgramFlash", "Your target device failed verification", VerifyHint},
          Case{"no-target", "ReadFlash",
               "Your target device is not responding, check power, connections & clock settings",
               ""},
          Case{"stuck=10", "VerifyFlash", "Flash: Verification Failed", VerifyHint},
          Case{"bad-checksum", "ProgramEEPROM", "Error: Bad CheckSum", ""},
          Case{"stall=40", "ReadEEPROM",
               lpt + "ISP timed out: try a different programming speed in setup", ""}}) {
        SCOPED_TRACE(c.faults);
        commands.reset();
        main.reset();
        StartWith("ATmega8");
        Fill(Flash(), 0, 64);
        Fill(Eeprom(), 0, 64);
        if (std::string(c.faults) == "stuck=10") {
            Run("ProgramFlash");
            board->Chip().AddStuckCell(0x10);
            board->Chip().Flash()[0x10] ^= 0x01;
        } else {
            board->Faults() = sim::ParseSimFaults(c.faults);
        }
        main->HintLabel.Caption = "HINT: old";
        ui.Messages.clear();
        Run(c.action);
        EXPECT_EQ(LastLine(), c.line);
        EXPECT_EQ(main->StatusText, "2|" + c.line);
        EXPECT_EQ(Hint(), c.hint.empty() ? "HINT: old" : c.hint);
        EXPECT_FALSE(main->Busy);
        EXPECT_TRUE(main->Reset.Enabled);
        EXPECT_TRUE(main->DeviceSelector.Enabled);
        // Only the class without a failure line of its own shows a box.
        EXPECT_EQ(ui.Messages.size(), std::string(c.faults) == "bad-checksum" ? 1u : 0u);
    }
}

TEST_F(DeviceCommandsTest, InterruptedVerifyStillShowsItsViewer) {
    StartWith("ATmega8");
    Fill(Flash(), 0, 64);
    Run("ProgramFlash");
    board->Chip().Flash()[3] = 0x00;
    main->ShowPage("StatusSheet");
    Run("VerifyFlash");
    EXPECT_EQ(LastLine(), "Flash: Verification Failed");
    EXPECT_EQ(ActivePage(), "FlashTab");
    EXPECT_TRUE(Flash().GetStatus(3).Contains(ps_failed));
    // A failed EEPROM write does not bring its viewer up.
    Fill(Eeprom(), 0, 8);
    board->Faults().BadChecksum = true;
    main->ShowPage("StatusSheet");
    Run("ProgramEEPROM");
    EXPECT_EQ(ActivePage(), "StatusSheet");
}

TEST_F(DeviceCommandsTest, ReadEepromClearsTheBufferFirst) {
    StartWith("ATmega8");
    Fill(Eeprom(), 0, 512);
    board->Faults().NoTarget = true;
    Run("ReadEEPROM");
    EXPECT_EQ(Eeprom().LastUsedLineEnd(), -1);
}

TEST_F(DeviceCommandsTest, ElapsedTimeSuffix) {
    StartWith("ATmega8");
    // 65 s pass at the first progress report of a read that itself takes under a second.
    bool advanced = false;
    window.OnPump = [&] {
        if (main->Busy && main->ProgressBar.Position > 0 && !advanced) {
            advanced = true;
            clock.Advance(65'000'000);
        }
    };
    Run("ReadFlash");
    EXPECT_TRUE(advanced);
    EXPECT_EQ(LastLine(), "Flash: Read Complete - 01:05");
    EXPECT_EQ(main->StatusText, "0|Flash: Read Complete - 01:05");
}

TEST_F(DeviceCommandsTest, AbortDuringAFlashTransfer) {
    StartWith("ATmega2560");
    Fill(Flash(), 0, 64 * 1024);
    bool asked = false;
    bool buttonWasEnabled = false;
    std::size_t lines = 0;
    window.OnPump = [&] {
        if (asked || main->ProgressBar.Position < 4)
            return;
        asked = true;
        // The button reads "Abort" and can be clicked: No changes nothing ...
        buttonWasEnabled = main->Reset.IsEnabled() && main->Reset.Caption == "Abort";
        ui.Answers = {TModalResult::mrNo, TModalResult::mrYes};
        main->UserClick(main->Reset);
        EXPECT_FALSE(main->AbortRequested);
        lines = main->StatusLog.Items.size();
        // ... Yes cancels at the next progress report.
        main->UserClick(main->Reset);
    };
    main->ShowPage("StatusSheet");
    Run("ProgramFlash");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(buttonWasEnabled);
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, "Are you sure you want to cancel the operation?");
    EXPECT_EQ(main->StatusLog.Items.size(), lines + 1);
    EXPECT_EQ(LastLine(), "Operation Cancelled by user");
    EXPECT_EQ(main->StatusText, "2|Operation Cancelled by user");
    EXPECT_FALSE(main->Busy);
    EXPECT_TRUE(main->Reset.Enabled);
    EXPECT_EQ(main->Reset.Caption, "Reset");
    EXPECT_EQ(ActivePage(), "FlashTab");
    // Not everything reached the chip.
    EXPECT_EQ(board->Chip().Flash()[64 * 1024 - 1], 0xFF);

    // The board is brought back for the next command.
    window.OnPump = nullptr;
    Run("DeviceErase");
    Run("ProgramFlash");
    EXPECT_EQ(LastLine(), "Flash: Programming Complete - 00:00");
    EXPECT_EQ(board->Chip().Flash()[64 * 1024 - 1], Flash().GetValue(64 * 1024 - 1));
}

TEST_F(DeviceCommandsTest, AnsweringNoLetsTheTransferFinish) {
    StartWith("ATmega8");
    Fill(Flash(), 0, 2048);
    bool asked = false;
    window.OnPump = [&] {
        if (asked || main->ProgressBar.Position == 0)
            return;
        asked = true;
        ui.Answers.push_back(TModalResult::mrNo);
        Run("ResetIt");
    };
    Run("ProgramFlash");
    EXPECT_TRUE(asked);
    EXPECT_EQ(LastLine(), "Flash: Programming Complete - 00:00");
}

TEST_F(DeviceCommandsTest, OnlyResetItRunsWhileBusy) {
    StartWith("ATmega8");
    Fill(Flash(), 0, 1024);
    std::vector<std::string> enabledWhileBusy;
    bool checked = false;
    window.OnPump = [&] {
        if (checked || main->ProgressBar.Position == 0)
            return;
        checked = true;
        main->UpdateActions();
        for (std::size_t i = 0; i < main->Actions.Count(); ++i)
            if (main->Actions.At(i).Enabled)
                enabledWhileBusy.push_back(main->Actions.At(i).Name);
    };
    main->ShowPage("StatusSheet");
    Run("ProgramFlash");
    ASSERT_TRUE(checked);
    // The view actions only switch pages; everything that talks to the board waits.
    for (const auto& name : enabledWhileBusy)
        EXPECT_TRUE(name == "ResetIt" || name.rfind("View", 0) == 0) << name;
    EXPECT_NE(std::find(enabledWhileBusy.begin(), enabledWhileBusy.end(), "ResetIt"),
              enabledWhileBusy.end());

    // And idle, with the ATmega8's capabilities, they come back.
    for (const char* name :
         {"DeviceErase", "ProgramFlash", "ReadFlash", "VerifyFlash", "ProgramEEPROM", "ReadEEPROM",
          "Verifyeeprom", "ProgramFuses", "ReadFuses", "ProgramLockbits", "ReadLockBits",
          "DeviceRun", "ResetIt", "ProgrammerOptions", "ProgrammerStatus"})
        EXPECT_TRUE(Enabled(name)) << name;
    // No ".upd" file; no slow-target mode in these drivers.
    for (const char* name : {"FirmwareUpdate", "SlowTarget"})
        EXPECT_FALSE(Enabled(name)) << name;
}

TEST_F(DeviceCommandsTest, ActionTexts) {
    Create();
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
        const char* shortcut;
    };
    for (const Case& c :
         {Case{"DeviceErase", "&Erase", "Perform bulk erase on device", ""},
          Case{"ProgramFlash", "&Flash", "Program devices Flash memory area", "Ctrl+Alt+F6"},
          Case{"ReadFlash", "&Flash", "Read flash memory", "Ctrl+F6"},
          Case{"VerifyFlash", "&Flash", "Verify flash", "F6"},
          Case{"ProgramEEPROM", "&EEPROM", "Program device EEPROM area", "Ctrl+Alt+F7"},
          Case{"ReadEEPROM", "&EEPROM", "Read eeprom area", "Ctrl+F7"},
          Case{"Verifyeeprom", "&EEPROM", "Verify EEPROM", "F7"},
          Case{"ProgramFuses", "F&uses", "Program device configuration fuses", ""},
          Case{"ReadFuses", "F&uses", "Read fuses", ""},
          Case{"ProgramLockbits", "Security &Lockbits", "Program devices security fuses", ""},
          Case{"ReadLockBits", "Security &Lockbits", "", ""},
          Case{"DeviceRun", "R&un", "Allow target to run", "F9"},
          Case{"ResetIt", "Reset", "", "Ctrl+A"}, Case{"ProgrammerOptions", "&Options", "", ""},
          Case{"ProgrammerStatus", "&Information", "", ""},
          Case{"FirmwareUpdate", "&Firmware Update", "", ""},
          Case{"SlowTarget", "Slow Target (<500khz)", "", ""}}) {
        const TAction& a = Action(c.name);
        EXPECT_EQ(a.Caption, c.caption) << c.name;
        EXPECT_EQ(a.Hint, c.hint) << c.name;
        EXPECT_EQ(a.ShortCut, c.shortcut) << c.name;
        EXPECT_TRUE(a.OnExecute) << c.name;
    }
    // Before the start-up there is no programmer: only ResetIt.
    EXPECT_FALSE(Enabled("DeviceErase"));
    EXPECT_TRUE(Enabled("ResetIt"));
}

TEST_F(DeviceCommandsTest, ViewerPopupsRunTheSameCommands) {
    StartWith("ATmega8");
    TMenuItem* read = main->EEPROMPopup.Find("EEPROMPopupReadEEPROM");
    ASSERT_NE(read, nullptr);
    main->UserClick(*read);
    EXPECT_EQ(LastLine(), "EEPROM: Read Complete - 00:00");
}

TEST_F(DeviceCommandsTest, DetachingTakesTheCommandsOut) {
    StartWith("ATmega8");
    commands.reset();
    EXPECT_FALSE(Enabled("ProgramFlash"));
    EXPECT_FALSE(main->InitialiseProgrammer);
    EXPECT_FALSE(main->DeviceSelector.OnChange);
}

} // namespace
} // namespace zel::test
