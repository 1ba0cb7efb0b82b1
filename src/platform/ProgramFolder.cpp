#include "platform/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace zel::platform {

std::string ProgramFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

} // namespace zel::platform
