#pragma once
// Starting an outside program (the firmware updater) and waiting for it. Core only states
// what it wants; the platform starts the process. Programs are always started with an
// argument vector, never through a shell.

#include <memory>
#include <string>
#include <vector>

#include "base/isperrors.h"

namespace zel {

// A program that was started.
class IStartedProcess {
public:
    virtual ~IStartedProcess() = default;
    // Blocks until the program ends, without a time limit; its exit status (-1 when it
    // was ended by a signal).
    virtual int WaitForExit() = 0;
};

// The program could not be started; the message says why.
class EProcessStart : public Exception {
public:
    using Exception::Exception;
};

class IProcessLauncher {
public:
    virtual ~IProcessLauncher() = default;
    // Starts argv[0] with argv as its argument vector; the program shares this program's
    // terminal and environment. Raises EProcessStart when it cannot be started.
    virtual std::unique_ptr<IStartedProcess> Start(const std::vector<std::string>& argv) = 0;
};

} // namespace zel
