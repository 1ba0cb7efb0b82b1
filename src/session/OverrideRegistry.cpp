#include "session/OverrideRegistry.h"

#include "base/TextCase.h"

#include <algorithm>

namespace zel::session {

namespace {

// `path` lies at or below `key`: the rest after key, without its separator ("" for key itself).
bool Under(std::string_view path, std::string_view key, std::string_view& rest) {
    if (path.size() < key.size() || !SameText(path.substr(0, key.size()), key))
        return false;
    if (path.size() == key.size()) {
        rest = {};
        return true;
    }
    if (path[key.size()] != '\\')
        return false;
    rest = path.substr(key.size() + 1);
    return true;
}

void AddName(std::vector<std::string>& names, std::string_view name) {
    if (std::none_of(names.begin(), names.end(),
                     [name](const std::string& n) { return SameText(n, name); }))
        names.emplace_back(name);
}

} // namespace

void TOverrideRegistry::Override(std::string path, std::string name, std::string value) {
    std::erase_if(overrides_, [&](const TOverride& o) {
        return SameText(o.Path, path) && SameText(o.Name, name);
    });
    overrides_.push_back({std::move(path), std::move(name), std::move(value)});
}

bool TOverrideRegistry::KeyExists(std::string_view Path) const {
    std::string_view rest;
    return base_.KeyExists(Path) ||
           std::any_of(overrides_.begin(), overrides_.end(),
                       [&](const TOverride& o) { return Under(o.Path, Path, rest); });
}

std::vector<std::string> TOverrideRegistry::GetKeyNames(std::string_view Path) const {
    std::vector<std::string> names = base_.GetKeyNames(Path);
    for (const TOverride& o : overrides_) {
        std::string_view rest;
        if (Under(o.Path, Path, rest) && !rest.empty())
            AddName(names, rest.substr(0, rest.find('\\')));
    }
    return names;
}

std::vector<std::string> TOverrideRegistry::GetValueNames(std::string_view Path) const {
    std::vector<std::string> names = base_.GetValueNames(Path);
    for (const TOverride& o : overrides_)
        if (SameText(o.Path, Path))
            AddName(names, o.Name);
    return names;
}

std::optional<std::string> TOverrideRegistry::ReadString(std::string_view Path,
                                                         std::string_view Name) const {
    for (const TOverride& o : overrides_)
        if (SameText(o.Path, Path) && SameText(o.Name, Name))
            return o.Value;
    return base_.ReadString(Path, Name);
}

void TOverrideRegistry::WriteString(std::string_view Path, std::string_view Name,
                                    std::string_view Value) {
    std::erase_if(overrides_, [&](const TOverride& o) {
        return SameText(o.Path, Path) && SameText(o.Name, Name);
    });
    base_.WriteString(Path, Name, Value);
}

void TOverrideRegistry::DeleteKey(std::string_view Path) {
    std::erase_if(overrides_, [&](const TOverride& o) {
        std::string_view rest;
        return Under(o.Path, Path, rest);
    });
    base_.DeleteKey(Path);
}

void TOverrideRegistry::DeleteValue(std::string_view Path, std::string_view Name) {
    std::erase_if(overrides_, [&](const TOverride& o) {
        return SameText(o.Path, Path) && SameText(o.Name, Name);
    });
    base_.DeleteValue(Path, Name);
}

} // namespace zel::session
