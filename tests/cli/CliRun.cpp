/*
 * Starts the command-line program as a child process with posix_spawn and turns what it did into
 * an exit code and two strings. Run lets the child write to files in the test's folder and reads
 * them once it has ended; RunInterrupted reads standard output through a pipe while the child is
 * alive, so that it can react to a line. Both give the child a configuration folder under folder_,
 * so settings carry over between the runs of one test but not between tests. The remaining
 * functions make, store, load and compare memory images and split text for the assertions.
 */
#include "cli/CliRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace zel::test {

namespace {

// A final newline adds no empty line, but blank lines inside count: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A file that cannot be opened reads as an empty string, with no error reported.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::vector<std::string> TCliResult::OutLines() const {
    return Lines(Out);
}

std::vector<std::string> TCliResult::ErrLines() const {
    return Lines(Err);
}

CliTest::CliTest() {
    std::random_device rd;
    // The process id and a random number together keep test processes that run side by side out of
    // each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("zel-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(folder_ / "config");
}

CliTest::~CliTest() {
    // With an error code, remove_all reports failure without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

TCliResult CliTest::Run(const std::vector<std::string>& args, const std::string& input,
                        bool closedOutput) {
    const std::string out = File("stdout.txt"), err = File("stderr.txt"), in = File("stdin.txt");
    // The unnamed stream is destroyed at the end of this statement, so the input is flushed and
    // closed before the child opens the file.
    if (!input.empty())
        std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : in.c_str(),
                                     O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (closedOutput) {
        if (::pipe(pipeFds) != 0) {
            // ADD_FAILURE, not FAIL: the fatal macros return without a value and do not compile in
            // a function that returns a result.
            ADD_FAILURE() << "no pipe";
            return {};
        }
        ::close(pipeFds[0]); // nobody reads: the first write meets a broken pipe
        // The child performs these actions in the order they were added: the pipe's write end
        // becomes descriptor 1 first, then its old number is closed.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> env;
    // An inherited XDG_CONFIG_HOME is dropped first, so the child sees one entry only and cannot
    // pick up the user's own settings.
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    // Pointers are taken only once env is complete: a later push_back could move the strings and
    // leave them dangling. argv below follows the same order.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argv{ZEL_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    TCliResult result;
    pid_t pid = 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec. Resetting SIGPIPE in the child makes its
    // behaviour independent of how the test runner was started.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawn(&pid, ZEL_CLI, &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    // posix_spawn returns the error number itself. Code then stays at -1, which no normal exit
    // gives.
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << ZEL_CLI;
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit with 1 gives 1; death by SIGPIPE (13) gives 141.
    result.Code = WIFEXITED(status)     ? WEXITSTATUS(status)
                  : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                        : -1;
    // With closedOutput this run wrote no stdout.txt, and the file may still hold the text of an
    // earlier run in the same test.
    result.Out = closedOutput ? std::string() : ReadAll(out);
    result.Err = ReadAll(err);
    return result;
}

namespace {

// argv and envp for posix_spawn: the program's path first, XDG_CONFIG_HOME set to `config`.
struct TSpawnLists {
    std::vector<std::string> Argv, Env;
    // These point into the strings of Argv and Env, so the object must outlive the spawn call, and
    // a copy of it would still point into the original.
    std::vector<char*> ArgPointers, EnvPointers;
    TSpawnLists(const char* program, const std::vector<std::string>& args,
                const std::string& config) {
        Argv.push_back(program);
        Argv.insert(Argv.end(), args.begin(), args.end());
        // With an empty config the environment is passed on unchanged, including any
        // XDG_CONFIG_HOME.
        for (char** e = environ; *e; ++e)
            if (config.empty() || !std::string_view(*e).starts_with("XDG_CONFIG_HOME="))
                Env.emplace_back(*e);
        if (!config.empty())
            Env.push_back("XDG_CONFIG_HOME=" + config);
        for (auto& a : Argv)
            ArgPointers.push_back(a.data());
        ArgPointers.push_back(nullptr);
        for (auto& e : Env)
            EnvPointers.push_back(e.data());
        EnvPointers.push_back(nullptr);
    }
};

// The exit code, or 128 + the signal that ended the program.
int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status)     ? WEXITSTATUS(status)
           : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                 : -1;
}

} // namespace

TCliResult CliTest::RunInterrupted(const std::vector<std::string>& args, const std::string& line,
                                   int delayMs) {
    const std::string err = File("stderr.txt");
    int out[2] = {-1, -1};
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    TSpawnLists lists(ZEL_CLI, args, (folder_ / "config").string());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, ZEL_CLI, &actions, nullptr, lists.ArgPointers.data(),
                               lists.EnvPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    TCliResult result;
    if (rc != 0) {
        ::close(out[0]);
        ADD_FAILURE() << "cannot start " << ZEL_CLI;
        return result;
    }
    bool sent = false;
    std::size_t lineStart = 0;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        // A run that prints nothing for a minute has hung: it is ended, and the test fails.
        if (::poll(&p, 1, 60'000) <= 0) {
            ADD_FAILURE() << "no output for a minute";
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // Zero means that every write end is closed, normally because the child ended. The parent
        // closed its own copy after the spawn; otherwise this end would never come.
        if (n <= 0)
            break;
        result.Out.append(buffer, std::size_t(n));
        // Only complete lines are tested. If "Flash: Pro" and "gramming\n" come in two reads,
        // lineStart stays 0 until the newline is found at 18, and then characters 0 to 17 are
        // compared.
        for (std::size_t end;
             !sent && (end = result.Out.find('\n', lineStart)) != std::string::npos;
             lineStart = end + 1) {
            if (std::string_view(result.Out).substr(lineStart, end - lineStart).starts_with(line)) {
                // The child is not reaped before ExitCode, so pid still belongs to it even if it
                // ends during the delay.
                if (delayMs > 0)
                    ::usleep(useconds_t(delayMs) * 1000);
                ::kill(pid, SIGINT);
                // The signal goes out once; reading continues so that Out also holds what the
                // program prints after it.
                sent = true;
            }
        }
    }
    ::close(out[0]);
    result.Code = ExitCode(pid);
    result.Err = ReadAll(err);
    if (!sent)
        ADD_FAILURE() << "no line starting with \"" << line << "\" came";
    return result;
}

// The same size and seed give the same image, as the standard fixes the sequence of mt19937. For
// 8192 bytes the ranges are 0 to 300, 3075 to 5119 and 7680 to 8191. Up to 301 bytes the first
// range covers everything and leaves no gap.
THexList CliTest::Pattern(std::uint32_t size, std::uint32_t seed) {
    THexList image;
    image.SetSize(size);
    std::mt19937 random(seed);
    // Three ranges: from 0, one across the middle (and across 64 KiB boundaries on large
    // parts), one ending at the last byte; odd starts and lengths, erased bytes inside.
    const std::uint32_t ranges[3][2] = {{0, std::min<std::uint32_t>(size, 301)},
                                        {size / 2 - size / 8 + 3, size / 2 + size / 8},
                                        {size - size / 16, size}};
    for (const auto& range : ranges)
        for (std::uint32_t a = range[0]; a < range[1]; ++a)
            image.SetValue(a, static_cast<std::uint8_t>(random() % 7 == 0 ? 0xFF : random()));
    return image;
}

std::string CliTest::Write(const THexList& image, FileTypeCode code, const std::string& name) {
    const std::string path = File(name);
    // The save functions work on a copy, so the caller's image stays as it was for a later
    // comparison.
    THexList copy = image;
    const int rc = code == ftBinary ? TFileLoader::SaveBinaryFile(PlainFileStore(), path, copy)
                                    : TFileLoader::SaveFile(PlainFileStore(), path, copy, code);
    // A failed save marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_EQ(rc, SaveOK) << "writing " << path;
    return path;
}

THexList CliTest::Load(const std::string& path, std::uint32_t size, bool binary) {
    THexList image;
    // The size is set before loading, so the image can be compared with one of the same size
    // through SameBytes.
    image.SetSize(size);
    const int rc =
        binary ? TFileLoader::LoadBinaryFile(path, image) : TFileLoader::LoadFile(path, image);
    EXPECT_EQ(rc, LoadOK) << "loading " << path;
    return image;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One field more than there are commas: "a,,b" gives "a", "", "b", and an empty line gives one
// empty field.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

::testing::AssertionResult SameBytes(const THexList& expected, const THexList& actual) {
    // Checked first, so that the loop below reads addresses that exist in both images.
    if (expected.Size() != actual.Size())
        return ::testing::AssertionFailure()
               << "sizes " << expected.Size() << " and " << actual.Size();
    for (std::uint32_t a = 0; a < expected.Size(); ++a)
        if (expected.GetValue(a) != actual.GetValue(a)) {
            char text[96];
            std::snprintf(text, sizeof text, "first difference at %06X: %02X expected, %02X found",
                          a, expected.GetValue(a), actual.GetValue(a));
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

} // namespace zel::test
