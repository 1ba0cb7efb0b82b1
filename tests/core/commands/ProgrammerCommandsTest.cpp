// Fuses and lock bits through the fuse frame, the programmer's setup and information,
// the firmware update, the slow-target switch, the ECR search, and the process start.

#include "CommandsFixture.h"

#include "base/SilentAbort.h"
#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseReviewForm.h"
#include "platform/ProcessStart.h"
#include "programmer/ProgrammerInfoForm.h"
#include "programmer/ProgrammerSetupForm.h"
#include "programmer/SmartParallel.h"

#include <fstream>
#include <regex>
#include <typeindex>

namespace zel::test {
namespace {

using FuseCommandsTest = CommandsTest;

// The leftmost character is bit 7, so "11010001" gives 0xD1. The match refers into the string it
// was made from, which is why callers keep that line in a named variable while they use the
// groups.
std::uint8_t Bits(const std::smatch& m, int group) {
    return BitsToByte(m[group].str());
}

// The expected bits are not fixed: the values printed in the line are parsed and compared with
// what the simulated chip holds, so the test does not depend on the frame's defaults.
TEST_F(FuseCommandsTest, ProgramAndReadFusesWithLowAndHighBytes) {
    StartWith("ATmega8");
    main->HintLabel.Caption = "HINT: old";
    Run("ProgramFuses");
    const std::string programmed = LastLine();
    std::smatch m;
    // The whole line has to match, including the double space after the dash, so an extra fuse
    // byte in the line would fail the test.
    ASSERT_TRUE(std::regex_match(
        programmed, m,
        std::regex("Fuses: Programmed -  Fuses=([01]{8}) HighFuses=([01]{8}) - 00:00")))
        << programmed;
    // No "!": the values show in the status bar too.
    EXPECT_EQ(main->StatusText, "0|" + programmed);
    EXPECT_EQ(board->Chip().LowFuse(), Bits(m, 1));
    EXPECT_EQ(board->Chip().HighFuse(), Bits(m, 2));
    EXPECT_EQ(Hint(), "HINT:  ");

    // Moves away from the fuse page, so that finding it active after the read proves that the
    // command switched to it.
    main->ShowPage("StatusSheet");
    Run("ReadFuses");
    EXPECT_TRUE(std::regex_match(
        LastLine(), std::regex("Fuses: Read Complete - Fuses=[01]{8} HighFuses=[01]{8}  - 00:00")))
        << LastLine();
    // Unlike programming, a read keeps its values out of the status bar; they appear in the log
    // line alone.
    EXPECT_EQ(main->StatusText, "0|Fuses: Read Complete");
    EXPECT_EQ(ActivePage(), "FuseSheet");
}

TEST_F(FuseCommandsTest, TheExtendedByteComesLast) {
    StartWith("ATmega2560");
    board->ClearLog();
    Run("ProgramFuses");
    std::smatch m;
    const std::string line = LastLine();
    ASSERT_TRUE(std::regex_match(
        line, m,
        std::regex(
            "Fuses: Programmed -  Fuses=([01]{8}) HighFuses=([01]{8}) ExtFuses=([01]{8}) - 00:00")))
        << line;
    // Each group is compared with its own fuse byte, so two values swapped in the line would be
    // noticed whenever they differ.
    EXPECT_EQ(board->Chip().LowFuse(), Bits(m, 1));
    EXPECT_EQ(board->Chip().HighFuse(), Bits(m, 2));
    EXPECT_EQ(board->Chip().ExtFuse(), Bits(m, 3));

    Run("ReadFuses");
    EXPECT_TRUE(std::regex_match(
        LastLine(),
        std::regex(
            "Fuses: Read Complete - Fuses=[01]{8} HighFuses=[01]{8} ExtFuses=[01]{8}  - 00:00")))
        << LastLine();
}

// The patterns leave no room for HighFuses or ExtFuses, so a device with one fuse byte must not
// report bytes it does not have.
TEST_F(FuseCommandsTest, OnlyALowFuseByte) {
    StartWith("AT90S8535");
    Run("ProgramFuses");
    EXPECT_TRUE(
        std::regex_match(LastLine(), std::regex("Fuses: Programmed -  Fuses=[01]{8} - 00:00")))
        << LastLine();
    Run("ReadFuses");
    EXPECT_TRUE(
        std::regex_match(LastLine(), std::regex("Fuses: Read Complete - Fuses=[01]{8}  - 00:00")))
        << LastLine();
}

TEST_F(FuseCommandsTest, LockBits) {
    StartWith("ATmega8");
    TBaseFuseForm& frame = *main->FuseFrame;
    // Kept for the end of the test, because reading shows the bits through another map, and the
    // frame must have its own one back afterwards.
    const std::string writeMap = frame.LockMap;
    frame.ShowLockBits("11111100"); // both basic lock bits programmed
    // Programming both lock bits is a marked change, so the review opens and has to be answered.
    // The handler must be in place before the command runs; it clicks Yes and hands back the
    // result that the click set.
    ui.OnForm<TFuseReviewForm>([](TFuseReviewForm& review) {
        review.YesButton.OnClick();
        return review.ModalResult;
    });
    Run("ProgramLockbits");
    std::smatch m;
    const std::string line = LastLine();
    ASSERT_TRUE(std::regex_match(
        line, m, std::regex("Lockbits: Programming Complete - Lockbits=([01]{8}) - 00:00")))
        << line;
    EXPECT_EQ(board->Chip().LockByte(), Bits(m, 1));
    // A programmed bit reads 0, so both low bits must be clear in the byte the chip received.
    EXPECT_EQ(Bits(m, 1) & 0x03, 0);

    // Sets the frame to all unprogrammed first. Otherwise the zeros checked after the read could
    // be left over from the bits shown before programming.
    frame.ShowLockBits("11111111");
    main->ShowPage("StatusSheet");
    Run("ReadLockBits");
    ASSERT_TRUE(std::regex_match(LastLine(),
                                 std::regex("Lockbits: Read Complete- Lockbits=[01]{8} - 00:00")))
        << LastLine();
    // Shown through the read map; the frame keeps its write map.
    EXPECT_EQ(frame.GetLockBits() & 0x03, 0);
    EXPECT_EQ(frame.LockMap, writeMap);
    EXPECT_EQ(ActivePage(), "FuseSheet");
}

// Before anything is written the chip's bytes are read and each changed bit becomes a line;
// a marked change waits for a Yes in the review, an unmarked one goes through.
TEST_F(FuseCommandsTest, ProgramFusesReviewsTheChangesAgainstTheChip) {
    StartWith("ATmega8");
    TBaseFuseForm& frame = *main->FuseFrame;
    // Unmarked: EESAVE is programmed without a question.
    frame.ShowHighFuses("11010001");
    // Marks the end of the log, so that LinesFrom returns just what the next command adds. It is
    // taken again before each later run whose lines are checked.
    std::size_t from = Lines().size();
    Run("ProgramFuses");
    EXPECT_TRUE(ui.FormsShown.empty());
    EXPECT_EQ(board->Chip().HighFuse(), 0xD1);
    // One review line means one changed bit: the chip held 11011001 and bit 3 goes from 1 to 0,
    // which gives 11010001 or 0xD1. The low byte is the same as on the chip and gets no line.
    EXPECT_EQ(LinesFrom(from),
              (std::vector<std::string>{
                  "Programming: Fuses",
                  "Fuses: Review - High Fuse bit 3 EESAVE (EEPROM kept through a chip erase): "
                  "unprogrammed -> programmed",
                  "Fuses: Programmed -  Fuses=11100001 HighFuses=11010001 - 00:00"}));

    // Nothing changes: no review lines.
    from = Lines().size();
    Run("ProgramFuses");
    // The announcement and the result remain; a review line would make it three.
    EXPECT_EQ(LinesFrom(from).size(), 2u);

    // Compared with the chip's 11010001 only bit 7 differs. No handler is scripted yet, so the
    // review is answered with Cancel.
    frame.ShowHighFuses("01010001"); // RSTDISBL programmed
    from = Lines().size();
    Run("ProgramFuses");
    EXPECT_EQ(ui.FormsShown, std::vector<std::type_index>{typeid(TFuseReviewForm)});
    EXPECT_TRUE(ui.Messages.empty()) << "the review asks, not the frame's own box";
    EXPECT_EQ(board->Chip().HighFuse(), 0xD1) << "nothing written";
    EXPECT_EQ(LinesFrom(from),
              (std::vector<std::string>{
                  "Programming: Fuses",
                  "Fuses: Review - High Fuse bit 7 RSTDISBL (reset pin is I/O): unprogrammed -> "
                  "programmed - CAUTION: the reset pin becomes an I/O pin: the chip can no "
                  "longer be programmed in-system, only with high-voltage programming",
                  "Fuses: Not Programmed - the marked changes were not confirmed, nothing was "
                  "written (it would have written Fuses=11100001 HighFuses=01010001)"}));
    EXPECT_TRUE(main->StatusFailed());
    // The run after this relies on it: the byte is not entered again, just confirmed.
    EXPECT_EQ(frame.PendingHighFuses(), "01010001") << "the frame keeps the choice";

    ui.OnForm<TFuseReviewForm>([](TFuseReviewForm& review) {
        review.YesButton.OnClick();
        return review.ModalResult;
    });
    Run("ProgramFuses");
    // 01010001 is 0x51, the value refused a moment ago, now written after the Yes.
    EXPECT_EQ(board->Chip().HighFuse(), 0x51);
    EXPECT_EQ(LastLine(), "Fuses: Programmed -  Fuses=11100001 HighFuses=01010001 - 00:00");
}

TEST_F(FuseCommandsTest, ProgramLockbitsAsksBeforeMode3) {
    StartWith("ATmega8");
    main->FuseFrame->ShowLockBits("11111100");
    Run("ProgramLockbits");
    // The unscripted review answers Cancel, so the lock byte stays fully unprogrammed.
    EXPECT_EQ(board->Chip().LockByte(), 0xFF);
    EXPECT_EQ(LastLine(), "Lockbits: Not Programmed - the marked changes were not confirmed, "
                          "nothing was written (it would have written Lockbits=11111100)");
    // Mode 2 keeps verify working: no question.
    ui.FormsShown.clear();
    main->FuseFrame->ShowLockBits("11111110");
    Run("ProgramLockbits");
    EXPECT_TRUE(ui.FormsShown.empty());
    // 11111110 has just bit 0 programmed. It is written at once, which shows that the question
    // depends on the bits chosen and not on the command.
    EXPECT_EQ(board->Chip().LockByte(), 0xFE);
}

TEST_F(FuseCommandsTest, DeviceWithoutFuseBytes) {
    StartWith("AT90S8515");
    // With no fuse bytes the device gets the plain base frame, whose selector offers the lock
    // bits. That is why ProgramLockbits stays enabled while the three other commands are off.
    EXPECT_EQ(main->FuseFrame->ClassName(), "TBaseFuseForm");
    EXPECT_FALSE(Enabled("ProgramFuses"));
    EXPECT_FALSE(Enabled("ReadFuses"));
    EXPECT_FALSE(Enabled("ReadLockBits"));
    ASSERT_TRUE(Enabled("ProgramLockbits"));
    // Entry 1 stands for 11111101, so bit 1 is programmed and the chip must end up with 0xFD.
    main->FuseFrame->SecuritySelector.ItemIndex = 1;
    Run("ProgramLockbits");
    EXPECT_EQ(LastLine(), "Lockbits: Programming Complete - Lockbits=11111101 - 00:00");
    EXPECT_EQ(board->Chip().LockByte(), 0xFD);

    // Auto program calls the handlers without their rules: nothing is read, the frame's
    // missing fuse operations are never called.
    commands->Commands.ReadLockBitsExecute();
    EXPECT_EQ(LastLine(), "Lockbits: Read Complete - 00:00");
    commands->Commands.ReadFusesExecute();
    EXPECT_EQ(LastLine(), "Fuses: Read Complete -  - 00:00"); // an empty detail after the "!"
}

TEST_F(FuseCommandsTest, AFrameOfAnotherFamilyDisablesTheFuseCommands) {
    StartWith("ATmega8");
    // The device is still the ATmega8, but the frame is the base one. The previous test allowed
    // ProgramLockbits with this same class, so the rule must compare frame and device and not look
    // at the frame alone.
    main->FuseFrame = Own(std::make_unique<TBaseFuseForm>());
    for (const char* name : {"ProgramFuses", "ReadFuses", "ProgramLockbits", "ReadLockBits"})
        EXPECT_FALSE(Enabled(name)) << name;
    // Having no frame at all must also disable the command rather than crash its enabling rule.
    main->FuseFrame = NoObject<TBaseFuseForm>();
    EXPECT_FALSE(Enabled("ReadFuses"));
}

TEST_F(FuseCommandsTest, AFuseThatFailsVerificationStopsTheRest) {
    StartWith("ATmega8");
    // Set after the start, so the connection succeeds and the target falls silent only when the
    // command runs. The result is the connection message and no fuse line.
    board->Faults().NoTarget = true;
    board->ClearLog();
    Run("ProgramFuses");
    EXPECT_EQ(LastLine(),
              "Your target device is not responding, check power, connections & clock settings");
}

// ---- programmer setup and information

class TSetupProgrammer : public TSmartParallel {
public:
    using TSmartParallel::TSmartParallel;
    // Cancel is looked at before Fail, so a test that wants the failure has to clear Cancel first.
    bool Cancel = false;
    bool Fail = false;
    int Setups = 0;
    std::string Version;
    // Not owned, and used without a null check in ShowInformation, so Replace must set it before
    // the command can run.
    TInformationTextForm* Dialog = nullptr;
    std::vector<bool> SlowTargetCalls;

    // Counts the call even if it then throws. Cancel and failure leave before the reconnect, so
    // they do not touch the connection; a normal setup closes and reopens it, as changed settings
    // would need.
    void ShowSetup() override {
        ++Setups;
        if (Cancel)
            throw EAbort();
        if (Fail)
            throw EISPException("Setup broke");
        Disconnect();
        Connect();
    }
    void ShowInformation(const std::string& version) override {
        Version = version;
        const std::vector<std::string> lines = {"======== Programmer Connection =======",
                                                "Hardware Selected: " + HardwareName};
        Dialog->ShowLines(lines);
    }
    // Just records the request; the tests read the order of on and off from the list.
    void SetSlowTarget(bool on) override { SlowTargetCalls.push_back(on); }
};

class ProgrammerCommandsTest : public CommandsTest {
protected:
    // The started programmer replaced by one that offers setup, information and the slow
    // target mode.
    TSetupProgrammer& Replace() {
        auto p = std::make_unique<TSetupProgrammer>(context);
        // Valid only until the new programmer is assigned below, so everything taken from the old
        // one is copied before that.
        TISPProgrammer& old = *main->CurrentProgrammer;
        p->AltEdition = true;
        p->HardwareName = old.HardwareName;
        p->Settings = old.Settings;
        p->OnProgress = old.OnProgress;
        p->SetDevice(*old.Device);
        // These flags are what the commands' enabling rules need to offer setup, information and
        // the slow target switch.
        p->HasOptions = true;
        p->HasInformation = true;
        p->SupportsSlowTarget = true;
        p->Dialog = &commands->InformationText;
        // Taken before the move, since p no longer points to the object afterwards. The main
        // window owns the programmer, and the caller's reference lasts as long as it stays the
        // current one.
        TSetupProgrammer& ref = *p;
        main->CurrentProgrammer = std::move(p);
        return ref;
    }
};

TEST_F(ProgrammerCommandsTest, SetupReconnectsAndReportsTheDevice) {
    StartWith("ATmega8");
    TSetupProgrammer& p = Replace();
    ASSERT_TRUE(Enabled("ProgrammerOptions"));
    const std::size_t from = Lines().size();
    Run("ProgrammerOptions");
    const auto lines = LinesFrom(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Changing ISP Options");
    // Searching from position 0 and expecting 0 is a test for the beginning of the line, which
    // leaves the time at its end open.
    EXPECT_EQ(
        lines[1].rfind("ISP Initialized; Detected Device: ATmega8 with Signature: 1E9307 - ", 0),
        0u);
    EXPECT_EQ(p.Setups, 1);

    p.Cancel = true;
    Run("ProgrammerOptions");
    EXPECT_EQ(LastLine(), "Options Cancelled");
    EXPECT_EQ(main->StatusText, "2|Options Cancelled");
    // A cancelled setup ends with its line and status; no message box may appear.
    EXPECT_TRUE(ui.Messages.empty());

    p.Cancel = false;
    p.Fail = true;
    Run("ProgrammerOptions");
    EXPECT_EQ(LastLine(), "Setup broke");
}

TEST_F(ProgrammerCommandsTest, InformationDialog) {
    StartWith("ATmega8");
    TSetupProgrammer& p = Replace();
    // Plays the user: copies the text, then closes the dialog. The copy has to come first, and it
    // must also leave the text selected.
    ui.OnForm<TInformationTextForm>([](TInformationTextForm& dialog) {
        EXPECT_EQ(dialog.Caption, "Information");
        EXPECT_EQ(dialog.CopyButton.Caption, "Copy to Clipboard");
        EXPECT_EQ(dialog.CloseButton.Caption, "Close");
        dialog.CopyButton.OnClick();
        EXPECT_TRUE(dialog.TextBoxAllSelected);
        dialog.CloseButton.OnClick();
        return dialog.ModalResult;
    });
    main->HintLabel.Caption = "HINT: old";
    ASSERT_TRUE(Enabled("ProgrammerStatus"));
    const std::size_t from = Lines().size();
    Run("ProgrammerStatus");
    EXPECT_EQ(LinesFrom(from), (std::vector<std::string>{"Status: Retrieving Status",
                                                         "Status: Operation Complete - 00:00"}));
    EXPECT_EQ(p.Version, "1.2.3");
    EXPECT_EQ(ui.FormsShown, std::vector<std::type_index>{typeid(TInformationTextForm)});
    // The lines are joined with CR LF and there is no line break after the last one.
    EXPECT_EQ(ui.Clipboard,
              "======== Programmer Connection =======\r\nHardware Selected: " + std::string(Lpt));
    EXPECT_EQ(commands->InformationText.ModalResult, TModalResult::mrOk);
    EXPECT_EQ(Hint(), "HINT: old"); // an empty hint keeps the line
}

TEST_F(ProgrammerCommandsTest, TheParallelDriversOwnDialogs) {
    StartWith("ATmega8");
    // Setup cancelled (the unscripted dialog answers Cancel).
    Run("ProgrammerOptions");
    // No replacement is made here, so the dialogs come from the driver that the start itself
    // created.
    EXPECT_EQ(ui.FormsShown.back(), typeid(TProgrammerSetupForm));
    EXPECT_EQ(LastLine(), "Options Cancelled");
    // Information.
    const std::size_t from = Lines().size();
    Run("ProgrammerStatus");
    EXPECT_EQ(ui.FormsShown.back(), typeid(TProgrammerInfoForm));
    const auto lines = LinesFrom(from);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Status: Retrieving Status");
    EXPECT_EQ(lines[1].rfind("Status: Operation Complete - ", 0), 0u);
    // Every programmer made by a switch knows the Information dialog.
    EXPECT_EQ(main->CurrentProgrammer->InformationDialog, &commands->InformationText);
}

TEST_F(ProgrammerCommandsTest, SlowTargetToggles) {
    StartWith("ATmega8");
    TSetupProgrammer& p = Replace();
    ASSERT_TRUE(Enabled("SlowTarget"));
    const std::size_t from = Lines().size();
    Run("SlowTarget");
    EXPECT_EQ(LinesFrom(from),
              (std::vector<std::string>{"Changing Device Options", "Device Options Set - 00:00"}));
    // The action's check mark and the driver must agree: the first run turns the mode on, the
    // second turns it off again.
    EXPECT_TRUE(Action("SlowTarget").Checked);
    Run("SlowTarget");
    EXPECT_FALSE(Action("SlowTarget").Checked);
    EXPECT_EQ(p.SlowTargetCalls, (std::vector<bool>{true, false}));
}

// ---- firmware update

TEST_F(ProgrammerCommandsTest, FirmwareUpdateNeedsTheFamilyFile) {
    StartWith("ATmega8");
    // The rule looks at the folder each time it is asked, so the action becomes available as soon
    // as the right file is there, without a restart.
    EXPECT_FALSE(Enabled("FirmwareUpdate"));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next check.
    std::ofstream(folder / "tolvane.upd") << "x"; // the other family
    EXPECT_FALSE(Enabled("FirmwareUpdate"));
    std::ofstream(folder / "DIVARO.UPD") << "x"; // names are case-sensitive here
    EXPECT_FALSE(Enabled("FirmwareUpdate"));
    std::ofstream(folder / "divaro.upd") << "x";
    EXPECT_TRUE(Enabled("FirmwareUpdate"));
}

TEST_F(ProgrammerCommandsTest, FirmwareUpdateRunsTheUpdaterOnAReleasedPort) {
    StartWith("TRIVEX8515", "AT90S8515");
    std::ofstream(folder / "divaro.upd") << "x";
    // Starts as false, so the check below also fails if the updater never ran.
    bool portFree = false;
    launcher.WhileRunning = [&] { portFree = !port->IsOpen(); };
    // A value that the command is not expected to leave behind; 250 at the end shows that the
    // delay was set again.
    context.Link.ResetDelay = 7;
    const std::size_t from = Lines().size();
    Run("FirmwareUpdate");
    ASSERT_EQ(launcher.Started.size(), 1u);
    EXPECT_EQ(launcher.Started[0],
              (std::vector<std::string>{(folder / "Firmwareupdater").string(), "zelisp", "0364"}));
    EXPECT_TRUE(portFree);
    const auto lines = LinesFrom(from);
    // The line in the middle comes from connecting again, which has to follow the updater, since
    // the port was released for it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Firmware Update: Running Wizard");
    EXPECT_EQ(lines[1], "Attempting to switch to Device:TRIVEX8515 Hardware:" + std::string(Lpt));
    EXPECT_EQ(lines[2].rfind("Firmware Update: Complete - ", 0), 0u);
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(context.Link.ResetDelay, 250);
    EXPECT_FALSE(main->Busy);
}

TEST_F(ProgrammerCommandsTest, UpdaterThatCannotStartIsReported) {
    StartWith("ATmega8");
    std::ofstream(folder / "divaro.upd") << "x";
    launcher.Fails = true;
    context.Link.ResetDelay = 7;
    const std::size_t from = Lines().size();
    Run("FirmwareUpdate");
    // No success line for an updater that never ran: its failure ends the command.
    const auto lines = LinesFrom(from);
    // The reconnect still takes place after a failed start, so there are three lines here too. The
    // failure must come last, where the user sees it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Firmware Update: Running Wizard");
    EXPECT_EQ(lines[2], "Firmware Update: the updater could not be started (" +
                            (folder / "Firmwareupdater").string() + ": No such file or directory)");
    EXPECT_EQ(main->StatusText.substr(0, 2), "2|");
    EXPECT_FALSE(main->Busy);
    EXPECT_NE(context.Link.ResetDelay,
              50); // the closing steps after the second connection did not run
    // A failed update must not leave the window without a programmer: the port is served again and
    // programming is still offered.
    ASSERT_TRUE(main->CurrentProgrammer);
    EXPECT_TRUE(Enabled("ProgramFlash"));
}

TEST_F(ProgrammerCommandsTest, FirmwareMismatchAtStartUpLeadsThroughTheUpdate) {
    Board("ATmega8", "firmware=0300");
    StoreEnvironment("ATmega8", Lpt);
    // Plays an update that works. The fault has to vanish while the updater runs, because the
    // version is read again on the connection that follows.
    launcher.WhileRunning = [&] { board->Faults().Firmware.reset(); };
    Create();
    Start(); // the question is answered OK
    ASSERT_EQ(launcher.Started.size(), 1u);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages[0].Caption, "Firmware Update Required");
    // The whole log is searched, because the update adds its own lines after this one.
    EXPECT_NE(std::find(Lines().begin(), Lines().end(), "Firmware Update Required"), Lines().end());
    EXPECT_EQ(LastLine().rfind("Firmware Update: Complete - ", 0), 0u);
    EXPECT_EQ(main->StatusText.substr(0, 2), "0|");

    // An update that did not help ends in the system's box.
    commands.reset();
    main.reset();
    ui.Messages.clear();
    // The earlier handler would clear the new board's fault as well and turn this into a
    // successful update.
    launcher.WhileRunning = nullptr;
    Board("ATmega8", "firmware=0300");
    Create();
    Start();
    // The first box is the question, the second reports the failed update. A third would mean that
    // the update was offered again.
    ASSERT_EQ(ui.Messages.size(), 2u);
    EXPECT_EQ(ui.Messages[1].Text, "Firmware update failed. Due to a software version mismatch. "
                                   "Please re-install the ISP software or contact Zorva Support "
                                   "for advice.");
    // The board still answers the old version: the update's operation ends as a failure.
    for (const std::string& line : Lines())
        EXPECT_NE(line.rfind("Firmware Update: Complete", 0), 0u) << line;
    EXPECT_EQ(LastLine(), "Firmware Update Required");
    EXPECT_EQ(main->StatusText.substr(0, 2), "2|");
    EXPECT_FALSE(main->Busy);
}

// ---- ECR search

TEST_F(ProgrammerCommandsTest, HotKeyFindsTheEcrValue) {
    Board("ATmega8");
    // The board answers only with this value, so the start with 0 fails and the search has
    // something to find.
    port->RequireEcr(std::uint8_t(6));
    StoreEnvironment("ATmega8", Lpt);
    Create();
    Start();
    ASSERT_EQ(main->StatusText.substr(0, 2), "2|"); // the board did not answer with ECR 0
    const std::size_t lines = Lines().size();
    commands->ApplicationHotKey();
    EXPECT_EQ(main->CurrentProgrammer->EcrValue, 6);
    EXPECT_EQ(main->AppSettings->GetSetting("ENVIRONMENT", "ECRregister", "").AsString(), "6");
    // The bar follows the value being tried, so it stops at 6, where the board answered, and not
    // at its end.
    EXPECT_EQ(main->ProgressBar.Maximum, 255);
    EXPECT_EQ(main->ProgressBar.Position, 6);
    EXPECT_EQ(Lines().size(), lines); // outside any operation: no line
    EXPECT_FALSE(main->Busy);

    // Refused while an operation runs.
    main->CurrentProgrammer->EcrValue = 0;
    // Gives ProgramFlash real work, so that messages are pumped while it is busy and the key can
    // be pressed in the middle.
    Fill(Flash(), 0, 256);
    bool pressed = false;
    window.OnPump = [&] {
        // Presses the key once, and only during the operation; pumping before or after it does not
        // count.
        if (!pressed && main->Busy) {
            pressed = true;
            commands->ApplicationHotKey();
        }
    };
    Run("ProgramFlash");
    // Without this the last check would prove nothing, since the value also stays 0 if the key was
    // never pressed. A search that did run would have set 6 again.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(main->CurrentProgrammer->EcrValue, 0);
}

// ---- starting outside programs

TEST(ProcessStartTest, ArgumentVectorReachesTheProgramUnchanged) {
    platform::TPosixProcessLauncher launcher;
    // A shell would split and interpret this argument; the vector hands it over whole.
    auto check = launcher.Start(
        {"/bin/sh", "-c", "test \"$1\" = 'a b;c $HOME' && exit 3", "sh", "a b;c $HOME"});
    // The second "sh" is the script's $0 and the last argument its $1. Exit code 3 needs an exact
    // match; after a split or expanded argument the test fails and the shell returns 1.
    EXPECT_EQ(check->WaitForExit(), 3);
    EXPECT_EQ(launcher.Start({"/bin/sh", "-c", "exit 0"})->WaitForExit(), 0);
}

TEST(ProcessStartTest, ProgramsThatCannotStart) {
    platform::TPosixProcessLauncher launcher;
    // Three ways to fail: a path with no file, a bare name that would need a search, and a vector
    // with no program at all.
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{"/nonexistent/Firmwareupdater", "zelisp", "0364"},
          std::vector<std::string>{"sh", "-c", "exit 0"}, // no search of PATH
          std::vector<std::string>{}}) {
        // The error must come from Start itself, so the caller learns of it before there is a
        // process to wait for.
        EXPECT_THROW(launcher.Start(argv), EProcessStart);
    }
}

} // namespace
} // namespace zel::test
