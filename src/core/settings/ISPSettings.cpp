#include "settings/ISPSettings.h"

#include "base/TextCase.h"
#include "settings/IniFile.h"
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

} // namespace

IRegistry& TISPSettings::registry() const {
    return registry_ ? *registry_ : Registry();
}

TSettingValue TISPSettings::GetSetting(std::string_view Section, std::string_view Ident,
                                       const TSettingValue& Default) const {
    for (const auto& e : entries_)
        if (SameText(e.Section, Section) && SameText(e.Ident, Ident))
            return e.Value;
    return Default;
}

void TISPSettings::PutSetting(std::string_view Section, std::string_view Ident, std::uint8_t Store,
                              const TSettingValue& Value) {
    for (auto& e : entries_)
        if (e.Section == Section && e.Ident == Ident) {
            e.Value = Value;
            return;
        }
    entries_.push_back(TSetting{std::string(Section), std::string(Ident), Store, Value});
}

void TISPSettings::DeleteSection(std::uint8_t Store, std::string_view Section) {
    std::erase_if(entries_,
                  [&](const TSetting& e) { return e.Store == Store && e.Section == Section; });
}

void TISPSettings::MoveSection(std::string_view Section, std::uint8_t Store) {
    for (auto& e : entries_)
        if (e.Section == Section)
            e.Store = Store;
}

void TISPSettings::ClearStore(std::uint8_t Store) {
    std::erase_if(entries_, [&](const TSetting& e) { return e.Store == Store; });
}

void TISPSettings::LoadStore(std::string_view Path, bool UseIniFile, std::uint8_t Store) {
    ClearStore(Store);
    if (UseIniFile) {
        TIniFile ini{std::string(Path)};
        for (const auto& section : ini.ReadSections())
            for (const auto& ident : ini.ReadSection(section))
                PutSetting(section, ident, Store, ini.ReadString(section, ident, ""));
        return;
    }
    IRegistry& reg = registry();
    reg.CreateKey(Path);
    for (const auto& section : reg.GetKeyNames(Path)) {
        const std::string key = subKeyPath(Path, section);
        for (const auto& name : reg.GetValueNames(key))
            if (auto value = reg.ReadString(key, name))
                PutSetting(section, name, Store, *value);
    }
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
        for (const auto& section : ini.ReadSections())
            ini.EraseSection(section);
        for (const auto& e : entries_)
            if (e.Store == Store)
                ini.WriteString(e.Section, e.Ident, e.Value.AsString());
        ini.UpdateFile();
        return;
    }
    IRegistry& reg = registry();
    reg.CreateKey(Path);
    for (const auto& section : reg.GetKeyNames(Path))
        reg.DeleteKey(subKeyPath(Path, section));
    for (const auto& e : entries_)
        if (e.Store == Store)
            reg.WriteString(subKeyPath(Path, e.Section), e.Ident, e.Value.AsString());
    reg.Flush();
}

} // namespace zel
