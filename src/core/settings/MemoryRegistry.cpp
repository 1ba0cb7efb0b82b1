#include "settings/MemoryRegistry.h"

#include "base/TextCase.h"

#include <algorithm>

namespace zel {

const TMemoryRegistry::TKey* TMemoryRegistry::TKey::FindSubKey(std::string_view name) const {
    return FindNamed(SubKeys, name);
}

TMemoryRegistry::TKey* TMemoryRegistry::TKey::FindSubKey(std::string_view name) {
    return FindNamed(SubKeys, name);
}

const TMemoryRegistry::TValue* TMemoryRegistry::TKey::FindValue(std::string_view name) const {
    return FindNamed(Values, name);
}

std::vector<std::string_view> TMemoryRegistry::SplitPath(std::string_view Path) {
    std::vector<std::string_view> parts;
    while (!Path.empty()) {
        auto cut = Path.find('\\');
        auto part = Path.substr(0, cut);
        if (!part.empty())
            parts.push_back(part);
        if (cut == std::string_view::npos)
            break;
        Path.remove_prefix(cut + 1);
    }
    return parts;
}

std::string TMemoryRegistry::userPath(std::string_view Path) {
    std::string full(CurrentUserHive);
    full += '\\';
    full += Path;
    return full;
}

const TMemoryRegistry::TKey* TMemoryRegistry::find(std::string_view FullPath) const {
    const TKey* key = &root_;
    for (auto part : SplitPath(FullPath)) {
        key = key->FindSubKey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

TMemoryRegistry::TKey& TMemoryRegistry::CreateFullKey(std::string_view FullPath) {
    TKey* key = &root_;
    for (auto part : SplitPath(FullPath)) {
        TKey* sub = key->FindSubKey(part);
        if (!sub) {
            key->SubKeys.push_back(TKey{std::string(part), {}, {}});
            sub = &key->SubKeys.back();
        }
        key = sub;
    }
    return *key;
}

void TMemoryRegistry::DeleteFullKey(std::string_view FullPath) {
    auto parts = SplitPath(FullPath);
    if (parts.empty())
        return;
    TKey* parent = &root_;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->FindSubKey(parts[i]);
        if (!parent)
            return;
    }
    std::erase_if(parent->SubKeys, [&](const TKey& k) { return SameText(k.Name, parts.back()); });
}

void TMemoryRegistry::SetValue(std::string_view FullPath, TValue Value) {
    TKey& key = CreateFullKey(FullPath);
    for (auto& v : key.Values)
        if (SameText(v.Name, Value.Name)) {
            // The value keeps the spelling of its name, as the registry does.
            v.Data = std::move(Value.Data);
            v.IsText = Value.IsText;
            return;
        }
    key.Values.push_back(std::move(Value));
}

void TMemoryRegistry::DeleteValue(std::string_view FullPath, std::string_view Name) {
    TKey* key = &root_;
    for (auto part : SplitPath(FullPath)) {
        key = key->FindSubKey(part);
        if (!key)
            return;
    }
    std::erase_if(key->Values, [&](const TValue& v) { return SameText(v.Name, Name); });
}

bool TMemoryRegistry::KeyExists(std::string_view Path) const {
    return find(userPath(Path)) != nullptr;
}

void TMemoryRegistry::CreateKey(std::string_view Path) {
    CreateFullKey(userPath(Path));
}

std::vector<std::string> TMemoryRegistry::GetKeyNames(std::string_view Path) const {
    std::vector<std::string> names;
    if (const TKey* key = find(userPath(Path)))
        for (const auto& k : key->SubKeys)
            names.push_back(k.Name);
    return names;
}

std::vector<std::string> TMemoryRegistry::GetValueNames(std::string_view Path) const {
    std::vector<std::string> names;
    if (const TKey* key = find(userPath(Path)))
        for (const auto& v : key->Values)
            if (v.IsText)
                names.push_back(v.Name);
    return names;
}

std::optional<std::string> TMemoryRegistry::ReadString(std::string_view Path,
                                                       std::string_view Name) const {
    const TKey* key = find(userPath(Path));
    if (!key)
        return std::nullopt;
    const TValue* v = key->FindValue(Name);
    if (!v || !v->IsText)
        return std::nullopt;
    return v->Data;
}

void TMemoryRegistry::WriteString(std::string_view Path, std::string_view Name,
                                  std::string_view Value) {
    SetValue(userPath(Path), TValue{std::string(Name), std::string(Value), true});
}

void TMemoryRegistry::DeleteKey(std::string_view Path) {
    // An empty path would name the hive itself; the store never deletes that.
    if (SplitPath(Path).empty())
        return;
    DeleteFullKey(userPath(Path));
}

} // namespace zel
