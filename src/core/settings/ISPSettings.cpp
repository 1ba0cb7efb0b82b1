/*
 * Holds the settings in one list of entries, each tagged with its store, and moves a store as a
 * whole to or from an INI file or a registry key. Two hash indexes hold list positions: puts go by
 * the exact spelling, reads by the case-folded one. LoadStore fills the list through PutSetting
 * and remembers what the source held, in loaded_ for the registry and in iniRepeats_ for INI
 * files. SaveStore relies on both: registry saves write only differences from the remembered copy,
 * and INI saves put the repeated lines back.
 */
#include "settings/ISPSettings.h"

#include "base/TextCase.h"
#include "settings/IniFile.h"
#include "settings/MemoryRegistry.h"
#include "settings/Registry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zel {

namespace {

std::string subKeyPath(std::string_view path, std::string_view section) {
    std::string p(path);
    p += '\\';
    p += section;
    return p;
}

std::string upCased(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = UpCaseAscii(c);
    return out;
}

// One map key for a section and ident (the length keeps "AB"+"C" apart from "A"+"BC").
std::string pairKey(std::string_view section, std::string_view ident) {
    std::string key = std::to_string(section.size());
    key += ':';
    key += section;
    key += ident;
    return key;
}

std::string foldedPairKey(std::string_view section, std::string_view ident) {
    return pairKey(upCased(section), upCased(ident));
}

} // namespace

void TISPSettings::TRegistryCopy::Add(std::string_view section, std::string_view ident,
                                      std::string value) {
    // Values.size() is the position the new value is about to take. Adding Port=1 and then PORT=2
    // leaves one value, spelled Port and holding 2.
    auto [it, added] = Index.try_emplace(foldedPairKey(section, ident), Values.size());
    if (added)
        Values.push_back({std::string(section), std::string(ident), std::move(value)});
    else
        Values[it->second].Value = std::move(value); // the registry keeps the first spelling
    AddSection(section);
}

// readRegistry also calls this directly, so a key without text values is still listed and
// SaveStore can consider it for removal.
void TISPSettings::TRegistryCopy::AddSection(std::string_view section) {
    if (SectionIndex.insert(upCased(section)).second)
        Sections.emplace_back(section);
}

IRegistry& TISPSettings::registry() const {
    if (registry_)
        return *registry_;
    if (!own_)
        own_ = std::make_shared<TMemoryRegistry>();
    return *own_;
}

std::string TISPSettings::RegistryReadFailure() const {
    return registry().ReadFailure();
}

// Erasing entries shifts positions, so both indexes are rebuilt from scratch. emplace keeps a
// position already there, so among spellings that differ only in case the earliest entry answers
// reads.
void TISPSettings::reindex() {
    exact_.clear();
    folded_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        exact_.emplace(pairKey(entries_[i].Section, entries_[i].Ident), i);
        folded_.emplace(foldedPairKey(entries_[i].Section, entries_[i].Ident), i);
    }
}

TSettingValue TISPSettings::GetSetting(std::string_view Section, std::string_view Ident,
                                       const TSettingValue& Default) const {
    auto it = folded_.find(foldedPairKey(Section, Ident));
    return it == folded_.end() ? Default : entries_[it->second].Value;
}

void TISPSettings::PutSetting(std::string_view Section, std::string_view Ident, std::uint8_t Store,
                              const TSettingValue& Value) {
    // The index takes entries_.size() before the push, which is where the new entry lands. With
    // Port at 0, putting PORT adds entry 1 to exact_ while folded_ keeps 0, so GetSetting still
    // finds Port.
    auto [it, added] = exact_.try_emplace(pairKey(Section, Ident), entries_.size());
    if (!added) {
        entries_[it->second].Value = Value;
        return;
    }
    folded_.try_emplace(foldedPairKey(Section, Ident), entries_.size());
    entries_.push_back(TSetting{std::string(Section), std::string(Ident), Store, Value});
}

void TISPSettings::DeleteSection(std::uint8_t Store, std::string_view Section) {
    std::erase_if(entries_,
                  [&](const TSetting& e) { return e.Store == Store && e.Section == Section; });
    reindex();
}

// Store tags are not part of the index keys, so no reindex is needed.
void TISPSettings::MoveSection(std::string_view Section, std::uint8_t Store) {
    for (auto& e : entries_)
        if (e.Section == Section)
            e.Store = Store;
}

// loaded_ is left alone, so a registry save after clearing still knows which values to delete.
void TISPSettings::ClearStore(std::uint8_t Store) {
    std::erase_if(entries_, [&](const TSetting& e) { return e.Store == Store; });
    reindex();
}

TISPSettings::TRegistryCopy TISPSettings::readRegistry(std::string_view Path) const {
    const IRegistry& reg = registry();
    TRegistryCopy copy{std::string(Path), {}, {}, {}, {}};
    for (const auto& section : reg.GetKeyNames(Path)) {
        copy.AddSection(section);
        const std::string key = subKeyPath(Path, section);
        // Values that ReadString gives nothing for stay out of the copy, so a later save does not
        // take them for removed ones.
        for (const auto& name : reg.GetValueNames(key))
            if (auto value = reg.ReadString(key, name))
                copy.Add(section, name, std::move(*value));
    }
    return copy;
}

void TISPSettings::LoadStore(std::string_view Path, bool UseIniFile, std::uint8_t Store) {
    ClearStore(Store);
    // A load from the registry must not leave the repeated lines of an earlier INI load behind, or
    // the next INI save could append them.
    iniRepeats_.erase(Store);
    if (UseIniFile) {
        TIniFile ini{std::string(Path)};
        iniRepeats_[Store] = ini.RepeatedIdents();
        // Port=1 followed by PORT=2 puts two entries, both with 1, as ReadString stops at the
        // first match; the 2 is kept in iniRepeats_.
        for (const auto& section : ini.ReadSections())
            for (const auto& ident : ini.ReadSection(section))
                PutSetting(section, ident, Store, ini.ReadString(section, ident, ""));
        return;
    }
    IRegistry& reg = registry();
    reg.CreateKey(Path);
    TRegistryCopy copy = readRegistry(Path);
    for (const auto& v : copy.Values)
        PutSetting(v.Section, v.Ident, Store, v.Value);
    loaded_.insert_or_assign(Store, std::move(copy));
    try {
        reg.Flush(); // keeps the key made by opening it
    } catch (const std::runtime_error&) {
        // A registry that cannot be written must not stop the settings from being read;
        // the next save reports it.
    }
}

void TISPSettings::SaveStore(std::string_view Path, bool UseIniFile, std::uint8_t Store) {
    if (UseIniFile) {
        TIniFile ini{std::string(Path)};
        // ReadSections returns copies of the names, so the loop can erase as it goes. Lines before
        // the first section survive; comments inside sections do not.
        for (const auto& section : ini.ReadSections())
            ini.EraseSection(section);
        for (const auto& e : entries_)
            if (e.Store == Store)
                ini.WriteString(e.Section, e.Ident, e.Value.AsString());
        // An ident the loaded file held twice loaded from its first line; the later lines
        // were never read, so they go back as they were wherever the store keeps the ident.
        if (auto repeats = iniRepeats_.find(Store); repeats != iniRepeats_.end())
            for (const auto& r : repeats->second)
                if (ini.ValueExists(r.Section, r.Ident))
                    ini.AppendString(r.Section, r.Ident, r.Value);
        ini.UpdateFile(*files_);
        return;
    }
    IRegistry& reg = registry();
    reg.CreateKey(Path);
    auto last = loaded_.find(Store);
    // This is the key as the store last saw it, not as it is now: with x=1 loaded and x=5 written
    // since by another program, an unchanged 1 equals the copy and the 5 stays.
    const TRegistryCopy before = last != loaded_.end() && SameText(last->second.Path, Path)
                                     ? last->second
                                     : readRegistry(Path);
    // The store as the registry would hold it: the first spelling, the last value.
    TRegistryCopy after{std::string(Path), {}, {}, {}, {}};
    for (const auto& e : entries_)
        if (e.Store == Store)
            after.Add(e.Section, e.Ident, e.Value.AsString());

    for (const auto& v : after.Values) {
        auto was = before.Index.find(foldedPairKey(v.Section, v.Ident));
        if (was == before.Index.end() || before.Values[was->second].Value != v.Value)
            reg.WriteString(subKeyPath(Path, v.Section), v.Ident, v.Value);
    }
    for (const auto& v : before.Values)
        if (!after.Index.contains(foldedPairKey(v.Section, v.Ident)))
            reg.DeleteValue(subKeyPath(Path, v.Section), v.Ident);
    // Runs after the values are deleted, as a key still holding them would not be empty.
    for (const auto& section : before.Sections)
        if (!after.SectionIndex.contains(upCased(section)))
            reg.DeleteKeyIfEmpty(subKeyPath(Path, section));
    reg.Flush();
    // Reached only when Flush did not throw; otherwise the old copy stays and the next save finds
    // the same differences again.
    loaded_.insert_or_assign(Store, std::move(after));
}

} // namespace zel
