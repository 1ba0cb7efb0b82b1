// How a run goes: the status lines on standard output, a failure that ends the run, the
// answers to confirmations, the environment store between runs, and the README's job.
#include "cli/CliRun.h"

#include "sim/SimBoard.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zel::test {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HasLineStarting(const std::vector<std::string>& lines, std::string_view start) {
    for (const auto& l : lines)
        if (l.starts_with(start))
            return true;
    return false;
}

struct TFailureCase {
    std::string Name;
    std::string Simulate;           // --simulate=...
    std::vector<std::string> Steps; // {image} stands for a loaded blink image
    std::string FailureLine;        // the line that ends the run
    std::string FirstSkipped;       // a step whose opening line must not appear
    std::string Hint;               // the hint printed after the failure line, if any
};

void PrintTo(const TFailureCase& c, std::ostream* os) {
    *os << c.Name;
}

class CliFailure : public CliTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(CliFailure, EndsTheRunWithCodeOneAndSkipsTheRest) {
    std::vector<std::string> args{"--simulate=" + GetParam().Simulate, "--device", "ATmega8"};
    for (const auto& s : GetParam().Steps)
        args.push_back(s == "{image}" ? ZEL_SOURCE_DIR "/examples/blink/blink.hex" : s);
    const TCliResult r = Run(args);
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    const auto out = r.OutLines();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), GetParam().FailureLine) << r.Out;
    const auto err = r.ErrLines();
    const std::size_t hint = GetParam().Hint.empty() ? 0 : 1;
    ASSERT_EQ(err.size(), 2u + hint) << r.Err;
    EXPECT_EQ(err[0], GetParam().FailureLine);
    if (hint) {
        EXPECT_EQ(err[1], "HINT: " + GetParam().Hint);
    }
    EXPECT_TRUE(err.back().starts_with("zel-isp-cli: steps skipped: " + GetParam().FirstSkipped))
        << err.back();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliFailure,
    ::testing::Values(
        TFailureCase{"EmptyBuffer",
                     "",
                     {"erase", "program-flash", "read-fuses"},
                     "Flash Buffer is Empty",
                     "read-fuses",
                     "The flash buffer contains all FFh values and this is the default state of "
                     "an erased AVR"},
        TFailureCase{"StuckCell",
                     "stuck=40",
                     {"load-flash", "{image}", "erase", "program-flash", "verify-flash",
                      "read-fuses", "run"},
                     "Flash: Verification Failed",
                     "read-fuses run",
                     "Verification can fail if your target is running slowly, you can change "
                     "the programming speed from the setup screen"},
        TFailureCase{"TargetAbsentAtStartUp",
                     "no-target",
                     {"read-lockbits", "read-fuses"},
                     "Your target device is not responding, check power, connections & clock "
                     "settings",
                     "read-lockbits read-fuses",
                     ""},
        TFailureCase{"NoBoard",
                     "no-board",
                     {"erase", "read-fuses"},
                     "AVR ZEL ISP (LPT): Communications with ISP failed during this operation",
                     "erase read-fuses",
                     ""}),
    [](const auto& info) { return info.param.Name; });

// The README's first command, word for word.
TEST_F(CliTest, ProgramsTheExampleOnTheSimulatedAtmega8) {
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "load-flash",
                              ZEL_SOURCE_DIR "/examples/blink/blink.hex", "erase", "program-flash",
                              "verify-flash", "read-fuses"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Err, "");
    const auto out = r.OutLines();
    for (auto line : {"Attempting to switch to Device:ATmega8 Hardware:AVR ZEL ISP (LPT)",
                      "ISP Initialized; Detected Device: ATmega8 with Signature: 1E9307 - ",
                      "Flash File Load: File loaded (", "Erase: Erasing Device",
                      "Erase: Complete - ", "Flash: Programming", "Flash: Programming Complete - ",
                      "Flash: Verifying", "Flash: Verify Complete - ", "Fuses: Reading",
                      "Fuses: Read Complete - Fuses=11100001 HighFuses=11011001  - "})
        EXPECT_TRUE(HasLineStarting(out, line)) << line << "\n" << r.Out;
}

// A byte garbled on the link during read-flash: the run fails and the step that would save
// the wrong image does not run. Three neighbouring bytes, so that one of them is a data byte
// whatever the connect sent before.
TEST_F(CliTest, AGarbledReadFailsTheRunAndSavesNothing) {
    int caught = 0;
    for (const char* garble : {"garble=2000", "garble=2001", "garble=2002"}) {
        SCOPED_TRACE(garble);
        const std::string out = File(std::string(garble) + ".hex");
        const TCliResult r = Run({std::string("--simulate=") + garble, "--device", "ATmega8",
                                  "read-flash", "save-flash", out});
        EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
        EXPECT_FALSE(std::filesystem::exists(out));
        if (HasLineStarting(r.OutLines(), "Flash: Read Check Failed at "))
            ++caught;
    }
    EXPECT_GT(caught, 0);
    // --no-read-check reads once, and the run goes on to the save.
    const TCliResult once = Run({"--simulate", "--device", "ATmega8", "--no-read-check",
                                 "read-flash", "save-flash", File("once.hex")});
    EXPECT_EQ(once.Code, 0) << once.Out << once.Err;
    EXPECT_TRUE(std::filesystem::exists(File("once.hex")));
}

// The lines of one key of the settings file, from its header to the blank line after it.
std::string KeyText(const std::string& file, const std::string& key) {
    const auto at = file.find("\\" + key + "]\n");
    return at == std::string::npos ? std::string() : file.substr(at, file.find("\n\n", at) - at);
}

// --hardware, --device and --port choose for that run only: the board sits on COM2 and
// holds an ATmega16 there, and the next plain run starts as the one before it did. (The
// serial entry's own settings, never stored before, are stored with their defaults.)
TEST_F(CliTest, OptionsGivenApplyToThatRunOnly) {
    const TCliResult plain = Run({"--simulate", "read-fuses"});
    ASSERT_EQ(plain.Code, 0) << plain.Out << plain.Err;
    const std::string stored = ReadText(ConfigFile());
    const std::string environment = KeyText(stored, "ENVIRONMENT");
    const std::string lpt = KeyText(stored, "AVR ZEL ISP (LPT)");
    EXPECT_NE(environment.find("\"LASTHARDWARE\"=\"AVR ZEL ISP (LPT)\""), std::string::npos)
        << stored;
    EXPECT_NE(lpt.find("\"BASEPORT\"=\"0\""), std::string::npos) << stored;

    const TCliResult chosen = Run({"--simulate=chip=ATmega16", "--hardware", "AVR ZEL ISP (COM)",
                                   "--device", "ATmega16", "--port", "2", "read-fuses"});
    ASSERT_EQ(chosen.Code, 0) << chosen.Out << chosen.Err;
    EXPECT_TRUE(HasLineStarting(chosen.OutLines(), "ISP Initialized; Detected Device: ATmega16"))
        << chosen.Out;
    const std::string after = ReadText(ConfigFile());
    EXPECT_EQ(KeyText(after, "ENVIRONMENT"), environment) << after;
    EXPECT_EQ(KeyText(after, "AVR ZEL ISP (LPT)"), lpt) << after;
    EXPECT_EQ(KeyText(after, "AVR ZEL ISP (COM)").find("BASEPORT"), std::string::npos) << after;

    const TCliResult next = Run({"--simulate", "read-fuses"});
    EXPECT_EQ(next.Code, 0) << next.Out << next.Err;
    EXPECT_EQ(plain.OutLines().front(), next.OutLines().front());
    EXPECT_EQ(ReadText(ConfigFile()), after);
}

// A settings file that cannot be read is not replaced: the run goes on with the defaults,
// says so on standard error, and fails at its end because nothing could be stored.
TEST_F(CliTest, UnreadableSettingsFileIsLeftAloneAndTheRunSaysSo) {
    std::filesystem::create_directories(ConfigFile() + "/inside");
    const TCliResult r = Run({"--simulate", "read-fuses"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    const std::string failure = "Cannot read \"" + ConfigFile() + "\": Is a directory";
    const auto err = r.ErrLines();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.front(), "zel-isp-cli: " + failure +
                               " The program runs on its default settings and leaves that file "
                               "as it is.");
    EXPECT_EQ(err.back(), "Settings not saved: " + failure);
    EXPECT_TRUE(HasLineStarting(r.OutLines(), "Fuses: Read Complete"));
    EXPECT_TRUE(std::filesystem::is_directory(ConfigFile() + "/inside"));
}

// A file edited by hand (CR line ends, comments, values of other types, junk) is read
// whole, and a run that changes nothing leaves it byte for byte as it was.
TEST_F(CliTest, HandEditedSettingsFileIsLeftByteIdentical) {
    ASSERT_EQ(Run({"--simulate", "read-fuses"}).Code, 0);
    std::string text = ReadText(ConfigFile());
    const std::string env = "\\ENVIRONMENT]\n";
    const auto at = text.find(env);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + env.size(),
                "; edited by hand\n\"Counter\"=dword:0000002a\n\"Tail\"=\"x\" y\n");
    text += "[broken\njunk\n";
    for (char& c : text)
        if (c == '\n')
            c = '\r';
    { std::ofstream(ConfigFile(), std::ios::binary) << text; }
    const TCliResult r = Run({"--simulate", "read-fuses"});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(ReadText(ConfigFile()), text);
}

// RSTDISBL (bit 7 of the ATmega8's high fuse) turns the reset pin into an I/O pin, after
// which the chip cannot be reached in-system: the review marks it, and only --yes writes it.
// Without --yes nothing is written and the failure line says what would have been.
TEST_F(CliTest, ProgramsResetDisableOnlyWhenAnsweredYes) {
    const TCliResult no = Run({"--simulate", "--device", "ATmega8", "program-fuses=E1,59"});
    EXPECT_EQ(no.Code, 1) << no.Out << no.Err;
    EXPECT_TRUE(HasLineStarting(no.OutLines(),
                                "Fuses: Review - High Fuse bit 7 RSTDISBL (reset pin is I/O): "
                                "unprogrammed -> programmed - CAUTION: the reset pin becomes"))
        << no.Out;
    EXPECT_FALSE(HasLineStarting(no.OutLines(), "Fuses: Programmed")) << no.Out;
    const std::string failure = "Fuses: Not Programmed - the marked changes were not confirmed, "
                                "nothing was written (it would have written Fuses=11100001 "
                                "HighFuses=01011001); --yes writes them";
    EXPECT_TRUE(HasLineStarting(no.ErrLines(), failure)) << no.Err;
    EXPECT_TRUE(HasLineStarting(no.ErrLines(), "zel-isp-cli: Program Fuses: Review: ")) << no.Err;
    EXPECT_NE(no.Err.find("[answered No; --yes answers Yes]"), std::string::npos) << no.Err;

    const TCliResult yes =
        Run({"--simulate", "--device", "ATmega8", "--yes", "program-fuses=11100001,01011001"});
    EXPECT_EQ(yes.Code, 0) << yes.Out << yes.Err;
    EXPECT_TRUE(HasLineStarting(yes.OutLines(),
                                "Fuses: Programmed -  Fuses=11100001 HighFuses=01011001 - "))
        << yes.Out;
}

// SPIEN cannot be turned off over this link: a value that asks for it is said, and the rest
// is written (the generic frame keeps SPIEN programmed).
TEST_F(CliTest, ReportsTheSpienBitItCannotChange) {
    const TCliResult r = Run({"--simulate", "--device", "ATtiny13", "program-fuses=EA"});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLineStarting(r.ErrLines(),
                                "zel-isp-cli: program-fuses=EA: Low Fuse: SPIEN is written "
                                "programmed, the value asked for unprogrammed (serial "
                                "programming cannot turn SPIEN off)"))
        << r.Err;
    EXPECT_TRUE(HasLineStarting(r.OutLines(), "Fuses: Programmed -  Fuses=01101010 ")) << r.Out;
}

// Low, high and extended byte in that order; without values the frame's current ones, which
// a read has just set.
TEST_F(CliTest, ProgramsAllThreeFuseBytesAndWhatTheFrameHolds) {
    const TCliResult r = Run({"--simulate", "--device", "ATmega2560", "program-fuses=E2,D8,FD",
                              "read-fuses", "program-fuses"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    const std::string bits = "Fuses=11100010 HighFuses=11011000 ExtFuses=11111101";
    const auto out = r.OutLines();
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [&](const std::string& l) {
                                return l.starts_with("Fuses: Programmed -  " + bits + " - ");
                            }),
              2)
        << r.Out;
    EXPECT_TRUE(HasLineStarting(out, "Fuses: Read Complete - " + bits + "  - ")) << r.Out;

    const TCliResult m8 = Run({"--simulate", "--device", "ATmega8", "program-fuses=E2,D8,FD"});
    EXPECT_EQ(m8.Code, 1);
    EXPECT_EQ(m8.ErrLines().at(0),
              "zel-isp-cli: program-fuses=E2,D8,FD: ATmega8 has no extended fuse byte");
    EXPECT_FALSE(HasLineStarting(m8.OutLines(), "Programming: Fuses"));
}

// As on a bench: programmed in one run, verified in the next; a chip whose fuses lock it out
// stays locked out until a high-voltage recovery.
TEST_F(CliTest, TheSimulatedChipKeepsItsStateBetweenRuns) {
    const std::string blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";
    const std::string state = "--simulate=state=" + File("bench.state");
    // --device holds for its run only, so each run names the chip.
    const TCliResult program =
        Run({state, "--device", "ATmega8", "load-flash", blink, "erase", "program-flash"});
    ASSERT_EQ(program.Code, 0) << program.Out << program.Err;
    const TCliResult verify =
        Run({state, "--device", "ATmega8", "load-flash", blink, "verify-flash"});
    EXPECT_EQ(verify.Code, 0) << verify.Out << verify.Err;
    const TCliResult fresh =
        Run({"--simulate", "--device", "ATmega8", "load-flash", blink, "verify-flash"});
    EXPECT_EQ(fresh.Code, 1) << "a fresh chip holds nothing";

    const TCliResult lock =
        Run({state, "--device", "ATmega8", "--yes", "program-fuses=E1,59"}); // RSTDISBL
    ASSERT_EQ(lock.Code, 0) << lock.Out << lock.Err;
    const TCliResult locked = Run({state, "--device", "ATmega8", "read-fuses"});
    EXPECT_EQ(locked.Code, 1);
    EXPECT_EQ(locked.ErrLines().at(0), "Your target device is not responding, check power, "
                                       "connections & clock settings")
        << locked.Err;
    const TCliResult recovered = Run({state + ",hv-recover", "--device", "ATmega8", "read-fuses"});
    EXPECT_EQ(recovered.Code, 0) << recovered.Out << recovered.Err;
    EXPECT_TRUE(HasLineStarting(recovered.OutLines(),
                                "Fuses: Read Complete - Fuses=11100001 HighFuses=11011001"))
        << recovered.Out;
    const TCliResult again =
        Run({state, "--device", "ATmega8", "load-flash", blink, "verify-flash"});
    EXPECT_EQ(again.Code, 0) << "the recovery keeps the memories";
}

// `zel-isp-cli ... | head -1`: the reader is gone, the chip is still programmed to the end
// and the exit code says so.
TEST_F(CliTest, AClosedStandardOutputDoesNotStopTheSteps) {
    const std::string blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";
    const std::string state = "--simulate=state=" + File("bench.state");
    const TCliResult r = Run({state, "--device", "ATmega8", "load-flash", blink, "erase",
                              "program-flash", "verify-flash"},
                             {}, true);
    EXPECT_EQ(r.Code, 0) << r.Err;
    const auto err = r.ErrLines();
    ASSERT_EQ(err.size(), 1u) << r.Err;
    EXPECT_EQ(err[0], "zel-isp-cli: standard output: Broken pipe; the steps run on");
    const TCliResult check =
        Run({state, "--device", "ATmega8", "load-flash", blink, "verify-flash"});
    EXPECT_EQ(check.Code, 0) << "the whole image is on the chip\n" << check.Out << check.Err;

    const TCliResult failed = Run({"--simulate=no-target", "read-fuses"}, {}, true);
    EXPECT_EQ(failed.Code, 1);
    EXPECT_NE(failed.Err.find("Your target device is not responding"), std::string::npos)
        << failed.Err;
}

// ATmega163 keeps its second fuse byte in the extended slot: only the named form reaches it,
// and --help says which bytes each device has.
TEST_F(CliTest, ProgramsNamedFuseBytes) {
    const std::string stateFile = File("m163.state");
    const TCliResult r = Run(
        {"--simulate=state=" + stateFile, "--device", "ATmega163", "program-fuses=low:F2,ext:FE"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    std::ifstream in(stateFile);
    std::string line;
    while (std::getline(in, line) && !line.starts_with("fuses "))
        ;
    EXPECT_EQ(line.substr(0, 15), "fuses F2 FF FE ") << "low F2, ext FE on the chip";
    // The positional form cannot name the ext byte without a high byte the chip lacks.
    const TCliResult positional =
        Run({"--simulate", "--device", "ATmega163", "program-fuses=F2,FF,FE"});
    EXPECT_EQ(positional.Code, 1);
    EXPECT_EQ(positional.ErrLines().at(0),
              "zel-isp-cli: program-fuses=F2,FF,FE: ATmega163 has no high fuse byte");
    // Only the named bytes change; the frame keeps the others.
    const TCliResult high =
        Run({"--simulate", "--device", "ATmega2560", "read-fuses", "program-fuses=high:D8"});
    ASSERT_EQ(high.Code, 0) << high.Out << high.Err;
    EXPECT_TRUE(HasLineStarting(high.OutLines(), "Fuses: Programmed -  Fuses=01100010 "
                                                 "HighFuses=11011000 ExtFuses=11111111 - "))
        << high.Out;

    const std::string help = Run({"--help"}).Out;
    const auto group = [&](const std::string& name) {
        const auto at = help.find("\n  " + name + ":");
        return at == std::string::npos ? std::string()
                                       : help.substr(at, help.find(":\n", at + 1) - at);
    };
    EXPECT_NE(group("low, ext").find(" ATmega163"), std::string::npos) << help;
    EXPECT_NE(group("low, ext").find(" ATmega323"), std::string::npos) << help;
    EXPECT_NE(group("low, high, ext").find(" ATmega2560"), std::string::npos) << help;
    EXPECT_NE(group("low, high").find(" ATmega8 "), std::string::npos) << help;
}

TEST_F(CliTest, RefusesAStepTheDeviceCannotTake) {
    // AT90S1200 has no fuse bytes to read.
    const TCliResult r = Run({"--simulate", "--device", "AT90S1200", "read-fuses", "erase"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_EQ(r.ErrLines().at(0),
              "zel-isp-cli: read-fuses: the command is not available for AT90S1200 on AVR ZEL "
              "ISP (LPT)");
    EXPECT_FALSE(HasLineStarting(r.OutLines(), "Erase:"));
}

TEST_F(CliTest, RunsTheOtherDeviceAndFileCommands) {
    // Lock mode 3 is confirmed with --yes.
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "--yes", "reset",
                              "program-lockbits=FC", "read-lockbits", "run", "info", "load-flash",
                              ZEL_SOURCE_DIR "/examples/blink/blink.hex", "reload-flash"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    const auto out = r.OutLines();
    for (auto line :
         {"Reset: Resetting ISP", "Lockbits: Programming Complete - Lockbits=11111100 - ",
          "Lockbits: Read Complete- Lockbits=11111100 - ", "Run Mode: Operation Complete - ",
          "Status: Retrieving Status", "Programmer ID: ZELISP v3",
          "Target Device Signature: 1E9307 (OK)", "Status: Operation Complete - ",
          "Reloading: Flash Intel Hex File", "Flash: File Reloaded - "})
        EXPECT_TRUE(HasLineStarting(out, line)) << line << "\n" << r.Out;
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& l) {
                                return l.starts_with("ISP Initialized; Detected Device: ATmega8");
                            }),
              2);
}

// A current part, by its name and by avrdude's part name in any case: the simulated chip is
// built from its catalogue row, so the whole cycle runs on it.
TEST_F(CliTest, ProgramsACurrentPartByNameOrAvrdudeName) {
    for (std::string given : {"ATmega328P", "M328P", "m328p"}) {
        const TCliResult r =
            Run({"--simulate", "--device", given, "load-flash",
                 ZEL_SOURCE_DIR "/examples/blink/blink.hex", "erase", "program-flash",
                 "verify-flash", "read-flash", "read-fuses", "read-lockbits", "read-calibration"});
        ASSERT_EQ(r.Code, 0) << given << "\n" << r.Out << r.Err;
        EXPECT_EQ(r.Err, "");
        const auto out = r.OutLines();
        for (auto line :
             {"Attempting to switch to Device:ATmega328P Hardware:AVR ZEL ISP (LPT)",
              "ISP Initialized; Detected Device: ATmega328P with Signature: 1E950F - ",
              "Erase: Complete - ", "Flash: Programming Complete - ", "Flash: Verify Complete - ",
              "Flash: Read Complete - ",
              "Fuses: Read Complete - Fuses=01100010 HighFuses=11011001 ExtFuses=11111111 ",
              "Lockbits: Read Complete- Lockbits=11111111 - "})
            EXPECT_TRUE(HasLineStarting(out, line)) << given << ": " << line << "\n" << r.Out;
        // Its one calibration byte, as the chip holds it.
        char calibration[16];
        std::snprintf(calibration, sizeof calibration, "0x000=%02X",
                      sim::TSimBoard::ForDeviceName("ATmega328P")->Chip().CalibrationByte(0));
        EXPECT_TRUE(HasLineStarting(out, calibration)) << calibration << "\n" << r.Out;
        EXPECT_FALSE(HasLineStarting(out, "0x001=")) << r.Out;
    }
    // ATtiny4313 keeps two calibration bytes (4 and 8 MHz), both read.
    const TCliResult tiny = Run({"--simulate", "--device", "t4313", "read-calibration"});
    ASSERT_EQ(tiny.Code, 0) << tiny.Out << tiny.Err;
    const auto board = sim::TSimBoard::ForDeviceName("ATtiny4313");
    for (std::uint32_t i = 0; i < 2; ++i) {
        char line[16];
        std::snprintf(line, sizeof line, "0x%03X=%02X", i, board->Chip().CalibrationByte(i));
        EXPECT_TRUE(HasLineStarting(tiny.OutLines(), line)) << line << "\n" << tiny.Out;
    }
    // The simulator's chip word takes the avrdude name too: an ATmega328 is not the
    // selected ATmega328P, and the detected line says so (a warning, not a failure).
    const TCliResult other =
        Run({"--simulate=chip=m328", "--device", "ATmega328P", "info", "reset"});
    EXPECT_EQ(other.Code, 0) << other.Out << other.Err;
    const std::string wrong = "ISP Initialized; Wrong Device: Detected Device ATmega328 with "
                              "Signature 1E9514 is not the selected ATmega328P - ";
    EXPECT_TRUE(HasLineStarting(other.OutLines(), wrong)) << other.Out << other.Err;
}

TEST_F(CliTest, RefusesReloadBeforeALoad) {
    const TCliResult r = Run({"--offline", "--device", "ATmega8", "reload-eeprom"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.ErrLines().at(0), "zel-isp-cli: reload-eeprom: the command is not available for "
                                  "ATmega8 on AVR ZEL ISP (LPT) (no file was loaded into that "
                                  "buffer)");
}

TEST_F(CliTest, StartUpFailureEndsTheRunUnlessOffline) {
    const TCliResult r = Run({"--simulate=firmware=0300", "erase"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_EQ(r.OutLines().back(), "Firmware Update Required");
    EXPECT_FALSE(HasLineStarting(r.OutLines(), "Erase:"));

    const TCliResult missing = Run({"PROJECT=" + File("none.prj"), "--offline", "clear-flash"});
    EXPECT_EQ(missing.Code, 0) << missing.Out << missing.Err;
    // The "!" of the message starts its detail, which is empty.
    EXPECT_EQ(missing.OutLines().back(), "Project file specified in commandline not found");
}

TEST_F(CliTest, TakesTheWindowProgramsBatchHandOver) {
    const TCliResult r = Run({"--batch", "--offline", "--device", "ATmega8", "clear-flash"});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLineStarting(r.OutLines(), "Offline: ATmega8 selected"));
}

} // namespace
} // namespace zel::test
