// zel-isp-sim as a user starts it: a pty path on the first line, 'S' answered on it.
#include "SimTestLinks.h"

#include "common/TempFolder.h"
#include "programmer/ProgrammerIds.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace zel::sim::test {

namespace {

struct TSimProgram {
    pid_t pid = -1;
    int toStdin = -1;
    int fromStdout = -1;

    explicit TSimProgram(std::vector<std::string> args) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        args.insert(args.begin(), ZEL_ISP_SIM_PROGRAM);
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, ZEL_ISP_SIM_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toStdin = in[1];
        fromStdout = out[0];
    }
    ~TSimProgram() {
        if (toStdin >= 0)
            ::close(toStdin);
        if (fromStdout >= 0)
            ::close(fromStdout);
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }
    std::string FirstLine() {
        std::string line;
        char c;
        while (true) {
            pollfd p{fromStdout, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0 || ::read(fromStdout, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }
    // Closes standard input and returns the exit status.
    int Finish() {
        ::close(toStdin);
        toStdin = -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }
};

Bytes Ask(int fd, const Bytes& question, std::size_t count) {
    EXPECT_EQ(::write(fd, question.data(), question.size()), ssize_t(question.size()));
    Bytes answer;
    while (answer.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        std::uint8_t buffer[64];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - answer.size()));
        if (n <= 0)
            break;
        answer.insert(answer.end(), buffer, buffer + n);
    }
    return answer;
}

int OpenRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B115200);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

} // namespace

TEST(SimProgram, ServesThePtyItPrintsUntilStdinCloses) {
    TSimProgram program({"--chip", "ATmega8"});
    ASSERT_GT(program.pid, 0);
    const std::string path = program.FirstLine();
    ASSERT_TRUE(path.starts_with("/dev/")) << path;
    const int fd = OpenRaw(path);
    ASSERT_GE(fd, 0);
    Bytes id = Text(std::string(EditionIdentification));
    id.push_back(0x0D);
    EXPECT_EQ(Ask(fd, {'S'}, 10), id);
    EXPECT_EQ(Ask(fd, {'P'}, 1), Bytes{0x0D});
    EXPECT_EQ(Ask(fd, {'s'}, 4), (Bytes{0x1E, 0x93, 0x07, 0x0D}));
    ::close(fd);
    const int status = program.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SimProgram, TakesFaultsAndRefusesUnknownOnes) {
    TSimProgram program({"--chip", "ATmega16", "firmware=0365,no-target"});
    const int fd = OpenRaw(program.FirstLine());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, {'V'}, 3), (Bytes{0x03, 0x65, 0x0D}));
    EXPECT_EQ(Ask(fd, {'P'}, 2), (Bytes{'?', 'C'}));
    ::close(fd);
    program.Finish();

    TSimProgram bad({"--chip", "ATmega8", "no-such-fault"});
    EXPECT_EQ(bad.FirstLine(), "");
    const int status = bad.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

// A chip programmed before the program was killed is still programmed in the next one.
TEST(SimProgram, KeepsTheChipInItsStateFileThroughAKill) {
    zel::test::TTempFolder folder;
    const std::string state = folder.File("bench.state");
    {
        TSimProgram program({"--chip", "ATmega8", "--state", state});
        const int fd = OpenRaw(program.FirstLine());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(Ask(fd, {'P'}, 1), Bytes{0x0D});
        ASSERT_EQ(Ask(fd, {'G', 0, 1, 0, 0x10, 2, 0x5A, 0xA5}, 1), Bytes{0x0D});
        ::close(fd);
        ::kill(program.pid, SIGKILL);
    }
    TSimProgram next({"--chip", "ATmega8", "state=" + state});
    const int fd = OpenRaw(next.FirstLine());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Ask(fd, {'P'}, 1), Bytes{0x0D});
    ASSERT_EQ(Ask(fd, {'A', 0, 0}, 1), Bytes{0x0D});
    const Bytes eeprom = Ask(fd, {'g'}, 65);
    ASSERT_EQ(eeprom.size(), 65u);
    EXPECT_EQ(eeprom[0x10], 0x5A);
    EXPECT_EQ(eeprom[0x11], 0xA5);
    EXPECT_EQ(eeprom[0x12], 0xFF);
    ::close(fd);
    const int status = next.Finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace zel::sim::test
