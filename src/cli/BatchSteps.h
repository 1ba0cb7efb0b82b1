#pragma once
// The steps of a batch run: each is one command of the main window, named by a word on
// the command line, with the file, format or values it needs.

#include "buffers/FileLoader.h"
#include "devices/DeviceObj.h"
#include "tools/AutoProgramOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::cli {

enum class TStepArgument {
    None,
    OpenFile,         // FILE: the open dialog's answer
    SaveFile,         // FILE[:FORMAT]: the save dialog's answer
    ProjectFile,      // FILE: the save dialog's answer, no format
    FuseValues,       // [=LOW[,HIGH[,EXT]]] or =elf
    LockValue,        // [=BYTE] or =elf
    CalibrationPlace, // [=KIND[,ADDR]]
    SerialNumber,     // =NUMBER or =d:NUMBER
    ChecksumName,     // [=ALGO]
    Count,            // =N
    AutoProgramSteps, // [=STEP,STEP...]
};

struct TStepKind {
    std::string_view Word;
    std::string_view Action; // the main window's action that runs it
    TStepArgument Argument;
    std::string_view ArgumentText; // for the usage text
    std::string_view Help;
};

struct TBatchStep {
    const TStepKind* Kind = nullptr;
    std::string Text;                      // as written on the command line
    std::string File;                      // OpenFile, SaveFile
    FileTypeCode Format = ftIntelIntellex; // SaveFile
    // FuseValues, LockValue: 8-character bit texts; in the named form (low:HH,...) three
    // entries, empty for a byte not given.
    std::vector<std::string> Values;
    bool FromElf = false;      // =elf: the values of the ELF file loaded into the Flash buffer
    int CalibrationKind = 0;   // CalibrationPlace: 1-4, 0 for the stored one
    std::int32_t Address = -1; // CalibrationPlace: the custom address
    std::uint32_t Serial = 0;  // SerialNumber
    std::string Algorithm;     // ChecksumName: a list name, empty for all five
    std::string CountText;     // Count: the decimal number as given
    // AutoProgramSteps: the steps named; none for the stored ones.
    std::optional<TAutoProgramOptions> AutoProgram;
};

// The file name of save-flash, save-eeprom and save-fuses that is standard output.
inline constexpr std::string_view StandardOutputName = "-";
// True when a step writes its data to standard output: the status lines then go to
// standard error, so the data stays clean.
bool WritesToStandardOutput(std::span<const TBatchStep> steps);

// The production options of a batch run: the log auto program appends to, and how many
// boards the step list runs for (0: until stopped).
struct TBatchRunOptions {
    std::optional<std::string> Log;
    std::optional<std::uint32_t> Repeat;
    // Memory reads are taken twice and compared; --no-read-check reads them once.
    bool ReadCheck = true;
};

// When args[i] is --log, --repeat or --no-read-check, takes it (and its value) and returns
// true.
bool TakeRunOption(std::span<const std::string> args, std::size_t& i, TBatchRunOptions& options);
std::string RunOptionsHelp();

// The serial-number options of a batch run (--serial-mode, --serial-size, --serial-location);
// unset ones keep the form's settings.
struct TBatchSerialOptions {
    std::optional<int> Mode; // 1 Flash, 2 EEPROM
    std::optional<int> Size; // 0, 1, 2 for 2, 3, 4 bytes
    std::optional<std::uint32_t> Location;
};

// When args[i] is a serial-number option, takes it (and its value) and returns true.
bool TakeSerialOption(std::span<const std::string> args, std::size_t& i,
                      TBatchSerialOptions& options);
std::string SerialOptionsHelp();

// Steps whose command ends without a status line of its own (clear, fill, checksums and the
// serial number value): they succeed when no failure line came.
bool EndsWithoutLine(const TStepKind& kind);

struct TSaveFormat {
    std::string_view Word;
    FileTypeCode Code;
    std::string_view Help;
};

std::span<const TStepKind> StepKinds();
std::span<const TSaveFormat> SaveFormats();

// When args[i] begins a step, parses it (and its file argument), moves i past it and
// returns true; false for a word that is no step. A missing or bad argument raises
// session::EUsageError.
bool TakeStep(std::span<const std::string> args, std::size_t& i, std::vector<TBatchStep>& steps);

// The devices of the catalogue for hardware `mask`, grouped by the fuse bytes
// program-fuses can set on them (low, high, ext), for the help text.
std::string FuseBytesHelp(THardwareMask mask);

// "E1" or "11100001" as the 8-character bit text; empty for anything else.
std::string FuseValueBits(std::string_view value);

// The steps and formats for the usage text.
std::string StepsHelp();
std::string FormatsHelp();

} // namespace zel::cli
