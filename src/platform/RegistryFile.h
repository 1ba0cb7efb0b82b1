#pragma once
// The registry on Linux: the current user's keys kept in one file in the registry export
// format, by default $XDG_CONFIG_HOME/zel-isp/registry.reg (XDG_CONFIG_HOME defaults to
// ~/.config). The file is read when the object is made, read again before use when another
// program changed it and nothing here is waiting to be written, and written whole on Flush
// and on destruction when something changed.

#include "settings/MemoryRegistry.h"

#include <cstdint>
#include <string>

namespace zel::platform {

// $XDG_CONFIG_HOME/zel-isp/registry.reg, looked up at the time of the call.
std::string DefaultRegistryFileName();

class TRegistryFile final : public IRegistry {
public:
    explicit TRegistryFile(std::string FileName = DefaultRegistryFileName());
    ~TRegistryFile() override;
    TRegistryFile(const TRegistryFile&) = delete;
    TRegistryFile& operator=(const TRegistryFile&) = delete;

    bool KeyExists(std::string_view Path) const override;
    void CreateKey(std::string_view Path) override;
    std::vector<std::string> GetKeyNames(std::string_view Path) const override;
    std::vector<std::string> GetValueNames(std::string_view Path) const override;
    std::optional<std::string> ReadString(std::string_view Path,
                                          std::string_view Name) const override;
    void WriteString(std::string_view Path, std::string_view Name, std::string_view Value) override;
    void DeleteKey(std::string_view Path) override;
    // Writes the file (creating its folder) when something changed; throws
    // std::runtime_error naming the file when that fails.
    void Flush() override;

    // Merges an export file (for example one made on an old Windows installation) into
    // the tree; false when it cannot be read.
    bool Import(const std::string& ExportFileName);

private:
    struct TStamp {
        std::int64_t Time = 0;
        std::uintmax_t Size = 0;
        bool Exists = false;
        bool operator==(const TStamp&) const = default;
    };
    TStamp stamp() const;
    void read() const;
    // Picks up a newer file another program wrote, unless changes here are pending.
    void refresh() const;

    std::string fileName_;
    mutable TMemoryRegistry tree_;
    mutable TStamp readStamp_;
    bool dirty_ = false;
};

} // namespace zel::platform
