#pragma once
// A registry held in memory: the tests' registry, and the tree behind the registry file.
// The tree's top level holds the hives ("HKEY_CURRENT_USER", ...); IRegistry paths are
// relative to HKEY_CURRENT_USER. Values of other types than text (imported from an
// export) are kept as their export text, and lines of an export that are no value at all
// are kept verbatim in their key, so both survive a round trip.
//
// Sub-keys and values are found through an index of their case-folded names, so filling
// a key with n entries costs n look-ups, not n squared.

#include "settings/Registry.h"

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zel {

inline constexpr std::string_view CurrentUserHive = "HKEY_CURRENT_USER";

class TMemoryRegistry : public IRegistry {
public:
    enum class TItemKind {
        Text,  // a string value
        Typed, // a value of another type: Data is its export text after '=' (dword:..., hex(7):...)
        Line,  // an export line that is no value (a comment, junk): Data is the line
    };
    struct TValue {
        std::string Name; // empty: the key's default value
        std::string Data;
        TItemKind Kind = TItemKind::Text;
        bool IsValue() const { return Kind != TItemKind::Line; }
    };

    class TKey {
    public:
        TKey() = default;
        explicit TKey(std::string name) : Name(std::move(name)) {}
        // The index points into the lists; a copy would point into the original.
        TKey(const TKey&) = delete;
        TKey& operator=(const TKey&) = delete;
        TKey(TKey&&) = default;
        TKey& operator=(TKey&&) = default;

        std::string Name;
        // Lines that followed the key in an export but belonged to no readable key (the
        // lines under a header without its closing bracket); written after its items.
        std::vector<std::string> Trailer;

        const std::list<TKey>& SubKeys() const { return subKeys_; }
        // Values and kept lines in their order.
        const std::list<TValue>& Items() const { return items_; }
        bool Empty() const { return subKeys_.empty() && items_.empty() && Trailer.empty(); }

        const TKey* FindSubKey(std::string_view name) const;
        TKey* FindSubKey(std::string_view name);
        TKey& SubKey(std::string_view name); // found or appended
        void EraseSubKey(std::string_view name);

        const TValue* FindValue(std::string_view name) const;
        // Replaces a same-named value (which keeps the spelling of its name, as the registry
        // does) or appends it; a Line is always appended.
        void SetValue(TValue value);
        void EraseValue(std::string_view name);

    private:
        std::list<TKey> subKeys_;
        std::list<TValue> items_;
        std::unordered_map<std::string, std::list<TKey>::iterator> subKeyIndex_;
        std::unordered_map<std::string, std::list<TValue>::iterator> valueIndex_;
    };

    TMemoryRegistry() = default;
    TMemoryRegistry(TMemoryRegistry&&) = default;
    TMemoryRegistry& operator=(TMemoryRegistry&&) = default;

    bool KeyExists(std::string_view Path) const override;
    void CreateKey(std::string_view Path) override;
    std::vector<std::string> GetKeyNames(std::string_view Path) const override;
    std::vector<std::string> GetValueNames(std::string_view Path) const override;
    std::optional<std::string> ReadString(std::string_view Path,
                                          std::string_view Name) const override;
    void WriteString(std::string_view Path, std::string_view Name, std::string_view Value) override;
    void DeleteKey(std::string_view Path) override;
    void DeleteValue(std::string_view Path, std::string_view Name) override;
    void DeleteKeyIfEmpty(std::string_view Path) override;

    // Whole-tree access for the export format; paths here start with the hive.
    const TKey& Root() const { return root_; }
    TKey& CreateFullKey(std::string_view FullPath);
    void DeleteFullKey(std::string_view FullPath);
    void SetValue(std::string_view FullPath, TValue Value); // replaces a same-named value
    void DeleteValueAt(std::string_view FullPath, std::string_view Name);
    void Clear() { root_ = TKey{}; }

    // Lines of an export before its first key other than its header (comments, junk);
    // written after the header.
    std::vector<std::string> Preamble;

    // Splits a key path at backslashes, dropping empty parts.
    static std::vector<std::string_view> SplitPath(std::string_view Path);

private:
    const TKey* find(std::string_view FullPath) const;
    TKey* find(std::string_view FullPath);
    static std::string userPath(std::string_view Path);

    TKey root_;
};

} // namespace zel
