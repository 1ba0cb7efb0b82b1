#include "tools/AutoProgramOptions.h"

#include "settings/ISPSettings.h"

#include <string>

namespace zel {

namespace {

struct TStepName {
    std::string_view Item;
    std::string_view Word;
};
constexpr std::array<TStepName, AutoProgramStepCount> StepNames{{
    {"Reload Files", "reload"},
    {"Program fuses first", "fuses-first"},
    {"Read EEPROM", "read-eeprom"},
    {"Erase Device", "erase"},
    {"Copy RC Calibration Byte", "calibration"},
    {"Increment Serial Number", "serial"},
    {"Program Flash Memory", "program-flash"},
    {"Flash Verification", "verify-flash"},
    {"Program EEPROM Memory", "program-eeprom"},
    {"EEPROM Verification", "verify-eeprom"},
    {"Program Fuses", "fuses"},
    {"Program Lockbits", "lockbits"},
    {"Run", "run"},
}};

// Step -> its ident in the older numbering; -1: the step did not exist ("Program fuses
// first").
constexpr std::array<int, AutoProgramStepCount> Version1Idents{0, -1, 1, 2, 10, 9, 3,
                                                               4, 5,  6, 7, 8,  11};

bool ReadFlag(const TISPSettings& settings, int ident) {
    try {
        return settings.GetSetting(AutoProgramSection, std::to_string(ident), false).AsBoolean();
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

std::string_view AutoProgramItemText(int step) {
    return step >= 0 && step < AutoProgramStepCount ? StepNames[step].Item : std::string_view{};
}

std::string_view AutoProgramStepWord(int step) {
    return step >= 0 && step < AutoProgramStepCount ? StepNames[step].Word : std::string_view{};
}

std::optional<int> FindAutoProgramStep(std::string_view word) {
    for (int i = 0; i < AutoProgramStepCount; ++i)
        if (StepNames[i].Word == word)
            return i;
    return std::nullopt;
}

std::optional<int> Version1AutoProgramIdent(int step) {
    if (step < 0 || step >= AutoProgramStepCount || Version1Idents[step] < 0)
        return std::nullopt;
    return Version1Idents[step];
}

bool IsEepromStep(int step) {
    return step == apReadEEPROM || step == apProgramEEPROM || step == apVerifyEEPROM;
}

bool TAutoProgramOptions::AnyChecked() const {
    for (bool c : Checked)
        if (c)
            return true;
    return false;
}

void TAutoProgramOptions::Load(const TISPSettings& settings) {
    std::int64_t version = 1;
    try {
        version =
            settings.GetSetting(AutoProgramVersionSection, AutoProgramVersionIdent, 1).AsInteger();
    } catch (const EConvertError&) {
    }
    Checked = {};
    if (version == AutoProgramVersion) {
        for (int i = 0; i < AutoProgramStepCount; ++i)
            Checked[i] = ReadFlag(settings, i);
    } else {
        for (int i = 0; i < AutoProgramStepCount; ++i)
            if (const auto old = Version1AutoProgramIdent(i))
                Checked[i] = ReadFlag(settings, *old);
    }
    LogFile = settings.GetSetting(AutoProgramSection, AutoProgramLogIdent, "").AsString();
}

void TAutoProgramOptions::Save(TISPSettings& settings) const {
    settings.PutSetting(AutoProgramVersionSection, AutoProgramVersionIdent, EnvironmentStore,
                        AutoProgramVersion);
    for (int i = 0; i < AutoProgramStepCount; ++i)
        settings.PutSetting(AutoProgramSection, std::to_string(i), EnvironmentStore,
                            bool(Checked[i]));
    settings.PutSetting(AutoProgramSection, AutoProgramLogIdent, EnvironmentStore, LogFile);
}

} // namespace zel
