#pragma once
// The steps auto program runs, as the "Auto Program Options" dialog checks them, kept in
// section "AUTOPROGRAM": each step's checked state under its index ("0" ... "12"), with
// "PROJECT"/"Version" 2 marking this numbering. Stores of an older version number the steps
// differently and are read through their own mapping; writing is always in this numbering.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

class TISPSettings;

// The thirteen steps in the order they run; the index is the settings ident.
enum TAutoProgramStep : int {
    apReloadFiles = 0,
    apFusesFirst = 1,
    apReadEEPROM = 2,
    apEraseDevice = 3,
    apCopyCalibration = 4,
    apIncrementSerial = 5,
    apProgramFlash = 6,
    apVerifyFlash = 7,
    apProgramEEPROM = 8,
    apVerifyEEPROM = 9,
    apProgramFuses = 10,
    apProgramLockbits = 11,
    apRun = 12,
};
inline constexpr int AutoProgramStepCount = 13;

inline constexpr std::string_view AutoProgramSection = "AUTOPROGRAM";
inline constexpr std::string_view AutoProgramVersionSection = "PROJECT";
inline constexpr std::string_view AutoProgramVersionIdent = "Version";
inline constexpr int AutoProgramVersion = 2;
// The production log's file; empty: no log.
inline constexpr std::string_view AutoProgramLogIdent = "LogFile";

// The dialog's item text of a step (item 6 as a device with pages shows it).
std::string_view AutoProgramItemText(int step);
// The word of a step in batch mode ("reload", "fuses-first", ...), and back.
std::string_view AutoProgramStepWord(int step);
std::optional<int> FindAutoProgramStep(std::string_view word);
// The ident a store of the older numbering (no "PROJECT"/"Version" 2) keeps a step under;
// none for "Program fuses first", which did not exist then.
std::optional<int> Version1AutoProgramIdent(int step);
// Steps that need the device's EEPROM: skipped for a device without it.
bool IsEepromStep(int step);

struct TAutoProgramOptions {
    std::array<bool, AutoProgramStepCount> Checked{};
    std::string LogFile; // the production log; empty: off

    bool AnyChecked() const;
    // Reads the items in the numbering the store's version says (unreadable values are
    // unchecked), and the log file.
    void Load(const TISPSettings& settings);
    // Writes Version 2 and the thirteen items, and the log file, into the environment store.
    void Save(TISPSettings& settings) const;

    friend bool operator==(const TAutoProgramOptions&, const TAutoProgramOptions&) = default;
};

} // namespace zel
