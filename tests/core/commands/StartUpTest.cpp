// Start-up with a stored environment, its fall-backs and failures, the command-line
// project, hardware and device switches, and the shut-down.

#include "CommandsFixture.h"

#include "base/TextCase.h"
#include "fuses/BaseFuseFrame.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace zel::test {
namespace {

using StartUpTest = CommandsTest;

// Matches a whole line that ends in the elapsed time, such as " - 00:02", for tests where the
// exact time does not matter.
const std::regex TimeSuffix(".* - [0-9][0-9]:[0-9][0-9]$");

// The full successful path: the stored device, hardware and ECR value are taken up, the board is
// connected, and selectors, buffers, fuse frame and viewers all follow the stored device.
TEST_F(StartUpTest, RestoresStoredEnvironmentConnectsAndReportsTheDevice) {
    Board("ATmega8");
    StoreEnvironment("ATmega8", Lpt, "3");
    Create();
    ASSERT_EQ(main->CurrentProgrammer, nullptr); // nothing before the window is shown
    Start();

    // Guards the index below: with fewer than two lines, Lines().size() - 2 would wrap round to a
    // huge number.
    ASSERT_GE(Lines().size(), 2u);
    EXPECT_EQ(Lines()[Lines().size() - 2],
              "Attempting to switch to Device:ATmega8 Hardware:" + std::string(Lpt));
    // Connect, Disconnect, Connect: two power-up waits of 1.3 s of virtual time.
    EXPECT_EQ(LastLine(),
              "ISP Initialized; Detected Device: ATmega8 with Signature: 1E9307 - 00:02");
    EXPECT_EQ(main->StatusText, "0|" + LastLine());
    EXPECT_EQ(Hint(), "HINT: If the device signatures are incorrect please check the device "
                      "selected, lockbits or speed in setup screen");
    EXPECT_FALSE(main->Busy);
    // The stored text "3" has to arrive in two places, the port's register and the programmer's
    // own copy, which is the one written back at shut-down.
    EXPECT_EQ(port->ReadEcr(), 3);
    EXPECT_EQ(main->CurrentProgrammer->EcrValue, 3);
    EXPECT_EQ(main->CurrentProgrammer->HardwareName, Lpt);
    EXPECT_EQ(main->DeviceSelector.Text(), "ATmega8");
    EXPECT_EQ(main->HardwareSelector.Text(), Lpt);
    EXPECT_EQ(main->HardwareSelector.Items, (std::vector<std::string>{Lpt, Com}));
    // The catalogue's names in natural order: ATmega8, ATmega16, ATmega128.
    const auto& shown = main->DeviceSelector.Items;
    const std::vector<std::string> names = DeviceCatalogue().DeviceNames(4);
    // Two checks together: the permutation shows that no name is lost or doubled, the sort check
    // that the order is natural. By plain text order ATmega128 would come before ATmega16 and
    // ATmega8.
    EXPECT_TRUE(std::is_permutation(shown.begin(), shown.end(), names.begin(), names.end()));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), LessNatural));
    EXPECT_LT(main->DeviceSelector.IndexOf("ATmega8"), main->DeviceSelector.IndexOf("ATmega16"));
    EXPECT_LT(main->DeviceSelector.IndexOf("ATmega16"), main->DeviceSelector.IndexOf("ATmega128"));
    EXPECT_TRUE(main->HardwareSelector.Enabled);
    EXPECT_EQ(Flash().Size(), 8192u);
    EXPECT_EQ(Eeprom().Size(), 512u);
    ASSERT_TRUE(main->FuseFrame);
    EXPECT_EQ(main->FuseFrame->ClassName(), "TMapFuseFrame");
    EXPECT_EQ(main->FuseFrame->LowMap, Device("ATmega8").Options[0]->LowFuse->WriteMap);
    EXPECT_EQ(ActivePage(), "FlashTab");
    // Addresses are compared, not contents: the viewers must work on the project's own buffers, or
    // edits in them would not reach what is programmed.
    EXPECT_EQ(main->FlashViewer.Data(), &Flash());
    EXPECT_EQ(main->EEPROMViewer.Data(), &Eeprom());
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_TRUE(Enabled("ProgramFlash"));
}

// Each part of the stored pair falls back by itself: unknown hardware keeps the stored device, and
// an unknown or unsuitable device gives the first one that the default hardware can handle.
TEST_F(StartUpTest, FallsBackForUnknownHardwareAndDevices) {
    const std::string first = DeviceCatalogue().FirstDevice(4)->Name;
    struct Case {
        const char* device;
        const char* hardware;
        std::string expectDevice;
    };
    // ATtiny28 exists but no option set of it suits this hardware.
    for (const Case& c :
         {Case{"ATmega2560", "NO SUCH ISP", "ATmega2560"}, Case{"NOSUCHCHIP", Lpt, first},
          Case{"ATtiny28", Lpt, first}, Case{"atmega8", "avr zel isp (lpt)", "ATmega8"}}) {
        // Each case needs a fresh start. The commands go before the window, so that they do not
        // outlive what they work on.
        commands.reset();
        main.reset();
        // The board carries the chip that the fall-back should end with, so the signature matches
        // and the start ends with the plain detection line instead of a wrong-device warning.
        Board(c.expectDevice);
        StoreEnvironment(c.device, c.hardware);
        Create();
        Start();
        // The last case is stored in lower case, so this also shows that names are matched without
        // regard to case and then shown in the catalogue's spelling.
        EXPECT_EQ(main->CurrentProgrammer->Device->Name, c.expectDevice) << c.device;
        EXPECT_EQ(main->DeviceSelector.Text(), c.expectDevice) << c.device;
        EXPECT_EQ(main->HardwareSelector.Text(), Lpt) << c.hardware;
        // rfind with position 0 looks at the start of the string and nowhere else, which makes it
        // a "starts with" test. The end of the line varies with signature and time.
        EXPECT_EQ(LastLine().rfind("ISP Initialized; Detected Device: " + c.expectDevice, 0), 0u)
            << LastLine();
    }
}

TEST_F(StartUpTest, EmptyRegistryStartsWithTheFirstDeviceOfTheFirstHardware) {
    const std::string first = DeviceCatalogue().FirstDevice(4)->Name;
    // Nothing is stored, so the board has to match the device that the start will choose by
    // itself.
    Board(first);
    Create();
    Start();
    EXPECT_EQ(main->CurrentProgrammer->HardwareName, Lpt);
    EXPECT_EQ(main->CurrentProgrammer->Device->Name, first);
    EXPECT_TRUE(std::regex_match(LastLine(), TimeSuffix)) << LastLine();
}

TEST_F(StartUpTest, FailedStartUpLeavesAUsableWindowAndResetRetries) {
    // The simulated board is there but does not answer, so the failure comes from the
    // communication and not from a missing port.
    Board("ATmega8", "no-board");
    StoreEnvironment("ATmega8", Lpt);
    Create();
    Start();
    EXPECT_EQ(LastLine(),
              std::string(Lpt) + ": Communications with ISP failed during this operation");
    EXPECT_EQ(main->StatusText.substr(0, 2), "2|");
    EXPECT_FALSE(main->Busy);
    EXPECT_TRUE(main->DeviceSelector.Enabled);
    // Project and programmer must survive the failed connection, since Reset and the selectors
    // work on them.
    ASSERT_TRUE(main->CurrentProject);
    ASSERT_TRUE(main->CurrentProgrammer);
    EXPECT_EQ(main->Reset.Caption, "Reset");

    // With the fault gone, Reset alone has to bring the connection up, without a new window or a
    // new start.
    board->Faults().NoBoard = false;
    ASSERT_TRUE(Enabled("ResetIt"));
    Run("ResetIt");
    EXPECT_EQ(Lines()[Lines().size() - 2], "Reset: Resetting ISP");
    EXPECT_EQ(
        LastLine().rfind("ISP Initialized; Detected Device: ATmega8 with Signature: 1E9307", 0),
        0u);
}

// Start is not called, so there is no programmer yet. Reset is enabled all the same and has to run
// the whole start-up, choice of the stored device included.
TEST_F(StartUpTest, ResetBeforeAnyProgrammerRunsTheStartUp) {
    Board("ATmega8");
    StoreEnvironment("ATmega8", Lpt);
    Create();
    ASSERT_TRUE(Enabled("ResetIt"));
    Run("ResetIt");
    ASSERT_TRUE(main->CurrentProgrammer);
    EXPECT_EQ(LastLine().rfind("ISP Initialized; Detected Device: ATmega8", 0), 0u);
}

TEST_F(StartUpTest, MissingPortDriverGivesThePortMessage) {
    StoreEnvironment("ATmega8", Lpt);
    Create(); // no kit installed: no ports
    Start();
    EXPECT_EQ(LastLine(), std::string(Lpt) + ": LPT port not found or in use by another program");
}

TEST_F(StartUpTest, CommandLineProject) {
    const auto existing = folder / "Jig" / "Mixed-Case.PRJ";
    std::filesystem::create_directories(existing.parent_path());
    std::ofstream(existing) << "[PROJECT]\n";
    const std::string path = existing.string();
    // The whole path is lowered, folder names included, which gives a name that does not exist
    // where the file system tells case apart.
    std::string lowered = path;
    // tolower is defined for unsigned char values and EOF, so a negative char must be converted
    // before the call.
    for (char& ch : lowered)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));

    struct Case {
        std::string argument;
        std::string line; // the last line, or empty for "the detected-device line"
    };
    const std::vector<Case> cases = {
        // Without the project commands an existing file is found and nothing loads it (the
        // load itself: ProjectCommandsTest).
        {"PROJECT=" + path, ""},
        {"project=" + path, ""},
        {"Project=" + (folder / "missing.prj").string(),
         "Project file specified in commandline not found"},
        // The path keeps its case: the lower-cased name is another file.
        {"PROJECT=" + lowered, "Project file specified in commandline not found"},
        {"PROJECT=", "Project file specified in commandline not found"},
        {"--verbose", ""},
        {"XPROJECT=" + path, ""},
    };
    for (const Case& c : cases) {
        commands.reset();
        main.reset();
        Board("ATmega8");
        StoreEnvironment("ATmega8", Lpt);
        // The second argument is there to show that further words on the command line do not
        // disturb the project option.
        Create({c.argument, "second"});
        Start();
        // An empty expected line stands for arguments that add nothing to the log, so the
        // connection result is still the last line.
        if (c.line.empty()) {
            EXPECT_EQ(LastLine().rfind("ISP Initialized", 0), 0u) << c.argument;
            continue;
        }
        EXPECT_EQ(LastLine(), c.line) << c.argument;
        EXPECT_EQ(main->StatusText.substr(0, 2), "2|") << c.argument;
        // The "!" keeps the path out of the status bar.
        EXPECT_EQ(main->StatusText.find(path), std::string::npos) << c.argument;
        // The project is dealt with after the connection, so its error is added below the
        // detection line and does not replace it.
        EXPECT_EQ(Lines()[Lines().size() - 2].rfind("ISP Initialized", 0), 0u) << c.argument;
        EXPECT_TRUE(main->WorkspaceFile.empty());
    }
}

TEST_F(StartUpTest, CommandLineProjectIsLoadedWhenProjectsAreThere) {
    const auto file = folder / "Board.prj";
    std::ofstream(file) << "[PROJECT]\n";
    Board("ATmega8");
    Create({"PROJECT=" + file.string()});
    std::vector<std::string> loaded;
    // The hook exists once Create has built the commands, and must be set before Start, which is
    // where it is called. Returning true reports a successful load.
    commands->StartUp.LoadWorkspace = [&](const std::string& path) {
        loaded.push_back(path);
        return true;
    };
    Start();
    // Comparing the whole list checks the path and also that the hook ran exactly once.
    EXPECT_EQ(loaded, std::vector<std::string>{file.string()});
    EXPECT_EQ(main->WorkspaceFile, file.string());
    EXPECT_EQ(Lines()[Lines().size() - 2], "Loading Workspace");
    EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00");
}

// Walks through a chain of devices in one session, so values that carry over show up: the reset
// delay goes from 50 to 250 at TRIVEX8515 and is still 250 when the chain returns to ATmega8.
TEST_F(StartUpTest, DeviceSwitchRules) {
    StartWith("ATmega8");
    struct Case {
        const char* device;
        int speed;
        bool slowHint; // (shown during the switch; see the next test)
        int resetDelay;
        const char* frame;
    };
    // The reset delay keeps its stored value except for the two board entries, whose 250 ms
    // is then stored and stays for the devices after them.
    for (const Case& c : {Case{"AT90S8515", 1, true, 50, "TBaseFuseForm"},
                          Case{"ATtiny2313", 5, false, 50, "TMapFuseFrame"},
                          Case{"ATmega2560", 0, false, 50, "TMapFuseFrame"},
                          Case{"TRIVEX8515", 0, false, 250, "TBaseFuseForm"},
                          Case{"TRIVEXM162", 0, false, 250, "TMapFuseFrame"},
                          Case{"AT90S8535", 1, true, 250, "TS8535Tiny22FuseFrame"},
                          Case{"ATmega8", 0, false, 250, "TMapFuseFrame"}}) {
        // 3 is the expected speed of no device in the table, so a switch that left the speed alone
        // would fail below.
        context.Link.SckSpeed = 3; // whatever was stored
        main->HintLabel.Caption = "HINT: old";
        // Filled by the helper and not typed in a viewer: typed edits would raise the question
        // before the switch, and without an answer the switch would not take place.
        Fill(Flash(), 0, 64);
        Fill(Eeprom(), 0, 16);
        const auto* before = main->CurrentProgrammer.get();
        const std::size_t from = Lines().size();
        Choose(main->DeviceSelector, c.device);
        // Taken from the count before the switch, so that exactly the attempt and its result are
        // looked at, and not the lines of earlier devices.
        const auto lines = LinesFrom(from);
        ASSERT_EQ(lines.size(), 2u) << c.device;
        EXPECT_EQ(lines[0],
                  std::string("Attempting to switch to Device:") + c.device + " Hardware:" + Lpt);
        // The chip on the board stays an ATmega8: every other device ends with a warning.
        if (std::string_view(c.device) == "ATmega8") {
            EXPECT_EQ(lines[1].rfind("ISP Initialized; Detected Device: ATmega8", 0), 0u);
            // The detected-device hint comes last; the slow hint was shown before it.
            EXPECT_EQ(Hint().substr(0, 20), "HINT: If the device ") << c.device;
            EXPECT_EQ(main->StatusText.substr(0, 2), "0|");
        } else {
            EXPECT_EQ(lines[1].rfind("ISP Initialized; Wrong Device: Detected Device ATmega8 with "
                                     "Signature ",
                                     0),
                      0u)
                << lines[1];
            // The message names both chips, the detected one at its start and the selected one
            // here. The closing dash makes sure that the device name is complete and not just the
            // beginning of a longer one.
            EXPECT_NE(lines[1].find(std::string(" is not the selected ") + c.device + " - "),
                      std::string::npos)
                << lines[1];
            EXPECT_TRUE(main->StatusWarned()) << c.device;
            EXPECT_EQ(Hint(), "HINT: Select the detected device, or check the target's wiring");
        }
        EXPECT_EQ(context.Link.SckSpeed, c.speed) << c.device;
        EXPECT_EQ(context.Link.ResetDelay, c.resetDelay) << c.device;
        EXPECT_NE(main->CurrentProgrammer.get(), nullptr);
        (void)before; // every change builds a new programmer; the address may be reused
        EXPECT_EQ(main->CurrentProgrammer->Device->Name, c.device);
        EXPECT_EQ(main->CurrentProject->Device()->Name, c.device);
        // -1 shows that the filled bytes are gone: data meant for one device is not carried over
        // to the next.
        EXPECT_EQ(Flash().LastUsedLineEnd(), -1) << c.device;
        EXPECT_EQ(Eeprom().LastUsedLineEnd(), -1) << c.device;
        EXPECT_EQ(Flash().Size(), std::uint32_t(Device(c.device).FlashSize));
        EXPECT_EQ(main->FuseFrame->ClassName(), c.frame) << c.device;
        EXPECT_EQ(main->DeviceSelector.Text(), c.device);
        EXPECT_EQ(ActivePage(), "FlashTab");
    }
}

TEST_F(StartUpTest, SlowDeviceHintIsShownDuringTheSwitch) {
    StartWith("ATmega8");
    std::vector<std::string> hints;
    // The slow-speed hint is replaced by the result's hint before Choose returns. Noting the
    // caption each time the window handles its messages catches the text in between.
    window.OnPump = [&] { hints.push_back(main->HintLabel.Caption); };
    Choose(main->DeviceSelector, "AT90S8515");
    EXPECT_NE(std::find(hints.begin(), hints.end(),
                        "HINT: A slower speed has been selected because an older device was "
                        "selected"),
              hints.end());
}

TEST_F(StartUpTest, ChoosingTheSelectedDeviceStartsNothing) {
    StartWith("ATmega8");
    Fill(Flash(), 0, 64);
    // The addresses are kept to show identity: programmer and fuse frame must be the same objects
    // afterwards, not equal new ones.
    const auto* programmer = main->CurrentProgrammer.get();
    const auto* frame = main->FuseFrame.get();
    const std::size_t lines = Lines().size();
    // Empties the record of the connection made at the start, so any command found later was sent
    // by the two choices below.
    board->ClearLog();
    Choose(main->DeviceSelector, "ATmega8");
    Choose(main->HardwareSelector, Lpt);
    EXPECT_EQ(Lines().size(), lines);
    EXPECT_EQ(main->CurrentProgrammer.get(), programmer);
    EXPECT_EQ(main->FuseFrame.get(), frame);
    // The filled data must still be there, as a real switch would have cleared it.
    EXPECT_NE(Flash().LastUsedLineEnd(), -1);
    EXPECT_TRUE(board->Log().Commands.empty());
}

TEST_F(StartUpTest, SwitchingOverViewerEditsAsksFirst) {
    StartWith("ATmega8");
    main->FlashViewer.SetCursor(0x10);
    // Two hex digits make one byte: after '5' and 'a', address 0x10 holds 0x5A and the buffer
    // counts as modified, which is what brings up the question.
    main->FlashViewer.KeyPress('5');
    main->FlashViewer.KeyPress('a');
    ASSERT_TRUE(Flash().Modified);
    const auto* programmer = main->CurrentProgrammer.get();
    Choose(main->DeviceSelector, "ATmega16"); // unanswered: the safe answer
    EXPECT_EQ(main->CurrentProgrammer.get(), programmer);
    // The selector already shows the new choice when the question comes, so a refusal has to put
    // the old text back, or the window would name a device that is not in use.
    EXPECT_EQ(main->DeviceSelector.Text(), "ATmega8");
    EXPECT_EQ(Flash().GetValue(0x10), 0x5A);
    Choose(main->HardwareSelector, Com);
    EXPECT_EQ(main->HardwareSelector.Text(), Lpt);
    EXPECT_EQ(main->CurrentProgrammer.get(), programmer);

    // One answer for one question. The buffers belong to the new device afterwards, so the
    // modified mark must be gone too.
    ui.Answers.push_back(TModalResult::mrYes);
    Choose(main->DeviceSelector, "ATmega16");
    EXPECT_EQ(main->CurrentProject->Device()->Name, "ATmega16");
    EXPECT_FALSE(Flash().Modified);
}

TEST_F(StartUpTest, HardwareSwitchToTheSerialLinkAndBack) {
    StartWith("ATmega8");
    Fill(Flash(), 0, 64);
    Choose(main->HardwareSelector, Com);
    EXPECT_EQ(Lines()[Lines().size() - 2],
              "Attempting to switch to Device:ATmega8 Hardware:" + std::string(Com));
    // No serial port here: the new programmer exists, its connection failed.
    EXPECT_EQ(LastLine(),
              std::string(Com) + ":Communications Error (Unable to open com port COM1)");
    // The switch stays in force although the connection failed: programmer, selector and fuse
    // frame belong to the serial hardware, and the user can switch back from there.
    ASSERT_TRUE(main->CurrentProgrammer);
    EXPECT_EQ(main->CurrentProgrammer->HardwareName, Com);
    EXPECT_EQ(main->HardwareSelector.Text(), Com);
    EXPECT_EQ(Flash().LastUsedLineEnd(), -1);
    EXPECT_TRUE(main->FuseFrame);

    Choose(main->HardwareSelector, Lpt);
    ASSERT_TRUE(main->CurrentProgrammer);
    EXPECT_EQ(main->CurrentProgrammer->HardwareName, Lpt);
    EXPECT_EQ(LastLine().rfind("ISP Initialized; Detected Device: ATmega8", 0), 0u);
    EXPECT_TRUE(Enabled("ProgramFlash"));
}

TEST_F(StartUpTest, DeviceWithoutEepromHidesTheEepromTab) {
    // No catalogue device without EEPROM suits this hardware, so the test brings its own.
    TDeviceList catalogue;
    // Filled with push_back because a braced list copies its elements and unique_ptr cannot be
    // copied. The lambda further down builds its vector for the same reason.
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(
        4, dcWriteLockBits, nullptr,
        std::make_unique<TLockBits>("11111UT1", "11111111", "ACE0XX??", "", "11111111"), nullptr,
        nullptr, TTimings(30, 9, 9)));
    auto device = std::make_unique<TDevice>("TESTNOEE", 4, 0, 2048, 0, std::move(options));
    const std::string_view signature[] = {"1E91F0"};
    device->AddSignatures(signature);
    catalogue.AddDevice(std::move(device));
    // The catalogue owns the device after the move, so the board is set up from a reference into
    // the catalogue and not from the emptied pointer.
    const TDevice& noEeprom = catalogue.DeviceAt(0);
    catalogue.AddDevice(std::make_unique<TDevice>("TESTEE", 4, 0, 2048, 128, [] {
        std::vector<std::unique_ptr<TDeviceOptions>> o;
        o.push_back(std::make_unique<TDeviceOptions>(4, 0, nullptr, nullptr, nullptr, nullptr,
                                                     TTimings(30, 9, 9)));
        return o;
    }()));

    Board(noEeprom);
    StoreEnvironment("TESTNOEE", Lpt);
    Create({}, &catalogue);
    Start();
    ASSERT_EQ(
        LastLine().rfind("ISP Initialized; Detected Device: TESTNOEE with Signature: 1E91F0", 0),
        0u)
        << LastLine();
    const TTabSheet& tab = main->Page("EEPROMTab");
    EXPECT_FALSE(tab.Enabled);
    EXPECT_FALSE(tab.TabVisible);
    // The viewer is detached and not left on an empty buffer, while the Flash viewer is not
    // affected.
    EXPECT_EQ(main->EEPROMViewer.Data(), nullptr);
    EXPECT_NE(main->FlashViewer.Data(), nullptr);
    for (const char* name : {"ProgramEEPROM", "ReadEEPROM", "Verifyeeprom"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled("ProgramFlash"));

    // The board still carries TESTNOEE. Tab, viewer and commands go by the selected device, not by
    // the chip that answers.
    Choose(main->DeviceSelector, "TESTEE");
    EXPECT_TRUE(main->Page("EEPROMTab").Enabled);
    EXPECT_TRUE(main->Page("EEPROMTab").TabVisible);
    EXPECT_EQ(main->EEPROMViewer.Data(), &Eeprom());
    EXPECT_TRUE(Enabled("ProgramEEPROM"));
}

// No board and no Start: the look-up needs nothing but the catalogue, so creating the commands is
// enough.
TEST_F(StartUpTest, DeviceNameFromSignature) {
    Create();
    const TStartUp& s = commands->StartUp;
    EXPECT_EQ(s.DeviceNameFromSignature("1E9307"), "ATmega8");
    // Catalogue order decides between devices sharing a signature.
    EXPECT_EQ(s.DeviceNameFromSignature("1E9301"), "AT90S8515");
    // Not restricted by the hardware's mask.
    EXPECT_EQ(s.DeviceNameFromSignature("1E9107"), "ATtiny28");
    EXPECT_EQ(s.DeviceNameFromSignature("FFFFFF"), "Unknown");
    EXPECT_EQ(s.DeviceNameFromSignature(""), "Unknown");
}

TEST_F(StartUpTest, ShutDownStoresTheEnvironmentAndReleasesTheProgrammer) {
    StartWith("ATmega8");
    Choose(main->DeviceSelector, "ATmega2560");
    // The value is stored as decimal text, so 0x35 is expected as "53" below.
    main->CurrentProgrammer->EcrValue = 0x35;
    port->WriteEcr(0x77); // the programmer saved 0 from before ApplyEcr
    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(Stored("LASTDEVICE"), "ATmega2560");
    EXPECT_EQ(Stored("LASTHARDWARE"), Lpt);
    EXPECT_EQ(Stored("ECRregister"), "53");
    EXPECT_EQ(port->ReadEcr(), 0); // restored
    // The programmer's own settings went out with the same store.
    EXPECT_EQ(registry.ReadString(std::string(EnvironmentRegistryPath) + "\\" + Lpt, "SCKSLOWDOWN"),
              "0");
    EXPECT_FALSE(port->IsOpen());
    // Closing releases programmer and project while the window object still exists, so whatever
    // asks the window afterwards has to accept null here.
    EXPECT_EQ(main->CurrentProgrammer, nullptr);
    EXPECT_EQ(main->CurrentProject, nullptr);

    // The next start picks up where this one ended.
    commands.reset();
    // The window and its commands are rebuilt but the registry stays, so what the second start
    // finds is what FormClose stored.
    main.reset();
    Board("ATmega2560");
    Create();
    Start();
    EXPECT_EQ(main->CurrentProgrammer->Device->Name, "ATmega2560");
    EXPECT_EQ(main->CurrentProgrammer->EcrValue, 0x35);
}

// Closing has to talk to the board to leave programming mode. That fails here, and the failure may
// be logged but must not stop the settings from being stored or the window from closing.
TEST_F(StartUpTest, ShutDownWithADeadBoardStillStoresAndCloses) {
    StartWith("ATmega8");
    Run("ReadFlash"); // leaves the programmer in programming mode
    // Set after the read, so the programmer believes it is still in programming mode when the
    // board falls silent.
    board->Faults().NoBoard = true;
    main->CurrentProgrammer->EcrValue = 0x35; // changed in this run, so the save writes it
    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(Stored("LASTDEVICE"), "ATmega8");
    EXPECT_EQ(Stored("ECRregister"), "53");
    EXPECT_EQ(LastLine(), std::string("ISP timed out: try a different programming speed in setup"));
    EXPECT_EQ(main->CurrentProgrammer, nullptr);
}

// Starts offline: the stored device is selected and the buffers get its size, but the port is not
// opened and the board receives nothing, although one is present.
TEST_F(StartUpTest, WithoutConnectingItSelectsTheDeviceAndKeepsTheStoredEcr) {
    Board("ATmega8");
    StoreEnvironment("ATmega2560", Lpt, "9");
    Create({}, nullptr, /*connect=*/false);
    Start();
    EXPECT_EQ(LastLine(), "Offline: ATmega2560 selected, programmer not connected - 00:00");
    EXPECT_FALSE(main->Busy);
    EXPECT_EQ(Flash().Size(), 262144u);
    EXPECT_TRUE(board->Log().Received.empty());
    EXPECT_FALSE(port->IsOpen());

    Choose(main->DeviceSelector, "ATmega8"); // a switch connects as always
    // The same change is stored as "53" in the shut-down tests above. After a start without
    // connecting, the stored "9" has to remain, while the device is updated as usual.
    main->CurrentProgrammer->EcrValue = 0x35;
    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(Stored("LASTDEVICE"), "ATmega8");
    EXPECT_EQ(Stored("ECRregister"), "9");
}

// Without a start there is no selected device or hardware, so closing must not write such empty
// values over the stored ones.
TEST_F(StartUpTest, ClosingBeforeTheStartUpKeepsTheStoredEnvironment) {
    StoreEnvironment("ATmega2560", Lpt, "9");
    Create();
    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(Stored("LASTDEVICE"), "ATmega2560");
    EXPECT_EQ(Stored("ECRregister"), "9");
}

// A settings file that could not be read: the run goes on with the defaults, says so once
// at the start, and at the close that nothing was stored.
TEST_F(StartUpTest, UnreadableSettingsAreToldAtTheStartAndAtTheClose) {
    // Acts as an empty in-memory registry that also reports a read failure, which is how the
    // program tells unreadable settings from a first run.
    struct TUnreadable : TMemoryRegistry {
        std::string ReadFailure() const override {
            return "Cannot read \"registry.reg\": Input/output error";
        }
    } unreadable;
    // Has to come before Create and Start, so that the start-up already sees the failing registry.
    context.UseRegistry(&unreadable);
    const std::string first = DeviceCatalogue().FirstDevice(4)->Name;
    Board(first);
    Create();
    Start();
    EXPECT_EQ(main->CurrentProgrammer->Device->Name, first);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Cannot read \"registry.reg\": Input/output error\r\nThe "
                                   "program runs on its default settings and leaves that file "
                                   "as it is.");
    EXPECT_EQ(ui.Messages[0].Type, TMsgDlgType::mtWarning);
    Run("ResetIt"); // starts up again: told once is enough
    EXPECT_EQ(ui.Messages.size(), 1u);

    TCloseAction action = TCloseAction::caNone;
    main->FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    // The note at the close goes to the log and not into a second message box, and the close
    // itself still goes through.
    EXPECT_EQ(LastLine(), "Settings not saved: Cannot read \"registry.reg\": Input/output error");
}

} // namespace
} // namespace zel::test
