#pragma once
// The in-memory settings store. Every persistent setting passes through it; loading and
// saving move one whole store (project or environment) at a time.

#include "base/WholeFile.h"
#include "settings/IniFile.h"
#include "settings/SettingValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
    // Registry-form loads and saves go to `registry` (the session's); a store made without
    // one keeps them in an in-memory registry of its own. INI-form saves are written through
    // `files` (the session's store; null: the standard library's).
    explicit TISPSettings(IRegistry* registry = nullptr, TFileStore* files = nullptr)
        : registry_(registry), files_(files ? files : &PlainFileStore()) {}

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
    // Makes `Path` hold the text of every entry of `Store` and nothing else of the store's
    // sections. An INI file is rewritten whole (temporary file, then rename), its sections
    // erased first; write failures throw std::runtime_error with the file name. A registry
    // key is changed only where this store changed since it was loaded from there (or,
    // without a load, where it differs from what the key holds): values put or changed are
    // written, values gone are deleted, sections gone are removed once nothing else is left
    // in them. So a save never undoes what another program stored meanwhile, and values of
    // other types survive.
    void SaveStore(std::string_view Path, bool UseIniFile, std::uint8_t Store);

    // All entries in the order they were first put.
    const std::vector<TSetting>& Entries() const { return entries_; }

    // Why the registry's stored settings could not be read; empty when they were.
    std::string RegistryReadFailure() const;

private:
    // A store's text values as they stand in a registry key, by section and ident.
    struct TStoredValue {
        std::string Section, Ident, Value;
    };
    struct TRegistryCopy {
        std::string Path;
        std::vector<TStoredValue> Values;
        std::unordered_map<std::string, std::size_t> Index; // by case-folded section and ident
        std::vector<std::string> Sections;
        std::unordered_set<std::string> SectionIndex; // case-folded
        void Add(std::string_view section, std::string_view ident, std::string value);
        void AddSection(std::string_view section);
    };

    IRegistry& registry() const;
    TRegistryCopy readRegistry(std::string_view Path) const;
    void reindex();

    std::vector<TSetting> entries_;
    // Entry positions by exact and by case-folded section and ident (the first one there).
    std::unordered_map<std::string, std::size_t> exact_, folded_;
    // What each store held in the registry when it was last loaded or saved there.
    std::map<std::uint8_t, TRegistryCopy> loaded_;
    // The later lines of idents the INI file a store was loaded from held twice.
    std::map<std::uint8_t, std::vector<TIniFile::TRepeatedIdent>> iniRepeats_;
    IRegistry* registry_;
    TFileStore* files_;
    mutable std::shared_ptr<IRegistry> own_; // made on first use when registry_ is null
};

} // namespace zel
