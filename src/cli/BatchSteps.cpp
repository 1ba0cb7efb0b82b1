#include "cli/BatchSteps.h"

#include "devices/DeviceObj.h"
#include "session/SessionOptions.h"
#include "base/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zel::cli {

namespace {

using enum TStepArgument;

constexpr std::array<TStepKind, 22> Kinds{{
    {"load-flash", "LoadFlash", OpenFile, " FILE", "load a file into the Flash buffer"},
    {"load-eeprom", "LoadEEPROM", OpenFile, " FILE", "load a file into the EEPROM buffer"},
    {"reload-flash", "ReloadFlash", None, "", "load the Flash buffer's file again"},
    {"reload-eeprom", "ReloadEEPROM", None, "", "load the EEPROM buffer's file again"},
    {"save-flash", "SaveFlash", SaveFile, " FILE[:FORMAT]", "save the Flash buffer"},
    {"save-eeprom", "SaveEEPROM", SaveFile, " FILE[:FORMAT]", "save the EEPROM buffer"},
    {"clear-flash", "ClearFlash", None, "", "fill the Flash buffer with FFh"},
    {"clear-eeprom", "ClearEEPROM", None, "", "fill the EEPROM buffer with FFh"},
    {"erase", "DeviceErase", None, "", "bulk erase of the device"},
    {"program-flash", "ProgramFlash", None, "", "program the Flash buffer into the device"},
    {"read-flash", "ReadFlash", None, "", "read the device's Flash into its buffer"},
    {"verify-flash", "VerifyFlash", None, "", "verify the device's Flash against its buffer"},
    {"program-eeprom", "ProgramEEPROM", None, "", "program the EEPROM buffer into the device"},
    {"read-eeprom", "ReadEEPROM", None, "", "read the device's EEPROM into its buffer"},
    {"verify-eeprom", "Verifyeeprom", None, "", "verify the device's EEPROM against its buffer"},
    {"read-fuses", "ReadFuses", None, "", "read the fuse bytes"},
    {"program-fuses", "ProgramFuses", FuseValues, "[=LOW[,HIGH[,EXT]]]",
     "program the fuse bytes: each a hex byte (E1) or 8 bits\n"
     "(11100001); without values the fuse frame's current ones"},
    {"read-lockbits", "ReadLockBits", None, "", "read the lock bits"},
    {"program-lockbits", "ProgramLockbits", LockValue, "[=BYTE]",
     "program the lock bits (a hex byte or 8 bits)"},
    {"run", "DeviceRun", None, "", "let the target run"},
    {"reset", "ResetIt", None, "", "reset the programmer and detect the device"},
    {"info", "ProgrammerStatus", None, "", "show the programmer's information"},
}};

constexpr std::array<TSaveFormat, 7> Formats{{
    {"intel", ftIntelIntellex,
     "Intel HEX, extended address records where the data needs them (the default)"},
    {"motorola", ftMotorolaEXORciser, "Motorola S-records, S1, S2 or S3 as the addresses need"},
    {"ext-tektronix", ftExtendedTektronix, "Extended Tektronix"},
    {"tektronix", ftTektronix, "Tektronix (4-digit addresses: the first 64 KiB)"},
    {"generic16", ftAtmelGeneric16, "Atmel Generic 16-bit (word addresses)"},
    {"generic8", ftAtmelGeneric8, "Atmel Generic 8-bit (4-digit addresses: the first 64 KiB)"},
    {"binary", ftBinary, "raw image of the whole buffer"},
}};

[[noreturn]] void Usage(const std::string& message) {
    throw session::EUsageError(message);
}

const TStepKind* FindKind(std::string_view word) {
    for (const TStepKind& kind : Kinds)
        if (kind.Word == word)
            return &kind;
    return nullptr;
}

// FILE[:FORMAT]: a known format word after the last colon is the format; anything else
// after it belongs to the file name (a:b.hex is a file of that name).
void SplitSaveFile(const std::string& text, TBatchStep& step) {
    step.File = text;
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return;
    const std::string_view format = std::string_view(text).substr(colon + 1);
    for (const TSaveFormat& f : Formats) {
        if (SameText(f.Word, format)) {
            step.File = text.substr(0, colon);
            step.Format = f.Code;
            if (step.File.empty())
                Usage(std::string(step.Kind->Word) +
                      " needs a file name before ':" + std::string(format) + "'");
            return;
        }
    }
}

void TakeValues(std::string_view list, std::size_t most, TBatchStep& step) {
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::string bits = FuseValueBits(item);
        if (bits.empty())
            Usage("'" + std::string(item) + "' in " + step.Text +
                  " is no hex byte (E1) or 8-bit text (11100001)");
        step.Values.push_back(bits);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    if (step.Values.size() > most)
        Usage(step.Text + " takes at most " + std::to_string(most) +
              (most == 1 ? " value" : " values"));
}

} // namespace

std::span<const TStepKind> StepKinds() {
    return Kinds;
}

std::span<const TSaveFormat> SaveFormats() {
    return Formats;
}

std::string FuseValueBits(std::string_view value) {
    if (value.size() == 2 && std::isxdigit(static_cast<unsigned char>(value[0])) &&
        std::isxdigit(static_cast<unsigned char>(value[1])))
        return ByteToBits(HexPairToByte(value));
    if (value.size() == 8 && value.find_first_not_of("01") == std::string_view::npos)
        return std::string(value);
    return {};
}

bool TakeStep(std::span<const std::string> args, std::size_t& i, std::vector<TBatchStep>& steps) {
    const std::string& word = args[i];
    const std::size_t equals = word.find('=');
    const TStepKind* kind = FindKind(std::string_view(word).substr(0, equals));
    if (!kind)
        return false;
    TBatchStep step;
    step.Kind = kind;
    step.Text = word;
    const bool takesValues = kind->Argument == FuseValues || kind->Argument == LockValue;
    if (equals != std::string::npos && !takesValues)
        Usage("step " + std::string(kind->Word) + " takes no '=' value");
    ++i;
    switch (kind->Argument) {
    case OpenFile:
    case SaveFile:
        if (i >= args.size() || args[i].empty())
            Usage("step " + std::string(kind->Word) + " needs a file name");
        step.Text += " " + args[i];
        if (kind->Argument == SaveFile)
            SplitSaveFile(args[i], step);
        else
            step.File = args[i];
        ++i;
        break;
    case FuseValues:
    case LockValue:
        if (equals != std::string::npos)
            TakeValues(std::string_view(word).substr(equals + 1),
                       kind->Argument == FuseValues ? 3 : 1, step);
        break;
    case None:
        break;
    }
    steps.push_back(std::move(step));
    return true;
}

std::string StepsHelp() {
    constexpr std::size_t column = 34;
    std::string text;
    for (const TStepKind& kind : Kinds) {
        std::string line = "  " + std::string(kind.Word) + std::string(kind.ArgumentText);
        line.resize(std::max(line.size() + 2, column), ' ');
        std::string_view help = kind.Help;
        for (std::size_t cut; (cut = help.find('\n')) != std::string_view::npos;) {
            text += line + std::string(help.substr(0, cut)) + "\n";
            line.assign(column, ' ');
            help.remove_prefix(cut + 1);
        }
        text += line + std::string(help) + "\n";
    }
    return text;
}

std::string FormatsHelp() {
    std::string text;
    for (const TSaveFormat& format : Formats) {
        std::string line = "  " + std::string(format.Word);
        line.resize(18, ' ');
        text += line + std::string(format.Help) + "\n";
    }
    return text;
}

} // namespace zel::cli
