// Auto program (F5) and the self-test routine through the window's commands on the
// simulated board: the steps in their order, the first exception ending a run, the runs
// counted, the options dialog's rules and the production log.

#include "CommandsFixture.h"

#include "commands/AutoProgramCommands.h"
#include "commands/FileMenuCommands.h"
#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseReviewForm.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <typeindex>

namespace zel::test {
namespace {

// Drives auto programming and the self-test as a user would, then checks the window's lines, the
// simulated chip's memories and the production log. A test first starts a board and a window, then
// stores the checked steps in the settings, since the run takes its choice from there, and then
// starts a command or clicks a menu entry. Output is judged from a line count taken just before
// the command, so start-up lines never enter a comparison. Dialogs are answered by handlers on ui,
// and window.OnPump lets a test act in the middle of a run.
class AutoProgramTest : public CommandsTest {
protected:
    // Members are destroyed in reverse order of declaration, so without these resets options and
    // catalogue would go before the two command objects. autoProgram goes first because it was
    // built on *files.
    ~AutoProgramTest() override {
        autoProgram.reset();
        files.reset();
    }

    // Needs the window and its commands, so Create must have run. The files object has to exist
    // before autoProgram, which takes it as an argument.
    void Attach() {
        files = std::make_unique<TFileMenuCommands>(*main);
        files->Attach();
        autoProgram = std::make_unique<TAutoProgramCommands>(*main, commands->Commands,
                                                             commands->Tools, *files);
        autoProgram->Attach();
        // A fixed time keeps the run's record independent of when the test is run.
        autoProgram->WallClock = [] { return std::time_t(1'800'000'000); };
    }
    // The device goes into the stored environment before Create and Start, so the window comes up
    // with it selected. A failed ASSERT in a helper leaves only the helper; the calling test goes
    // on.
    void StartAttached(const std::string& device, const std::string& faults = {}) {
        Board(device, faults);
        StoreEnvironment(device, Lpt);
        Create();
        Attach();
        Start();
        ASSERT_EQ(LastLine().rfind("ISP Initialized", 0), 0u) << LastLine();
    }
    // The order in the list has no meaning, as each step only sets its own flag. Each call starts
    // from a fresh options object, so a second call in a test replaces the earlier choice instead
    // of adding to it.
    void Check(std::initializer_list<int> steps) {
        TAutoProgramOptions options;
        for (int s : steps)
            options.Checked[s] = true;
        // Every run started after this call writes its record to the test's own log file.
        options.LogFile = log;
        options.Save(*main->AppSettings);
    }
    void ClickMenu(const char* name) {
        TMenuItem* item = main->MainMenu.Find(name);
        // ASSERT returns from the helper here, so a missing entry is reported and never
        // dereferenced.
        ASSERT_NE(item, nullptr) << name;
        main->UserClick(*item);
    }
    // Lines without their time suffix (" - mm:ss").
    std::vector<std::string> Plain(std::size_t from) const {
        std::vector<std::string> lines;
        for (std::string line : LinesFrom(from)) {
            // The suffix is 8 characters long: "Erase: Complete - 00:01" has 23, with the colon at
            // 20 and the last " - " at 15, so 15 are kept. rfind takes the last " - ", so one
            // within the text, as in the fuse line, is left alone. The size test comes first
            // because the subtractions are unsigned and would wrap on a short line.
            if (line.size() > 8 && line[line.size() - 3] == ':' &&
                line.rfind(" - ") == line.size() - 8)
                line.resize(line.size() - 8);
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<std::string> LogLines() const {
        std::ifstream in(log);
        // A log that was never written gives an empty list, so the size checks in the tests catch
        // it.
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The image the board's chip holds at `from`.
    std::vector<std::uint8_t> ChipEeprom(std::uint32_t from, std::uint32_t count) const {
        const auto e = board->Chip().Eeprom();
        // The iterator arithmetic is unchecked: from + count must not pass the end of the chip's
        // EEPROM.
        return {e.begin() + from, e.begin() + from + count};
    }
    // A device without EEPROM and without fuse bytes, the board's chip.
    void StartWithoutEeprom() {
        // dcWriteLockBits is the only capability given, and the lock bits are the only bit set
        // that is not null. The options dialog test relies on this: lock bits stay enabled while
        // the fuse and calibration items do not.
        options.push_back(std::make_unique<TDeviceOptions>(
            4, dcWriteLockBits, nullptr,
            std::make_unique<TLockBits>("11111UT1", "11111111", "ACE0XX??", "", "11111111"),
            nullptr, nullptr, TTimings(30, 9, 9)));
        // The options are moved into the device, so the member is only a place to build them and
        // this helper serves once per test.
        auto device = std::make_unique<TDevice>("TESTNOEE", 4, 0, 2048, 0, std::move(options));
        const std::string_view signature[] = {"1E91F0"};
        device->AddSignatures(signature);
        catalogue.AddDevice(std::move(device));
        // The board is built from the catalogue's own entry, so the device must have been added
        // first. The window gets the same catalogue, which lets it find the name stored in the
        // environment.
        Board(catalogue.DeviceAt(0));
        StoreEnvironment("TESTNOEE", Lpt);
        Create({}, &catalogue);
        Attach();
        Start();
        ASSERT_EQ(LastLine().rfind("ISP Initialized", 0), 0u) << LastLine();
    }

    std::string log = (folder / "production.csv").string();
    std::unique_ptr<TFileMenuCommands> files;
    std::unique_ptr<TAutoProgramCommands> autoProgram;
    TDeviceList catalogue;
    std::vector<std::unique_ptr<TDeviceOptions>> options;
};

TEST_F(AutoProgramTest, NothingCheckedOpensTheDialogAndStillCountsTheRun) {
    StartAttached("ATmega8");
    int shown = 0;
    // The handler plays the user: it presses OK and hands back the result the form set. It runs
    // only when the form is shown, hence the counter checked below.
    ui.OnForm<TAutoProgramForm>([&](TAutoProgramForm& form) {
        ++shown;
        // Opened by F5 every item stays enabled, whatever the device can do.
        for (int i = 0; i < AutoProgramStepCount; ++i)
            EXPECT_TRUE(form.StepList.IsItemEnabled(i)) << i;
        form.OKButton.OnClick();
        return form.ModalResult;
    });
    const std::size_t from = Lines().size();
    Run("AutoProgram");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Plain(from), (std::vector<std::string>{
                               "Auto Programming Device",
                               "Auto Program: Complete (1 devices programmed this session"}));
    // A run without a single step still counts as a device.
    EXPECT_EQ(main->DevicesProgrammed, 1);
    EXPECT_FALSE(main->AutoProgramRunning);
    EXPECT_FALSE(main->SequenceMode);
    // OK stored the (empty) choice in the current numbering.
    EXPECT_EQ(main->AppSettings->GetSetting("PROJECT", "Version", 0).AsInteger(), 2);
}

TEST_F(AutoProgramTest, StepsRunInTheirOrderAndTheLogGetsTheRun) {
    StartAttached("ATmega8");
    // The fuse and lock bit steps write what the window shows. Reading the chip first makes the
    // run write back the chip's own values, such as 11011001 (D9h) for the high fuses.
    Run("ReadFuses");
    Run("ReadLockBits");
    Fill(Flash(), 0, 300);
    Fill(Eeprom(), 0x10, 8);
    // Numbering goes on from 0x100, so the first run stores 0x101, as the bytes 01 01.
    commands->Tools.SerialNumberForm.SetSettings({snEEPROM, 0, 0x100, 0x0});
    // The steps are listed out of order on purpose: the expected lines show that the run follows
    // its own order, with the erase first and run mode last.
    Check({apRun, apVerifyEEPROM, apProgramEEPROM, apVerifyFlash, apProgramFlash, apIncrementSerial,
           apEraseDevice, apProgramFuses, apProgramLockbits});
    const std::size_t from = Lines().size();
    Run("AutoProgram");
    const std::vector<std::string> lines = Plain(from);
    const std::vector<std::string> expected = {
        "Auto Programming Device",
        "Erase: Erasing Device",
        "Erase: Complete",
        "Serial Number: Storing",
        "Serial Number: 0101 stored in EEPROM at 000000",
        "Flash: Programming",
        "Flash: Programming Complete",
        "Flash: Verifying",
        "Flash: Verify Complete",
        "EEPROM: Programming",
        "EEPROM: Programming Complete",
        "EEPROM: Verifying",
        "EEPROM: Verify Complete",
        "Programming: Fuses",
        "Fuses: Programmed -  Fuses=11100001 HighFuses=11011001",
        "Programming: Lockbits",
        "Lockbits: Programming Complete - Lockbits=11111111",
        "Putting target in run mode",
        "Run Mode: Operation Complete",
        "Auto Program: Complete (1 devices programmed this session"};
    // The whole list is compared, so an extra, missing or misplaced line fails the test.
    EXPECT_EQ(lines, expected);
    // The serial number is stored before the EEPROM is programmed and must survive that step. The
    // buffer was filled only from 0x10 on, clear of these two bytes.
    EXPECT_EQ(ChipEeprom(0, 2), (std::vector<std::uint8_t>{0x01, 0x01}));
    EXPECT_EQ(ChipEeprom(0x10, 1), (std::vector<std::uint8_t>{Eeprom().GetValue(0x10)}));
    // The first, a middle and the last of the 300 bytes filled.
    for (std::uint32_t a : {0u, 150u, 299u})
        EXPECT_EQ(board->Chip().Flash()[a], Flash().GetValue(a)) << a;

    // The closing line carries the sum of the steps' seconds, not the time between them.
    ASSERT_TRUE(autoProgram->LastRun());
    EXPECT_TRUE(autoProgram->LastRun()->Ok);
    const std::vector<std::string> records = LogLines();
    // The header and one record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], ProductionLogHeader);
    const TProductionRecord& r = autoProgram->LastRun()->Record;
    EXPECT_EQ(r.Device, "ATmega8");
    EXPECT_EQ(r.Signature, "1E9307");
    EXPECT_EQ(r.Serial, "0101");
    EXPECT_EQ(r.Fuses.rfind("L=", 0), 0u);
    EXPECT_NE(r.Fuses.find(" H="), std::string::npos);
    // Only the form is checked for these fields: two characters for the lock bits, eight for each
    // CRC.
    EXPECT_EQ(r.Lockbits.size(), 2u);
    EXPECT_EQ(r.FlashCrc.size(), 8u);
    EXPECT_EQ(r.EepromCrc.size(), 8u);
    EXPECT_EQ(r.Result, "ok");
    // The line in the file must be the formatted form of the record kept in memory, so the two
    // cannot drift apart.
    EXPECT_EQ(records[1], ProductionLogLine(r));
}

TEST_F(AutoProgramTest, VerifyErrorEndsTheRunAndTheNextStartsNormally) {
    // The fault's address is hexadecimal: the cell at 10h stays at FFh, as the verify line below
    // shows.
    StartAttached("ATmega8", "stuck=10");
    Fill(Flash(), 0, 64);
    Check({apProgramFlash, apVerifyFlash, apProgramEEPROM, apVerifyEEPROM, apProgramFuses,
           apProgramLockbits, apRun});
    const std::size_t from = Lines().size();
    Run("AutoProgram");
    // The EEPROM, fuse, lock bit and run mode steps are checked too, yet leave no line: nothing
    // runs after the failed verification.
    EXPECT_EQ(Plain(from),
              (std::vector<std::string>{"Auto Programming Device", "Flash: Programming",
                                        "Flash: Programming Complete", "Flash: Verifying",
                                        "Verify Failed at 0010h: Read FFh - Should have been D5h",
                                        "Flash: Verification Failed"}));
    EXPECT_TRUE(main->StatusFailed());
    // A run cut short must clear all of its states, or the next F5 would be turned away.
    EXPECT_FALSE(main->AutoProgramRunning);
    EXPECT_FALSE(main->SequenceMode);
    EXPECT_FALSE(main->Busy);
    ASSERT_TRUE(autoProgram->LastRun());
    EXPECT_FALSE(autoProgram->LastRun()->Ok);
    // The result is the name of the failed step, a colon and the line that reported the failure.
    EXPECT_EQ(autoProgram->LastRun()->Record.Result,
              "Flash Verification: Flash: Verification Failed");

    // The stuck cell holds what the buffer now asks: the next run goes through.
    Flash().SetValue(0x10, 0xFF);
    const std::size_t next = Lines().size();
    Check({apProgramFlash, apVerifyFlash});
    Run("AutoProgram");
    // The count says 2 because the failed run was counted as well.
    EXPECT_EQ(Plain(next),
              (std::vector<std::string>{
                  "Auto Programming Device", "Flash: Programming", "Flash: Programming Complete",
                  "Flash: Verifying", "Flash: Verify Complete",
                  "Auto Program: Complete (2 devices programmed this session"}));
    EXPECT_TRUE(autoProgram->LastRun()->Ok);
    const std::vector<std::string> records = LogLines();
    // The header, the failed run and the good one: a failed run is logged too.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(records[1].find(",Flash Verification: Flash: Verification Failed,"),
              std::string::npos);
    EXPECT_NE(records[2].find(",ok,"), std::string::npos);
}

TEST_F(AutoProgramTest, ABlankFlashBufferFailsTheRecordButNotTheSequence) {
    StartAttached("ATmega8");
    Check({apProgramFlash, apRun});
    const std::size_t from = Lines().size();
    Run("AutoProgram");
    // Unlike a failed verification, an empty buffer does not stop the run: run mode still follows
    // and the closing line appears. Only the record tells that the device was not programmed as
    // asked.
    EXPECT_EQ(Plain(from),
              (std::vector<std::string>{
                  "Auto Programming Device", "Flash: Programming", "Flash Buffer is Empty",
                  "Putting target in run mode", "Run Mode: Operation Complete",
                  "Auto Program: Complete (1 devices programmed this session"}));
    EXPECT_FALSE(autoProgram->LastRun()->Ok);
    EXPECT_EQ(autoProgram->LastRun()->Record.Result, "Program Flash Memory: Flash Buffer is Empty");
}

TEST_F(AutoProgramTest, SerialAdvancesPerRunAndAFailedRunKeepsItsNumber) {
    StartAttached("ATmega8");
    Fill(Flash(), 0, 64);
    commands->Tools.SerialNumberForm.SetSettings({snEEPROM, 0, 0x100, 0x0});
    Check({apIncrementSerial, apEraseDevice, apProgramFlash, apVerifyFlash, apProgramEEPROM});
    std::vector<std::string> serials;
    std::vector<bool> ok;
    // Taken before the loop, because the second run changes the buffer at this address.
    const std::uint8_t kept = Flash().GetValue(0x20);
    for (int run = 0; run < 3; ++run) {
        // The second board has a Flash cell that keeps its old value: verification fails.
        if (run == 1) {
            // The first run left the kept value in this cell. Flipping one bit in the buffer makes
            // the two differ whatever that value is, so the verification must fail.
            board->Chip().AddStuckCell(0x20);
            Flash().SetValue(0x20, static_cast<std::uint8_t>(kept ^ 1));
        }
        // The buffer asks again for what the stuck cell holds, so the third run passes although
        // the cell is still stuck.
        if (run == 2)
            Flash().SetValue(0x20, kept);
        Run("AutoProgram");
        serials.push_back(autoProgram->LastRun()->Record.Serial);
        ok.push_back(autoProgram->LastRun()->Ok);
    }
    // The failed run used up 0102. The next one takes 0103, so a number is not given to two
    // boards.
    EXPECT_EQ(serials, (std::vector<std::string>{"0101", "0102", "0103"}));
    EXPECT_EQ(ok, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(main->DevicesProgrammed, 3);
    // The chip holds the last number, 0x103, high byte first.
    EXPECT_EQ(ChipEeprom(0, 2), (std::vector<std::uint8_t>{0x01, 0x03}));
}

TEST_F(AutoProgramTest, ADeviceWithoutEepromSkipsTheEepromSteps) {
    StartWithoutEeprom();
    Fill(Flash(), 0, 32);
    Check({apReadEEPROM, apProgramFlash, apProgramEEPROM, apVerifyEEPROM});
    const std::size_t from = Lines().size();
    Run("AutoProgram");
    // The three EEPROM steps are left out without a line or an error, and the run still completes.
    EXPECT_EQ(Plain(from),
              (std::vector<std::string>{
                  "Auto Programming Device", "Flash: Programming", "Flash: Programming Complete",
                  "Auto Program: Complete (1 devices programmed this session"}));
    EXPECT_EQ(autoProgram->LastRun()->Record.EepromCrc, "");
}

TEST_F(AutoProgramTest, OptionsCommandDisablesWhatTheDeviceCannotDo) {
    StartWithoutEeprom();
    // Three of the four steps are beyond this device, so the test sees stored ticks being removed
    // and not merely items that were never ticked.
    Check({apFusesFirst, apCopyCalibration, apProgramFuses, apProgramFlash});
    ui.OnForm<TAutoProgramForm>([](TAutoProgramForm& form) {
        for (int i : {apFusesFirst, apProgramFuses, apCopyCalibration}) {
            EXPECT_FALSE(form.StepList.IsItemEnabled(i)) << i;
            EXPECT_FALSE(form.StepList.Checked[i]) << i;
        }
        EXPECT_TRUE(form.StepList.IsItemEnabled(apProgramLockbits));
        EXPECT_TRUE(form.StepList.Checked[apProgramFlash]);
        form.OKButton.OnClick();
        return form.ModalResult;
    });
    ClickMenu("AutoProgramOptions1");
    // Proves that the handler ran; without the form, none of its expectations would have been
    // evaluated.
    EXPECT_EQ(ui.FormsShown.size(), 1u);
    // Read back into a fresh object, so the values come from the settings that OK wrote and not
    // from the form.
    TAutoProgramOptions stored;
    stored.Load(*main->AppSettings);
    EXPECT_FALSE(stored.Checked[apProgramFuses]);
    EXPECT_FALSE(stored.Checked[apFusesFirst]);
    EXPECT_TRUE(stored.Checked[apProgramFlash]);
}

TEST_F(AutoProgramTest, SpeedChosenInTheDialogIsTheProgrammersAndSaved) {
    StartAttached("ATmega8");
    ASSERT_EQ(context.Link.SckSpeed, 0);
    ui.OnForm<TAutoProgramForm>([](TAutoProgramForm& form) {
        // The list opens on the speed in use, which is 0 here.
        EXPECT_EQ(form.SpeedList.ItemIndex, 0);
        form.SpeedList.ItemIndex = 4;
        form.OKButton.OnClick();
        return form.ModalResult;
    });
    ClickMenu("AutoProgramOptions1");
    EXPECT_EQ(context.Link.SckSpeed, 4);
    bool saved = false;
    // Looks through the stored entries themselves, because the speed in the link alone would not
    // show that the choice was saved.
    for (const TSetting& s : main->AppSettings->Entries())
        if (s.Ident == "SCKSLOWDOWN" && s.Value.AsString() == "4")
            saved = true;
    EXPECT_TRUE(saved);
}

TEST_F(AutoProgramTest, SecondF5DuringARunIsIgnored) {
    StartAttached("ATmega8");
    Fill(Flash(), 0, 64);
    Check({apProgramFlash, apVerifyFlash});
    int tries = 0;
    // Called while the run is working. The flag is tested first, so tries counts only the calls
    // during a run, and only the first of them starts the second run.
    window.OnPump = [&] {
        if (main->AutoProgramRunning && tries++ == 0)
            autoProgram->AutoProgramExecute(); // the guard, not Busy, keeps it out
    };
    Run("AutoProgram");
    // The hook refers to local variables, so it is taken off before they go out of scope.
    window.OnPump = nullptr;
    // Without an attempt during the run, the checks below would pass without showing anything.
    EXPECT_EQ(tries > 0, true);
    EXPECT_EQ(main->DevicesProgrammed, 1);
    EXPECT_EQ(LastLine().rfind("Auto Program: Complete (1 devices", 0), 0u) << LastLine();
}

TEST_F(AutoProgramTest, SelfTestRunsToItsLastLine) {
    StartAttached("ATmega8");
    const std::size_t from = Lines().size();
    std::vector<std::uint8_t> flashEnds;
    window.OnPump = [&] {
        // The empty() test takes the snapshot once, at the first call that sees this line. If no
        // call sees it, flashEnds stays empty and the comparison below fails.
        if (LastLine().rfind("Prep4: Complete", 0) == 0 && flashEnds.empty()) {
            const auto chip = board->Chip().Flash();
            // The first and last bytes of the 16 at either end of the 8192-byte Flash: 0 and 15,
            // 8176 and 8191.
            flashEnds = {chip[0], chip[15], chip[8176], chip[8191]};
        }
    };
    ClickMenu("Programming1");
    window.OnPump = nullptr;
    const std::vector<std::string> lines = Plain(from);
    std::vector<std::string> stages;
    // Keeps the stage lines and drops those of the single operations between them, which are many.
    for (const std::string& line : lines)
        if (line.rfind("Prep", 0) == 0 || line.rfind("Test", 0) == 0)
            stages.push_back(line);
    EXPECT_EQ(stages, (std::vector<std::string>{
                          "Prep1: Clearing Flash & Erasing Device", "Prep1: Complete",
                          "Test1: Verifying Flash is empty", "Prep2: Paged Test File",
                          "Prep2: Complete", "Test2: Programming Paged Test File",
                          "Prep3: Testing flash with 10 different random files",
                          "Prep3: Complete - 0 patterns failed, total of 0 bytes of invalid data",
                          "Prep4: Testing flash with data at start and end of flash",
                          "Prep4: Complete - total of 0 bytes of invalid data",
                          "Prep5: Testing EEPROM with 10 different random files",
                          "Prep5: Complete - 0 patterns failed, total of 0 bytes of invalid data",
                          "Prep6: Testing EEPROM with data at start and end of flash",
                          "Prep6: Complete - total of 0 bytes of invalid data",
                          "Prep7: Testing fuse writes with 500 tries",
                          "Prep7: Complete - 0 tries failed"}));
    // 500 fuse writes, each its own operation.
    std::size_t fuseLines = 0;
    // Each comparison adds 0 or 1.
    for (const std::string& line : lines)
        fuseLines += line.rfind("Fuses: Programmed - ", 0) == 0;
    EXPECT_EQ(fuseLines, 500u);
    // The ends of both memories got their own pattern (seen in the chip's Flash as the
    // Flash stage closes: the EEPROM stage erases it again).
    EXPECT_EQ(flashEnds, (std::vector<std::uint8_t>{0xA5, 0xA5 ^ 15, 0x5A, 0x5A ^ 0xF0}));
    // The EEPROM needs no snapshot: only the fuse stage comes after its last pattern, so the ends
    // are still there when the self-test is over.
    const auto eeprom = board->Chip().Eeprom();
    EXPECT_EQ(eeprom[0], 0xA5);
    EXPECT_EQ(eeprom[511], 0x5A ^ 0xF0);
}

// The frame holds a change the review marks: the fuse stage asks once, and a No ends the
// self-test there with the review's line instead of asking 500 times.
TEST_F(AutoProgramTest, SelfTestFuseStageStopsAtARefusedReview) {
    StartAttached("ATmega8");
    // The chip has 11011001; only the top bit differs, and a 0 means programmed. No handler is set
    // for the review form, so it counts as refused.
    main->FuseFrame->ShowHighFuses("01011001"); // RSTDISBL programmed
    const std::size_t from = Lines().size();
    ClickMenu("Programming1");
    const std::vector<std::string> lines = Plain(from);
    EXPECT_EQ(std::count(ui.FormsShown.begin(), ui.FormsShown.end(),
                         std::type_index(typeid(TFuseReviewForm))),
              1);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Fuses: Not Programmed - ")) << lines.back();
    // The refused change never reached the chip, which still has its D9h.
    EXPECT_EQ(board->Chip().HighFuse(), 0xD9);
}

TEST_F(AutoProgramTest, SelfTestCountsFailedPatternsAndStopsOnADeviceThatWillNotErase) {
    StartAttached("ATmega8", "stuck=10");
    std::size_t from = Lines().size();
    ClickMenu("Programming1");
    std::vector<std::string> lines = Plain(from);
    // Refers to lines itself, so it searches whatever the list holds when it is called.
    auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    // The stuck cell stays FFh: every random pass fails there (random bytes are never FFh),
    // and so does the ends' stage, which keeps the last random bytes between its ends.
    EXPECT_TRUE(has("Prep3: Complete - 10 patterns failed, total of 10 bytes of invalid data"));
    EXPECT_TRUE(has("Prep4: Complete - total of 1 bytes of invalid data"));
    // The fault is in the Flash only, so the EEPROM and fuse stages must come out without
    // failures.
    EXPECT_TRUE(has("Prep5: Complete - 0 patterns failed, total of 0 bytes of invalid data"));
    EXPECT_TRUE(has("Prep7: Complete - 0 tries failed"));

    // A chip that keeps its data through an erase.
    Fill(Flash(), 0, 16);
    // The chip needs data before erasing is switched off, or the check for an empty Flash would
    // find nothing wrong.
    Run("ProgramFlash");
    board->Chip().SetEraseDisabled(true);
    from = Lines().size();
    ClickMenu("Programming1");
    lines.clear();
    // The lines for single bytes are dropped, leaving only the course of the stages to compare.
    for (const std::string& line : Plain(from))
        if (line.rfind("Verify Failed at ", 0) != 0)
            lines.push_back(line);
    // The erase itself reports completion even though the chip kept its data; it is the check
    // after it that notices and ends the self-test, before any pattern is written.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Prep1: Clearing Flash & Erasing Device", "Prep1: Complete",
                         "Test1: Verifying Flash is empty",
                         "Test1: Failed - Device would not erase, cannot continue"}));
    EXPECT_EQ(ui.MessageTexts().back(), "Test1: Failed - Device would not erase, cannot continue");
    EXPECT_TRUE(main->StatusFailed());
}

} // namespace
} // namespace zel::test
