#pragma once
// The registry as the settings store sees it: keys under the current user's hive, named by
// paths such as "Software\quindo\QUORIX\GLOBAL", holding sub-keys and string values.
// Key and value names are matched without regard to letter case and keep the case they
// were created with, as the system's registry does.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class IRegistry {
public:
    virtual ~IRegistry() = default;

    virtual bool KeyExists(std::string_view Path) const = 0;
    // Creates the key and any missing parents (opening a key for writing creates it).
    virtual void CreateKey(std::string_view Path) = 0;
    // Direct sub-keys of the key, in their stored order; empty when the key is missing.
    virtual std::vector<std::string> GetKeyNames(std::string_view Path) const = 0;
    // Names of the string values of the key, in their stored order.
    virtual std::vector<std::string> GetValueNames(std::string_view Path) const = 0;
    // nullopt when the key or the value is missing or the value holds no text.
    virtual std::optional<std::string> ReadString(std::string_view Path,
                                                  std::string_view Name) const = 0;
    // Creates the key when missing.
    virtual void WriteString(std::string_view Path, std::string_view Name,
                             std::string_view Value) = 0;
    // Removes the key with all its sub-keys and values; a missing key is no error.
    virtual void DeleteKey(std::string_view Path) = 0;
    // Removes one value of any type; a missing one is no error.
    virtual void DeleteValue(std::string_view Path, std::string_view Name) = 0;
    // Removes the key when nothing is left in it: no value of any type, no sub-key.
    virtual void DeleteKeyIfEmpty(std::string_view Path) = 0;
    // Makes the changes so far durable (a file-backed registry writes its file here).
    virtual void Flush() {}
    // Why the stored keys could not be read ("Cannot read ...: reason"), empty when they
    // were. A registry that could not be read runs on what is written to it in memory and
    // never replaces what it could not read.
    virtual std::string ReadFailure() const { return {}; }
};

} // namespace zel
