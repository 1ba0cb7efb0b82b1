// Ctrl+C as an operator presses it: during the start-up's connect the run ends with the
// cancel line and exit 1 before any later step; during a serial write the board is left
// ready, so the next run on the same board succeeds, and the cancel stays the last failure.
#include "cli/CliRun.h"

#include <algorithm>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zel::test {
namespace {

// zel-isp-sim started with `args`, serving its board on a pseudo-terminal until it is
// destroyed (its standard input closes).
class TSimServer {
public:
    explicit TSimServer(std::vector<std::string> args) {
        int in[2], out[2];
        if (::pipe(in) != 0)
            return;
        if (::pipe(out) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        for (int fd : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        args.insert(args.begin(), ZEL_ISP_SIM);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ZEL_ISP_SIM, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toStdin_ = in[1];
        fromStdout_ = out[0];
    }
    ~TSimServer() {
        if (toStdin_ >= 0)
            ::close(toStdin_); // ends the program
        if (fromStdout_ >= 0)
            ::close(fromStdout_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    TSimServer(const TSimServer&) = delete;
    TSimServer& operator=(const TSimServer&) = delete;

    // The pty path it prints on its first line; empty when it printed none.
    std::string PtyPath() {
        std::string line;
        char c;
        while (fromStdout_ >= 0) {
            pollfd p{fromStdout_, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(fromStdout_, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

private:
    pid_t pid_ = -1;
    int toStdin_ = -1;
    int fromStdout_ = -1;
};

bool HasLine(const std::vector<std::string>& lines, std::string_view start) {
    return std::any_of(lines.begin(), lines.end(),
                       [start](const std::string& l) { return l.starts_with(start); });
}

// Every byte of the ATmega8's 8 KiB Flash holds data, so the write sends all 128 pages.
THexList FullFlash() {
    THexList image;
    image.SetSize(8192);
    for (std::uint32_t a = 0; a < 8192; ++a)
        image.SetValue(a, static_cast<std::uint8_t>(a * 7 % 255));
    return image;
}

class CliCancelStartUp : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliCancelStartUp, InterruptDuringTheConnectEndsTheRunBeforeAnyStep) {
    const std::string flash = Write(Pattern(8192, 5), ftIntelHex32, "app.hex");
    // The line that opens the start-up comes before its connects, which take over a second
    // of real time here: the interrupt comes during the first (or, on a slow machine, before
    // it; the run must end the same way).
    const TCliResult r =
        RunInterrupted({"--simulate=realtime", "--hardware", GetParam(), "--device", "ATmega8",
                        "load-flash", flash, "erase", "program-flash"},
                       "Attempting to switch to Device:", 300);
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    ASSERT_FALSE(r.OutLines().empty());
    EXPECT_EQ(r.OutLines().back(), "Operation Cancelled by user") << r.Out;
    EXPECT_FALSE(HasLine(r.OutLines(), "ISP Initialized")) << r.Out;
    EXPECT_FALSE(HasLine(r.OutLines(), "Erase")) << r.Out;
    EXPECT_FALSE(HasLine(r.OutLines(), "File loaded")) << r.Out;
    EXPECT_NE(r.Err.find("steps skipped: load-flash"), std::string::npos) << r.Err;
}

INSTANTIATE_TEST_SUITE_P(Links, CliCancelStartUp,
                         ::testing::Values("AVR ZEL ISP (LPT)", "AVR ZEL ISP (COM)"),
                         [](const auto& info) {
                             return std::string(info.param).find("LPT") != std::string::npos
                                        ? "Lpt"
                                        : "Com";
                         });

// zel-isp-sim keeps its board between runs, as a board on the bench stays powered. The
// interrupt comes half a second into the write, which takes seconds of real time here.
TEST_F(CliTest, InterruptedSerialWriteLeavesTheBoardReadyForTheNextRun) {
    TSimServer sim({"--chip", "ATmega8", "realtime"});
    const std::string pty = sim.PtyPath();
    ASSERT_TRUE(pty.starts_with("/dev/")) << pty;
    const std::string flash = Write(FullFlash(), ftIntelHex32, "app.hex");
    const std::vector<std::string> link{"--hardware", "AVR ZEL ISP (COM)", "--port",
                                        pty,          "--device",          "ATmega8"};
    auto with = [&](std::vector<std::string> steps) {
        std::vector<std::string> args = link;
        args.insert(args.end(), steps.begin(), steps.end());
        return args;
    };

    const TCliResult cancelled =
        RunInterrupted(with({"load-flash", flash, "erase", "program-flash", "verify-flash"}),
                       "Flash: Programming", 500);
    EXPECT_EQ(cancelled.Code, 1) << cancelled.Out << cancelled.Err;
    ASSERT_FALSE(cancelled.OutLines().empty());
    EXPECT_EQ(cancelled.OutLines().back(), "Operation Cancelled by user") << cancelled.Out;
    EXPECT_FALSE(HasLine(cancelled.OutLines(), "Flash: Programming Complete")) << cancelled.Out;
    EXPECT_NE(cancelled.Err.find("steps skipped: verify-flash"), std::string::npos)
        << cancelled.Err;

    const TCliResult next =
        Run(with({"load-flash", flash, "erase", "program-flash", "verify-flash"}));
    EXPECT_EQ(next.Code, 0) << next.Out << next.Err;
    EXPECT_TRUE(HasLine(next.OutLines(), "Flash: Verify Complete")) << next.Out;
}

// The same through the simulator's state file, which keeps the board between runs as it
// keeps the chip.
TEST_F(CliTest, InterruptedSerialWriteOnAKeptBoardLeavesItBetweenCommands) {
    const std::string state = File("bench.state");
    const std::string flash = Write(FullFlash(), ftIntelHex32, "app.hex");
    const std::vector<std::string> steps{"--hardware",
                                         "AVR ZEL ISP (COM)",
                                         "--simulate=realtime,state=" + state,
                                         "--device",
                                         "ATmega8",
                                         "load-flash",
                                         flash,
                                         "erase",
                                         "program-flash",
                                         "verify-flash"};
    const TCliResult cancelled = RunInterrupted(steps, "Flash: Programming", 500);
    EXPECT_EQ(cancelled.Code, 1) << cancelled.Out << cancelled.Err;
    ASSERT_FALSE(cancelled.OutLines().empty());
    EXPECT_EQ(cancelled.OutLines().back(), "Operation Cancelled by user") << cancelled.Out;
    std::ifstream in(state);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept.find("\ncommand "), std::string::npos) << "the board was left inside a command";

    std::vector<std::string> virtualTime = steps;
    virtualTime[2] = "--simulate=state=" + state;
    const TCliResult next = Run(virtualTime);
    EXPECT_EQ(next.Code, 0) << next.Out << next.Err;
    EXPECT_TRUE(HasLine(next.OutLines(), "Flash: Verify Complete")) << next.Out;
}

} // namespace
} // namespace zel::test
