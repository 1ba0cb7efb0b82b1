#include "platform/ProcessStart.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace zel::platform {

namespace {

class TPosixProcess final : public IStartedProcess {
public:
    explicit TPosixProcess(pid_t pid) : pid_(pid) {}
    ~TPosixProcess() override {
        // A process that was never waited for is still reaped, so no zombie stays behind.
        if (pid_ > 0)
            WaitForExit();
    }
    TPosixProcess(const TPosixProcess&) = delete;
    TPosixProcess& operator=(const TPosixProcess&) = delete;

    int WaitForExit() override {
        if (pid_ <= 0)
            return status_;
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid_, &status, 0);
        } while (done == -1 && errno == EINTR);
        pid_ = 0;
        if (done == -1)
            status_ = -1;
        else if (WIFEXITED(status))
            status_ = WEXITSTATUS(status);
        else
            status_ = -1;
        return status_;
    }

private:
    pid_t pid_;
    int status_ = -1;
};

} // namespace

std::unique_ptr<IStartedProcess>
TPosixProcessLauncher::Start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty())
        throw EProcessStart("no program named");
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The path is used as given: no search of PATH, no shell.
    const int error =
        ::posix_spawn(&pid, argv.front().c_str(), nullptr, nullptr, args.data(), environ);
    if (error != 0)
        throw EProcessStart(argv.front() + ": " + std::strerror(error));
    return std::make_unique<TPosixProcess>(pid);
}

} // namespace zel::platform
