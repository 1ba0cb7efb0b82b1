#pragma once
// The in-memory settings store. Every persistent setting passes through it; loading and
// saving move one whole store (project or environment) at a time.

#include "settings/SettingValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class IRegistry;

// Store tags.
inline constexpr std::uint8_t ProjectStore = 0;
inline constexpr std::uint8_t EnvironmentStore = 1;

// Registry paths under the current user's hive.
inline constexpr std::string_view BaseRegistryPath = "Software\\quindo\\QUORIX";
inline constexpr std::string_view EnvironmentRegistryPath = "Software\\quindo\\QUORIX\\GLOBAL";

struct TSetting {
    std::string Section;
    std::string Ident;
    std::uint8_t Store = ProjectStore;
    TSettingValue Value;
};

class TISPSettings {
public:
    // Registry-form loads and saves go to `registry`, or to the process-wide Registry()
    // at the time of the call when none is given.
    explicit TISPSettings(IRegistry* registry = nullptr) : registry_(registry) {}

    // First entry whose section and ident match without regard to case, in any store.
    TSettingValue GetSetting(std::string_view Section, std::string_view Ident,
                             const TSettingValue& Default) const;
    // The exactly matching entry (case counts) takes the value and keeps its own store tag;
    // otherwise a new entry with `Store` is appended.
    void PutSetting(std::string_view Section, std::string_view Ident, std::uint8_t Store,
                    const TSettingValue& Value);
    // Entries of `Store` whose section equals `Section` exactly.
    void DeleteSection(std::uint8_t Store, std::string_view Section);
    // Every entry whose section equals `Section` exactly gets the tag `Store`.
    void MoveSection(std::string_view Section, std::uint8_t Store);
    void ClearStore(std::uint8_t Store);

    // ClearStore, then every section and ident found at `Path` (an INI file, or a registry
    // key that is created when missing) is put as text into `Store`. A missing file loads
    // nothing; a damaged one loads what can be read.
    void LoadStore(std::string_view Path, bool UseIniFile, std::uint8_t Store);
    // Erases every section at `Path`, then writes the text of every entry of `Store`.
    // Files are written whole (temporary file, then rename); write failures throw
    // std::runtime_error with the file name.
    void SaveStore(std::string_view Path, bool UseIniFile, std::uint8_t Store);

    // All entries in the order they were first put.
    const std::vector<TSetting>& Entries() const { return entries_; }

private:
    IRegistry& registry() const;

    std::vector<TSetting> entries_;
    IRegistry* registry_;
};

} // namespace zel
