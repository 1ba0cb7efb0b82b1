// The command line as avrdude's users expect it: a chip of another device refused before
// anything is written unless --force, a port given by its device path, 0x in front of hex
// values, the hints of a failure on the terminal, a failure line once when standard output
// and error are one file, and output that cannot be written reported.
#include "cli/CliRun.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zel::test {
namespace {

bool HasLine(const std::vector<std::string>& lines, std::string_view start) {
    return std::any_of(lines.begin(), lines.end(),
                       [start](const std::string& l) { return l.starts_with(start); });
}

struct TWriteCase {
    std::vector<std::string> Steps;
    const char* Started; // the operation's first line
};

void PrintTo(const TWriteCase& c, std::ostream* os) {
    *os << c.Steps.back();
}

class CliWrongDevice : public CliTest, public ::testing::WithParamInterface<TWriteCase> {};

TEST_P(CliWrongDevice, WritingStepsRefuseAnotherDevicesChipUnlessForced) {
    const std::string flash = Write(Pattern(512, 3), ftIntelHex32, "app.hex");
    std::vector<std::string> args{"--simulate=chip=ATmega16",
                                  "--device",
                                  "ATmega8",
                                  "load-flash",
                                  flash,
                                  "load-eeprom",
                                  flash};
    args.insert(args.end(), GetParam().Steps.begin(), GetParam().Steps.end());
    args.push_back("read-fuses");

    const TCliResult refused = Run(args);
    EXPECT_EQ(refused.Code, 1) << refused.Out << refused.Err;
    const std::string line = "Wrong Device: Detected Device ATmega16 with Signature 1E9403 is "
                             "not the selected ATmega8 (--force writes anyway)";
    EXPECT_TRUE(HasLine(refused.ErrLines(), line)) << refused.Err;
    EXPECT_TRUE(HasLine(refused.OutLines(), GetParam().Started)) << refused.Out;
    // Nothing after the refused step ran.
    EXPECT_FALSE(HasLine(refused.OutLines(), "Fuses: Read Complete")) << refused.Out;
    EXPECT_NE(refused.Err.find("steps skipped: read-fuses"), std::string::npos) << refused.Err;

    args.insert(args.begin(), "--force");
    const TCliResult forced = Run(args);
    EXPECT_FALSE(HasLine(forced.OutLines(), "Wrong Device")) << forced.Out;
    EXPECT_TRUE(HasLine(forced.OutLines(), "Fuses: Read Complete")) << forced.Out << forced.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CliWrongDevice,
    ::testing::Values(TWriteCase{{"erase"}, "Erase: Erasing Device"},
                      TWriteCase{{"program-flash"}, "Flash: Programming"},
                      TWriteCase{{"program-eeprom"}, "EEPROM: Programming"},
                      TWriteCase{{"program-fuses=E1,D9"}, "Programming: Fuses"},
                      TWriteCase{{"program-lockbits=FF"}, "Programming: Lockbits"}));

TEST_F(CliTest, ReadingStepsAndTheRightChipNeedNoForce) {
    // Reading another device's chip is how a user finds out what is there.
    const TCliResult other =
        Run({"--simulate=chip=ATmega16", "--device", "ATmega8", "read-fuses", "read-flash"});
    EXPECT_EQ(other.Code, 0) << other.Out << other.Err;
    // The selected device's own chip is written without a word.
    const TCliResult same = Run({"--simulate", "--device", "ATmega16", "erase"});
    EXPECT_EQ(same.Code, 0) << same.Out << same.Err;
    EXPECT_EQ(same.Err, "");
}

// zel-isp-sim serving a pseudo-terminal, as a user starts it beside the program.
class TSimProgram {
public:
    explicit TSimProgram(const char* chip) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = ZEL_ISP_SIM, option = "--chip", name = chip;
        char* argv[] = {program.data(), option.data(), name.data(), nullptr};
        if (posix_spawn(&pid_, ZEL_ISP_SIM, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toStdin_ = in[1];
        fromStdout_ = out[0];
    }
    ~TSimProgram() {
        ::close(toStdin_); // ends the program
        ::close(fromStdout_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    // The pty path it prints on its first line.
    std::string PtyPath() {
        std::string line;
        char c;
        while (true) {
            pollfd p{fromStdout_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(fromStdout_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

private:
    pid_t pid_ = -1;
    int toStdin_ = -1;
    int fromStdout_ = -1;
};

// The real serial code on zel-isp-sim's pseudo-terminal, given by its path for this run.
TEST_F(CliTest, PortGivenByPathRunsAFullCycleAndIsNotStored) {
    TSimProgram sim("ATmega8");
    const std::string pty = sim.PtyPath();
    ASSERT_TRUE(pty.starts_with("/dev/")) << pty;
    const THexList flash = Pattern(8192, 21);
    const std::string in = Write(flash, ftIntelHex32, "in.hex"), back = File("back.hex");
    const TCliResult r = Run({"--hardware", "AVR ZEL ISP (COM)", "--port", pty, "--device", "m8",
                              "load-flash", in, "erase", "program-flash", "verify-flash",
                              "clear-flash", "read-flash", "save-flash", back});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r.OutLines(), "Flash: Verify Complete - ")) << r.Out;
    EXPECT_TRUE(SameBytes(flash, Load(back, 8192, false)));
    std::ifstream stored(ConfigFile());
    const std::string settings{std::istreambuf_iterator<char>(stored),
                               std::istreambuf_iterator<char>()};
    EXPECT_EQ(settings.find(pty), std::string::npos) << settings;
}

TEST_F(CliTest, ParallelHardwareTakesOnlyAParportPath) {
    const TCliResult r = Run({"--offline", "--port", "/dev/ttyS0", "read-fuses"});
    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find("--port /dev/ttyS0: AVR ZEL ISP (LPT) takes a parallel port device"),
              std::string::npos)
        << r.Err;
}

// The hints the window shows under the failure line follow it on standard error: a port
// that is not there, a file that is no serial device, a port another program holds.
TEST_F(CliTest, PortFailuresPrintTheirHintAfterTheFailureLine) {
    const std::string plain = File("not-a-tty");
    std::ofstream(plain) << "x";
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string held = ::ptsname(master);
    const int holder = ::open(held.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0) << held;
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const struct {
        std::string Path;
        std::string Hint;
    } cases[] = {
        {"/dev/zel-no-such-port", "HINT: No such device: /dev/zel-no-such-port"},
        {plain, "HINT: " + plain + " is not a serial device"},
        {held, "HINT: " + held + " is in use by another program"},
    };
    for (const auto& c : cases) {
        const TCliResult r = Run({"--hardware", "AVR ZEL ISP (COM)", "--port", c.Path, "erase"});
        EXPECT_EQ(r.Code, 1) << c.Path;
        const auto err = r.ErrLines();
        const auto failure = std::find_if(err.begin(), err.end(), [](const std::string& l) {
            return l.find("(Unable to open com port COM") != std::string::npos;
        });
        ASSERT_NE(failure, err.end()) << r.Err;
        ASSERT_NE(failure + 1, err.end()) << r.Err;
        EXPECT_TRUE(failure[1].starts_with(c.Hint)) << c.Path << "\n" << r.Err;
    }
    ::close(holder);
    ::close(master);
}

TEST_F(CliTest, HexValuesTakeTheirZeroXPrefix) {
    const TCliResult r =
        Run({"--simulate", "--device", "ATmega8", "--yes", "program-fuses=0xE4,0Xd9",
             "program-lockbits=0xFC", "read-fuses", "read-lockbits"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r.OutLines(), "Fuses: Read Complete - Fuses=11100100 HighFuses=11011001"))
        << r.Out;
    EXPECT_TRUE(HasLine(r.OutLines(), "Lockbits: Read Complete- Lockbits=11111100")) << r.Out;
    // 0x belongs to a hex byte only, never to the 8-bit form.
    const TCliResult bits = Run({"--offline", "program-fuses=0x11100001"});
    EXPECT_EQ(bits.Code, 2);
    EXPECT_NE(bits.Err.find("'0x11100001' in program-fuses=0x11100001 is no hex byte"),
              std::string::npos)
        << bits.Err;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// save-flash - and save-eeprom -: the file's bytes and nothing else on standard output,
// exactly what a save to a file writes; the status lines on standard error.
TEST_F(CliTest, SavesToStandardOutputCarryOnlyTheData) {
    const THexList image = Pattern(8192, 7);
    const std::string hex = Write(image, ftIntelIntellex, "in.hex");
    const std::string eeprom = Write(Pattern(512, 3), ftIntelIntellex, "in.eep");
    const struct {
        std::string Step, Target;
    } cases[] = {
        {"save-flash", "-"},
        {"save-eeprom", "-:motorola"},
        {"save-flash", "-:binary"},
    };
    for (const auto& c : cases) {
        const std::string expected = File("expected");
        const TCliResult ref = Run({"--offline", "--device", "ATmega8", "load-flash", hex,
                                    "load-eeprom", eeprom, c.Step, expected + c.Target.substr(1)});
        ASSERT_EQ(ref.Code, 0) << ref.Err;
        const TCliResult r = Run({"--offline", "--device", "ATmega8", "load-flash", hex,
                                  "load-eeprom", eeprom, c.Step, c.Target});
        ASSERT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(r.Out, ReadText(expected)) << c.Target;
        EXPECT_NE(r.Err.find("Saved ("), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(File("-"))) << c.Target;
    }
    // A reader that went away: the save fails with the system's reason, no success line.
    const TCliResult closed =
        Run({"--offline", "--device", "ATmega8", "load-flash", hex, "save-flash", "-"}, {}, true);
    EXPECT_EQ(closed.Code, 1) << closed.Err;
    EXPECT_EQ(closed.Err.find("File Saved"), std::string::npos) << closed.Err;
}

// read-fuses' bits get a line in hex after them; save-fuses writes the bytes one a line.
TEST_F(CliTest, FusesPrintedInHexAndSavedOnePerLine) {
    const struct {
        const char* Device;
        const char* Values;
        const char* Line;
        const char* File;
    } cases[] = {
        {"m8", "program-fuses=0xE4,D9", "Low=E4 High=D9", "0xE4\n0xD9\n"},
        {"m328p", "program-fuses=E2,0xD9,0xFD", "Low=E2 High=D9 Ext=FD", "0xE2\n0xD9\n0xFD\n"},
    };
    for (const auto& c : cases) {
        const std::string saved = File("fuses.txt");
        const TCliResult r = Run({"--simulate", "--device", c.Device, c.Values, "read-fuses",
                                  "save-fuses", saved, "save-fuses", "-"});
        ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
        // With data on standard output the status lines go to standard error.
        const auto status = r.ErrLines();
        const auto read = std::find_if(status.begin(), status.end(), [](const std::string& l) {
            return l.starts_with("Fuses: Read Complete - ");
        });
        ASSERT_NE(read, status.end()) << r.Err;
        ASSERT_NE(read + 1, status.end()) << r.Err;
        EXPECT_EQ(read[1], c.Line) << r.Err;
        EXPECT_EQ(ReadText(saved), c.File) << c.Device;
        EXPECT_EQ(r.Out, c.File);
    }
    const TCliResult unwritable =
        Run({"--simulate", "read-fuses", "save-fuses", File("no/such/folder/f.txt")});
    EXPECT_EQ(unwritable.Code, 1);
    EXPECT_NE(unwritable.Err.find("No such file or directory"), std::string::npos)
        << unwritable.Err;
}

// Runs the program with standard output and error as given (the same file for both, or
// /dev/full) and its settings in `config`; returns the exit code.
int RunTo(const std::vector<std::string>& args, const std::string& out, const std::string& err,
          bool shared, const std::string& config) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (shared)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    std::vector<std::string> words{ZEL_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + config};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, ZEL_CLI, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(CliTest, FailureLineOnceWhenOutputAndErrorAreOneFile) {
    const std::string both = File("both.txt");
    EXPECT_EQ(RunTo({"--simulate", "--device", "ATmega8", "program-flash"}, both, "", true,
                    File("config")),
              1);
    const std::string text = ReadText(both);
    const auto first = text.find("Flash Buffer is Empty\n");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("Flash Buffer is Empty\n", first + 1), std::string::npos) << text;
    // The hint still follows the line.
    EXPECT_NE(text.find("Flash Buffer is Empty\nHINT: The flash buffer"), std::string::npos)
        << text;
}

TEST_F(CliTest, NoArgumentsIsAUsageErrorAndUnwritableOutputFails) {
    const TCliResult none = Run({});
    EXPECT_EQ(none.Code, 2);
    EXPECT_EQ(none.Out, "");
    EXPECT_TRUE(none.Err.starts_with("Usage: zel-isp-cli ")) << none.Err;
    EXPECT_LT(none.Err.size(), 400u) << "a short usage, not the whole help";

    for (const char* option : {"--help", "--version", "--list-devices"}) {
        const std::string err = File("err.txt");
        EXPECT_EQ(RunTo({option}, "/dev/full", err, false, File("config")), 1) << option;
        EXPECT_EQ(ReadText(err), "zel-isp-cli: standard output: No space left on device\n")
            << option;
    }
}

} // namespace
} // namespace zel::test
