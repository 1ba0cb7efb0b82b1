// The programmer's stored settings: one section per hardware name in the environment store,
// so the parallel and the serial programmer keep their own values.

#include "base/isperrors.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "settings/ISPSettings.h"

namespace zel {

namespace {

// A stored value that is no number (edited by hand) counts as absent, so a damaged entry
// cannot stop every hardware selection.
std::int64_t readInteger(const TISPSettings& settings, const std::string& section,
                         std::string_view ident, std::int64_t fallback) {
    try {
        return settings.GetSetting(section, ident, TSettingValue(fallback)).AsInteger();
    } catch (const EConvertError&) {
        return fallback;
    }
}

bool readBoolean(const TISPSettings& settings, const std::string& section, std::string_view ident,
                 bool fallback) {
    try {
        return settings.GetSetting(section, ident, TSettingValue(fallback)).AsBoolean();
    } catch (const EConvertError&) {
        return fallback;
    }
}

} // namespace

void TSmartParallel::LoadSettings() {
    ReadTimeout = 500000;
    WriteTimeout = 500000;
    if (!Settings)
        return;
    const TISPSettings& s = *Settings;
    const std::string& section = HardwareName;
    PortIndex = static_cast<std::uint16_t>(readInteger(s, section, "BASEPORT", 0));
    Context.Link.SckSpeed = static_cast<std::uint8_t>(readInteger(s, section, "SCKSLOWDOWN", 0));
    FlashTime = static_cast<std::uint8_t>(readInteger(s, section, "FLASHTIME", 0));
    EepromTime = static_cast<std::uint8_t>(readInteger(s, section, "EEPROMTIME", 0));
    Context.Link.PartialWrite = readBoolean(s, section, "PARTIALWRITE", true);
    Context.Link.ResetDelay = static_cast<std::uint16_t>(readInteger(s, section, "RESETDELAY", 50));
}

void TSmartParallel::SaveSettings() {
    if (!Settings)
        return;
    TISPSettings& s = *Settings;
    const std::string& section = HardwareName;
    s.PutSetting(section, "BASEPORT", EnvironmentStore, TSettingValue(int(PortIndex)));
    s.PutSetting(section, "SCKSLOWDOWN", EnvironmentStore,
                 TSettingValue(int(Context.Link.SckSpeed)));
    s.PutSetting(section, "FLASHTIME", EnvironmentStore, TSettingValue(int(FlashTime)));
    s.PutSetting(section, "EEPROMTIME", EnvironmentStore, TSettingValue(int(EepromTime)));
    s.PutSetting(section, "RESETDELAY", EnvironmentStore,
                 TSettingValue(int(Context.Link.ResetDelay)));
    s.PutSetting(section, "PARTIALWRITE", EnvironmentStore,
                 TSettingValue(Context.Link.PartialWrite));
}

} // namespace zel
