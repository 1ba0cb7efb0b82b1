#pragma once
#include <string>

namespace zel::platform {

// The folder of the running executable (readme, help, .upd files, the updater).
std::string ProgramFolder();

} // namespace zel::platform
