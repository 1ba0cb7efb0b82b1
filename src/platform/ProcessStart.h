#pragma once
// Starting outside programs on Linux: posix_spawn with an argument vector, never a shell.

#include "base/ProcessLauncher.h"

namespace zel::platform {

class TPosixProcessLauncher final : public IProcessLauncher {
public:
    std::unique_ptr<IStartedProcess> Start(const std::vector<std::string>& argv) override;
};

} // namespace zel::platform
