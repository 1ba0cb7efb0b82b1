#pragma once
// The whole-file writer's system side on Linux: exclusive create with the target's mode,
// fsync of the file and of its folder, and the process id as the tag of temporary files.

#include "base/WholeFile.h"

namespace zel::platform {

class TPosixFileStore final : public TFileStore {
public:
    std::error_code WriteNew(const std::filesystem::path& path, std::string_view content,
                             std::filesystem::perms mode) override;
    void SyncFolder(const std::filesystem::path& folder) override;
    std::string ProcessTag() override;
    bool TagAlive(std::string_view tag) override;
};

} // namespace zel::platform
