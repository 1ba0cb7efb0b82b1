#include "settings/MemoryRegistry.h"

#include "base/TextCase.h"

#include <utility>

namespace zel {

namespace {

std::string folded(std::string_view name) {
    std::string key(name);
    for (char& c : key)
        c = UpCaseAscii(c);
    return key;
}

} // namespace

const TMemoryRegistry::TKey* TMemoryRegistry::TKey::FindSubKey(std::string_view name) const {
    auto it = subKeyIndex_.find(folded(name));
    return it == subKeyIndex_.end() ? nullptr : &*it->second;
}

TMemoryRegistry::TKey* TMemoryRegistry::TKey::FindSubKey(std::string_view name) {
    auto it = subKeyIndex_.find(folded(name));
    return it == subKeyIndex_.end() ? nullptr : &*it->second;
}

TMemoryRegistry::TKey& TMemoryRegistry::TKey::SubKey(std::string_view name) {
    auto [it, added] = subKeyIndex_.try_emplace(folded(name));
    if (added)
        it->second = subKeys_.insert(subKeys_.end(), TKey(std::string(name)));
    return *it->second;
}

void TMemoryRegistry::TKey::EraseSubKey(std::string_view name) {
    auto it = subKeyIndex_.find(folded(name));
    if (it == subKeyIndex_.end())
        return;
    subKeys_.erase(it->second);
    subKeyIndex_.erase(it);
}

const TMemoryRegistry::TValue* TMemoryRegistry::TKey::FindValue(std::string_view name) const {
    auto it = valueIndex_.find(folded(name));
    return it == valueIndex_.end() ? nullptr : &*it->second;
}

void TMemoryRegistry::TKey::SetValue(TValue value) {
    if (!value.IsValue()) {
        items_.push_back(std::move(value));
        return;
    }
    auto [it, added] = valueIndex_.try_emplace(folded(value.Name));
    if (added) {
        it->second = items_.insert(items_.end(), std::move(value));
        return;
    }
    it->second->Data = std::move(value.Data);
    it->second->Kind = value.Kind;
}

void TMemoryRegistry::TKey::EraseValue(std::string_view name) {
    auto it = valueIndex_.find(folded(name));
    if (it == valueIndex_.end())
        return;
    items_.erase(it->second);
    valueIndex_.erase(it);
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

TMemoryRegistry::TKey* TMemoryRegistry::find(std::string_view FullPath) {
    return const_cast<TKey*>(std::as_const(*this).find(FullPath));
}

TMemoryRegistry::TKey& TMemoryRegistry::CreateFullKey(std::string_view FullPath) {
    TKey* key = &root_;
    for (auto part : SplitPath(FullPath))
        key = &key->SubKey(part);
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
    parent->EraseSubKey(parts.back());
}

void TMemoryRegistry::SetValue(std::string_view FullPath, TValue Value) {
    CreateFullKey(FullPath).SetValue(std::move(Value));
}

void TMemoryRegistry::DeleteValueAt(std::string_view FullPath, std::string_view Name) {
    if (TKey* key = find(FullPath))
        key->EraseValue(Name);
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
        for (const auto& k : key->SubKeys())
            names.push_back(k.Name);
    return names;
}

std::vector<std::string> TMemoryRegistry::GetValueNames(std::string_view Path) const {
    std::vector<std::string> names;
    if (const TKey* key = find(userPath(Path)))
        for (const auto& v : key->Items())
            if (v.Kind == TItemKind::Text)
                names.push_back(v.Name);
    return names;
}

std::optional<std::string> TMemoryRegistry::ReadString(std::string_view Path,
                                                       std::string_view Name) const {
    const TKey* key = find(userPath(Path));
    if (!key)
        return std::nullopt;
    const TValue* v = key->FindValue(Name);
    if (!v || v->Kind != TItemKind::Text)
        return std::nullopt;
    return v->Data;
}

void TMemoryRegistry::WriteString(std::string_view Path, std::string_view Name,
                                  std::string_view Value) {
    SetValue(userPath(Path), TValue{std::string(Name), std::string(Value), TItemKind::Text});
}

void TMemoryRegistry::DeleteKey(std::string_view Path) {
    // An empty path would name the hive itself; the store never deletes that.
    if (SplitPath(Path).empty())
        return;
    DeleteFullKey(userPath(Path));
}

void TMemoryRegistry::DeleteValue(std::string_view Path, std::string_view Name) {
    DeleteValueAt(userPath(Path), Name);
}

void TMemoryRegistry::DeleteKeyIfEmpty(std::string_view Path) {
    if (const TKey* key = find(userPath(Path)); key && key->Empty())
        DeleteKey(Path);
}

} // namespace zel
