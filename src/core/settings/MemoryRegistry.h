#pragma once
// A registry held in memory: the tests' registry, and the tree behind the registry file.
// The tree's top level holds the hives ("HKEY_CURRENT_USER", ...); IRegistry paths are
// relative to HKEY_CURRENT_USER. Values of other types than text (imported from an
// export) are kept as their export text so they survive a round trip.

#include "settings/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace zel {

inline constexpr std::string_view CurrentUserHive = "HKEY_CURRENT_USER";

class TMemoryRegistry : public IRegistry {
public:
    struct TValue {
        std::string Name; // empty: the key's default value
        std::string Data; // the text, or for other types the export text after '='
        bool IsText = true;
    };
    struct TKey {
        std::string Name;
        std::vector<TValue> Values;
        std::vector<TKey> SubKeys;

        const TKey* FindSubKey(std::string_view name) const;
        TKey* FindSubKey(std::string_view name);
        const TValue* FindValue(std::string_view name) const;
    };

    bool KeyExists(std::string_view Path) const override;
    void CreateKey(std::string_view Path) override;
    std::vector<std::string> GetKeyNames(std::string_view Path) const override;
    std::vector<std::string> GetValueNames(std::string_view Path) const override;
    std::optional<std::string> ReadString(std::string_view Path,
                                          std::string_view Name) const override;
    void WriteString(std::string_view Path, std::string_view Name, std::string_view Value) override;
    void DeleteKey(std::string_view Path) override;

    // Whole-tree access for the export format; paths here start with the hive.
    const TKey& Root() const { return root_; }
    TKey& CreateFullKey(std::string_view FullPath);
    void DeleteFullKey(std::string_view FullPath);
    void SetValue(std::string_view FullPath, TValue Value); // replaces a same-named value
    void DeleteValue(std::string_view FullPath, std::string_view Name);
    void Clear() { root_ = TKey{}; }

    // Splits a key path at backslashes, dropping empty parts.
    static std::vector<std::string_view> SplitPath(std::string_view Path);

private:
    const TKey* find(std::string_view FullPath) const;
    static std::string userPath(std::string_view Path);

    TKey root_;
};

} // namespace zel
