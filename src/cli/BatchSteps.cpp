/*
 * Turns the words of a batch command line into TBatchStep records and builds the matching help
 * text. TakeStep finds a word in the Kinds table, checks whether that kind may or must carry an
 * '=' value, then passes the value to the parser for its argument type or takes the next word as a
 * file name. TakeRunOption and TakeSerialOption consume options the same way, moving the caller's
 * index past what they used. Bad input ends in Usage, which throws, so no parser returns an error
 * code. StepsHelp and FormatsHelp are generated from the same tables the parsers search.
 */
#include "cli/BatchSteps.h"
#include "app/ActionNames.h"

#include "base/TextCase.h"
#include "devices/DeviceObj.h"
#include "session/SessionOptions.h"
#include "tools/Checksums.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zel::cli {

namespace {

using enum TStepArgument;

// One row per step, in the order StepsHelp prints them. The size must match the rows: a spare
// element would have an empty Word, which FindKind would match for an argument such as "=5". Rows
// with an empty Action name no main-window action. A newline in the help text starts a
// continuation line. TBatchStep::Kind points into this array, so the rows must keep static
// storage.
constexpr std::array<TStepKind, 35> Kinds{{
    {"load-flash", actions::LoadFlash, OpenFile, " FILE", "load a file into the Flash buffer"},
    {"load-eeprom", actions::LoadEEPROM, OpenFile, " FILE", "load a file into the EEPROM buffer"},
    {"reload-flash", actions::ReloadFlash, None, "", "load the Flash buffer's file again"},
    {"reload-eeprom", actions::ReloadEEPROM, None, "", "load the EEPROM buffer's file again"},
    {"save-flash", actions::SaveFlash, SaveFile, " FILE[:FORMAT]",
     "save the Flash buffer; - is standard output"},
    {"save-eeprom", actions::SaveEEPROM, SaveFile, " FILE[:FORMAT]",
     "save the EEPROM buffer; - is standard output"},
    {"clear-flash", actions::ClearFlash, None, "", "fill the Flash buffer with FFh"},
    {"clear-eeprom", actions::ClearEEPROM, None, "", "fill the EEPROM buffer with FFh"},
    {"erase", actions::DeviceErase, None, "", "bulk erase of the device"},
    {"program-flash", actions::ProgramFlash, None, "", "program the Flash buffer into the device"},
    {"read-flash", actions::ReadFlash, None, "", "read the device's Flash into its buffer"},
    {"verify-flash", actions::VerifyFlash, None, "",
     "verify the device's Flash against its buffer"},
    {"program-eeprom", actions::ProgramEEPROM, None, "",
     "program the EEPROM buffer into the device"},
    {"read-eeprom", actions::ReadEEPROM, None, "", "read the device's EEPROM into its buffer"},
    {"verify-eeprom", actions::Verifyeeprom, None, "",
     "verify the device's EEPROM against its buffer"},
    {"read-fuses", actions::ReadFuses, None, "",
     "read the fuse bytes (a line Low=E1 High=D9 Ext=FF follows\n"
     "the status line)"},
    {"save-fuses", "", OpenFile, " FILE",
     "write the fuse frame's bytes (as read-fuses left them) into\n"
     "FILE, one hex byte a line (0xE1); - is standard output"},
    {"program-fuses", actions::ProgramFuses, FuseValues, "[=LOW[,HIGH[,EXT]]]",
     "program the fuse bytes: each a hex byte (E1, 0xE1) or 8 bits\n"
     "(11100001); or named, =low:F2,ext:FE (also high:), the\n"
     "others as the frame holds them; =elf: the .fuse section\n"
     "of the ELF file loaded by load-flash; without values the\n"
     "fuse frame's current ones (which bytes a device has: below);\n"
     "each changed bit is a review line, and a change that can\n"
     "lock the chip out (RSTDISBL, DWEN, SPIEN, clock source,\n"
     "CKDIV8) is written only with --yes"},
    {"read-lockbits", actions::ReadLockBits, None, "", "read the lock bits"},
    {"program-lockbits", actions::ProgramLockbits, LockValue, "[=BYTE]",
     "program the lock bits (a hex byte or 8 bits; =elf: the lock\n"
     "byte of the ELF file loaded by load-flash, its .lock section);\n"
     "lock mode 3 (reads and verify then fail) only with --yes"},
    {"run", actions::DeviceRun, None, "", "let the target run"},
    {"reset", actions::ResetIt, None, "", "reset the programmer and detect the device"},
    {"info", actions::ProgrammerStatus, None, "", "show the programmer's information"},
    {"read-calibration", actions::ReadCal, None, "", "read and print the RC calibration bytes"},
    {"copy-calibration", actions::calibrc, CalibrationPlace, "[=KIND[,ADDR]]",
     "copy the RC calibration byte(s) into a buffer; KIND is\n"
     "end-of-flash, end-of-eeprom, flash or eeprom (the last two\n"
     "with the hex ADDR of the last byte); without a value the\n"
     "location stored in the project"},
    {"serial", "", SerialNumber, "=NUMBER",
     "the current serial number for this run, hexadecimal\n"
     "(d:NUMBER decimal)"},
    {"store-serial", "", None, "",
     "store the current serial number into its buffer\n(see --serial-mode)"},
    {"checksums", actions::ViewCheckSum, ChecksumName, "[=ALGO]",
     "print the checksums of both buffers, whole and used;\n"
     "ALGO crc16, crc16-ccitt, crc32, xor16 or xor32, all five\n"
     "without a value"},
    {"fill-random", actions::RandomData, None, "",
     "fill Flash and EEPROM with pseudo-random bytes"},
    {"fill-paged", actions::PageFile, None, "",
     "write the paged test pattern into the Flash buffer"},
    {"fill-pages", actions::FillWithXPages, Count, "=N",
     "fill N pages (bytes on devices without pages) of Flash and\n"
     "all of EEPROM with pseudo-random bytes"},
    {"auto-program", actions::AutoProgram, AutoProgramSteps, "[=STEPS]",
     "auto program (F5): the steps stored in Auto Program Options,\n"
     "or STEPS, a comma list of reload, fuses-first, read-eeprom,\n"
     "erase, calibration, serial, program-flash, verify-flash,\n"
     "program-eeprom, verify-eeprom, fuses, lockbits, run (they\n"
     "always run in this order; serial adds 1, then stores)"},
    {"self-test", "", None, "", "the programming self-test (Support, Test Routines)"},
    {"load-project", actions::LoadWorkSpace, OpenFile, " FILE",
     "load a project: hardware, device, program files, fuses,\n"
     "lock bits, serial numbers, calibration, auto-program steps"},
    {"save-project", actions::SaveWorkspace, ProjectFile, " FILE", "save the set-up as a project"},
}};

// Each Word here is also a reserved suffix for save file names: "a:binary" means file a in binary
// format, not a file called a:binary. Adding a row therefore changes how existing names ending in
// that word are read.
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

// A hex value may be written as avrdude and C write it: 0xE4 as well as E4.
std::string_view WithoutHexPrefix(std::string_view text) {
    // A bare "0x" is left whole because nothing would remain after the prefix; the number parsers
    // then stop at the x and refuse it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return text;
}

// Being noreturn lets callers go on after a failed check without a return, as TakeCalibrationPlace
// does when it dereferences its search result.
[[noreturn]] void Usage(const std::string& message) {
    throw session::EUsageError(message);
}

// The comparison is exact, so letter case matters. Null means the word is no step, which TakeStep
// reports as false rather than as an error, leaving the caller free to try something else.
const TStepKind* FindKind(std::string_view word) {
    for (const TStepKind& kind : Kinds)
        if (kind.Word == word)
            return &kind;
    return nullptr;
}

// FILE[:FORMAT]: a known format word after the last colon is the format; anything else
// after it belongs to the file name (a:b.hex is a file of that name).
void SplitSaveFile(const std::string& text, TBatchStep& step) {
    // The whole text is the name until a format word is found; both ways out without one leave
    // step.Format at its Intel HEX default.
    step.File = text;
    // Searching from the right keeps drive letters intact: in C:\out.hex the part after the colon
    // is no format word, so the path stays whole, while C:\out.bin:binary gives the file
    // C:\out.bin and ftBinary.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return;
    const std::string_view format = std::string_view(text).substr(colon + 1);
    for (const TSaveFormat& f : Formats) {
        if (SameText(f.Word, format)) {
            // The name is cut before it is tested, so ":binary" leaves an empty name and is
            // refused.
            step.File = text.substr(0, colon);
            step.Format = f.Code;
            if (step.File.empty())
                Usage(std::string(step.Kind->Word) +
                      " needs a file name before ':" + std::string(format) + "'");
            return;
        }
    }
}

// program-fuses=low:F2,ext:FE: each byte by its slot's name, the others left as they are.
void TakeNamedFuses(std::string_view list, TBatchStep& step) {
    // The position in this list is the index into step.Values: 0 low, 1 high, 2 ext.
    constexpr std::string_view names[] = {"low", "high", "ext"};
    // Three entries are made up front and an empty one means the byte was not given. For
    // low:F2,ext:FE the result is 11110010, empty, 11111110.
    step.Values.assign(3, std::string());
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the length is npos, so substr takes all the rest as the last item.
        const std::string_view item = list.substr(0, comma);
        const std::size_t colon = item.find(':');
        const std::string_view name = item.substr(0, colon);
        std::size_t slot = 0;
        // Ends at 3 when no name matches. An item without a colon is compared whole, so "low"
        // alone would find slot 0; the separate colon test that follows is what refuses it.
        while (slot < 3 && !SameText(names[slot], name))
            ++slot;
        if (colon == std::string_view::npos || slot == 3)
            Usage("'" + std::string(item) + "' in " + step.Text +
                  " is no named byte (low:HH, high:HH or ext:HH)");
        // A filled slot proves a repeat, because empty bit texts are rejected before anything is
        // stored.
        if (!step.Values[slot].empty())
            Usage(step.Text + " names the " + std::string(names[slot]) + " byte twice");
        const std::string bits = FuseValueBits(item.substr(colon + 1));
        if (bits.empty())
            Usage("'" + std::string(item.substr(colon + 1)) + "' in " + step.Text +
                  " is no hex byte (E1) or 8-bit text (11100001)");
        step.Values[slot] = bits;
        if (comma == std::string_view::npos)
            break;
        // After a trailing comma the list is empty but the loop runs once more, and the empty item
        // then fails as an unnamed byte.
        list.remove_prefix(comma + 1);
    }
}

// Reads the positional form, where the order gives the meaning: E1,D9 is low then high. `most` is
// 3 for fuses and 1 for the lock byte. Unlike the named form, Values gets just as many entries as
// were written.
void TakeValues(std::string_view list, std::size_t most, TBatchStep& step) {
    // The word elf stands alone: Values stays empty and FromElf tells the consumer where the bytes
    // come from.
    if (SameText(list, "elf")) {
        step.FromElf = true;
        return;
    }
    // One colon anywhere switches the whole list to the named form, so the two forms cannot be
    // mixed. For the lock byte a colon is not special and fails as a bad value.
    if (most == 3 && list.find(':') != std::string_view::npos) {
        TakeNamedFuses(list, step);
        return;
    }
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        const std::string bits = FuseValueBits(item);
        // An empty item fails here too, so "program-fuses=" is an error and not the same as
        // "program-fuses" without a value.
        if (bits.empty())
            Usage("'" + std::string(item) + "' in " + step.Text +
                  " is no hex byte (E1) or 8-bit text (11100001)");
        step.Values.push_back(bits);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    // Counted after the loop, so a malformed byte is reported before a surplus one.
    if (step.Values.size() > most)
        Usage(step.Text + " takes at most " + std::to_string(most) +
              (most == 1 ? " value" : " values"));
}

// Splits KIND[,ADDR] and checks that the address is there exactly when the kind needs one. For
// example flash,1FFF sets CalibrationKind 3 and Address 8191, while end-of-flash sets kind 1 and
// leaves Address at -1.
void TakeCalibrationPlace(std::string_view value, TBatchStep& step) {
    const std::size_t comma = value.find(',');
    const std::string_view kind = value.substr(0, comma);
    struct TKindWord {
        std::string_view Word;
        int Kind;
        bool Address;
    };
    // The numbers are the ones TBatchStep::CalibrationKind documents; 0 is not used here because
    // it stands for the stored location.
    constexpr TKindWord words[] = {{"end-of-flash", 1, false},
                                   {"end-of-eeprom", 2, false},
                                   {"flash", 3, true},
                                   {"eeprom", 4, true}};
    const TKindWord* found = nullptr;
    for (const TKindWord& w : words)
        if (SameText(w.Word, kind))
            found = &w;
    if (!found)
        Usage("'" + std::string(kind) + "' in " + step.Text +
              " is no location (end-of-flash, end-of-eeprom, flash, eeprom)");
    step.CalibrationKind = found->Kind;
    const bool hasAddress = comma != std::string_view::npos;
    // Catches both mistakes at once: "flash" without an address and "end-of-flash,10" with one.
    if (found->Address != hasAddress)
        Usage(step.Text + (found->Address ? " needs a hex address: " + std::string(kind) + ",ADDR"
                                          : " takes no address"));
    if (!hasAddress)
        return;
    const std::string_view text = WithoutHexPrefix(value.substr(comma + 1));
    std::uint32_t address = 0;
    // The end pointer must reach the end of the text, since from_chars stops quietly at the first
    // foreign character: 1FFG would otherwise be read as 1FF. A second comma is refused the same
    // way.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), address, 16);
    // The upper limit keeps the later cast to a signed 32-bit value from going negative, where -1
    // already means that no address was given.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
        address > 0x7FFFFFFF)
        Usage("'" + std::string(text) + "' in " + step.Text + " is no hex address");
    step.Address = static_cast<std::int32_t>(address);
}

// Hexadecimal unless marked with d: or D:, so serial=100 is 256 and serial=d:100 is 100.
void TakeSerial(std::string_view value, TBatchStep& step) {
    int base = 16;
    if (value.starts_with("d:") || value.starts_with("D:")) {
        base = 10;
        value.remove_prefix(2);
    } else {
        // The prefix is dropped only in the hexadecimal case; d:0x10 stops at the x and is
        // refused.
        value = WithoutHexPrefix(value);
    }
    // Parsed in 64 bits and then held to 32, so hexadecimal 100000000 is read in full but refused
    // for being above FFFFFFFF.
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number, base);
    if (value.empty() || ec != std::errc{} || end != value.data() + value.size() ||
        number > 0xFFFFFFFF)
        Usage("'" + std::string(value) + "' in " + step.Text + " is no " +
              (base == 16 ? "hexadecimal" : "decimal") + " serial number of up to 32 bits");
    step.Serial = static_cast<std::uint32_t>(number);
}

// Sets one flag per named step. The order of the list is not kept, and naming a step twice has no
// further effect.
void TakeAutoProgramSteps(std::string_view list, TBatchStep& step) {
    TAutoProgramOptions options;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view word = list.substr(0, comma);
        const std::optional<int> found = FindAutoProgramStep(word);
        if (!found) {
            // The message lists the words from AutoProgramStepWord, so it follows that list when
            // steps are added.
            std::string words;
            for (int i = 0; i < AutoProgramStepCount; ++i)
                words += std::string(i ? ", " : "") + std::string(AutoProgramStepWord(i));
            Usage("'" + std::string(word) + "' in " + step.Text + " is no auto-program step (" +
                  words + ")");
        }
        options.Checked[*found] = true;
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    // Assigned once the whole list has parsed. An engaged optional means these steps are used
    // instead of the stored ones.
    step.AutoProgram = options;
}

// Called by TakeStep only when an '=' was written. step.Kind and step.Text must already be set,
// because the parsers choose by the one and quote the other in their messages.
void TakeValueOfStep(std::string_view value, TBatchStep& step) {
    switch (step.Kind->Argument) {
    case AutoProgramSteps:
        TakeAutoProgramSteps(value, step);
        break;
    case FuseValues:
    case LockValue:
        // The limit also decides whether names such as low: are accepted, since TakeValues looks
        // for them only when it is 3.
        TakeValues(value, step.Kind->Argument == FuseValues ? 3 : 1, step);
        break;
    case CalibrationPlace:
        TakeCalibrationPlace(value, step);
        break;
    case SerialNumber:
        TakeSerial(value, step);
        break;
    case ChecksumName: {
        const auto algorithm = FindChecksum(value);
        if (!algorithm)
            Usage("'" + std::string(value) + "' in " + step.Text +
                  " is no checksum (crc16, crc16-ccitt, crc32, xor16, xor32)");
        // Stores the name from the checksum list rather than the word as typed; an empty Algorithm
        // remains the sign for all five.
        step.Algorithm = ChecksumKind(*algorithm).Name;
        break;
    }
    case Count: {
        // A signed type lets "-5" parse so that the range test can refuse it; zero is accepted.
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size() || n < 0)
            Usage("'" + std::string(value) + "' in " + step.Text + " is no decimal number");
        // The number is only checked here and passed on as text, just as it was typed, leading
        // zeros included.
        step.CountText = std::string(value);
        break;
    }
    default:
        break;
    }
}

// A new argument type that takes an '=' value must be added here as well as in TakeValueOfStep, or
// TakeStep refuses the value before it is parsed.
bool TakesValue(TStepArgument argument) {
    return argument == FuseValues || argument == LockValue || argument == CalibrationPlace ||
           argument == SerialNumber || argument == ChecksumName || argument == Count ||
           argument == AutoProgramSteps;
}

// The other value-taking kinds have a meaning without one, such as the stored location or all
// checksums, so only these two insist on it.
bool NeedsValue(TStepArgument argument) {
    return argument == SerialNumber || argument == Count;
}

} // namespace

// The prefixes cover any later step whose word begins with clear- or fill-, so such a name commits
// the step to this rule. "serial" is compared whole, which keeps store-serial out.
bool EndsWithoutLine(const TStepKind& kind) {
    return kind.Word.starts_with("clear-") || kind.Word.starts_with("fill-") ||
           kind.Word == "checksums" || kind.Word == "serial";
}

// Accepts "--serial-size 3", moving i by two, and "--serial-size=3", moving it by one. When no
// name matches, i is untouched and the result is false, so the caller can try another parser. i
// must be a valid index on entry.
bool TakeSerialOption(std::span<const std::string> args, std::size_t& i,
                      TBatchSerialOptions& options) {
    const std::string_view arg = args[i];
    for (std::string_view name : {"--serial-mode", "--serial-size", "--serial-location"}) {
        std::string value;
        if (arg == name) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                Usage("option " + std::string(name) + " needs a value");
            value = args[i + 1];
            i += 2;
        } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
            // An empty value after '=' is let through here, because each of the three checks below
            // refuses it.
            value = std::string(arg.substr(name.size() + 1));
            ++i;
        } else {
            continue;
        }
        if (name == "--serial-mode") {
            if (SameText(value, "flash"))
                options.Mode = 1;
            else if (SameText(value, "eeprom"))
                options.Mode = 2;
            else
                Usage("--serial-mode is flash or eeprom, not '" + value + "'");
        } else if (name == "--serial-size") {
            if (value != "2" && value != "3" && value != "4")
                Usage("--serial-size is 2, 3 or 4 bytes, not '" + value + "'");
            // The check above leaves a single digit, so the subtraction maps 2, 3 and 4 to the 0,
            // 1 and 2 that TBatchSerialOptions::Size holds.
            options.Size = value[0] - '2';
        } else {
            std::uint32_t location = 0;
            // A separate string is built before the assignment, since the view returned points
            // into value itself.
            value = std::string(WithoutHexPrefix(value));
            const auto [end, ec] =
                std::from_chars(value.data(), value.data() + value.size(), location, 16);
            if (value.empty() || ec != std::errc{} || end != value.data() + value.size() ||
                location > 0xFFFFFF)
                Usage("--serial-location needs a hex address of up to 6 digits, not '" + value +
                      "'");
            options.Location = location;
        }
        return true;
    }
    return false;
}

// Follows the same pattern as TakeSerialOption: i moves past what was taken, or stays put when the
// result is false.
bool TakeRunOption(std::span<const std::string> args, std::size_t& i, TBatchRunOptions& options) {
    const std::string_view arg = args[i];
    // A plain flag: only the exact spelling matches, so "--no-read-check=1" is not taken here.
    if (arg == "--no-read-check") {
        options.ReadCheck = false;
        ++i;
        return true;
    }
    for (std::string_view name : {"--log", "--repeat"}) {
        std::string value;
        if (arg == name) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                Usage("option " + std::string(name) + " needs a value");
            value = args[i + 1];
            i += 2;
        } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
            value = std::string(arg.substr(name.size() + 1));
            // Tested here because --log accepts any text, and an empty file name would otherwise
            // get through.
            if (value.empty())
                Usage("option " + std::string(name) + " needs a value");
            ++i;
        } else {
            continue;
        }
        if (name == "--log") {
            options.Log = value;
        } else {
            // Zero is a valid count, meaning until stopped, and the optional tells it apart from
            // no --repeat at all. A number too large for 32 bits comes back as an error from
            // from_chars.
            std::uint32_t n = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc{} || end != value.data() + value.size())
                Usage("--repeat needs a decimal number of boards (0: until stopped), not '" +
                      value + "'");
            options.Repeat = n;
        }
        return true;
    }
    return false;
}

// Written by hand and not built from a table, so an option added to TakeRunOption needs its own
// lines here, with the text starting at column 22.
std::string RunOptionsHelp() {
    return "  --log FILE          append one CSV record per auto-program run to FILE\n"
           "  --repeat N          run the steps for N boards (0: until q or the end of input),\n"
           "                      waiting for Enter between boards; the last line counts\n"
           "                      the boards that succeeded and failed\n"
           "  --no-read-check     read Flash and EEPROM once; by default each read is taken\n"
           "                      twice and a difference fails it (fuse and lock reads always)\n";
}

std::string SerialOptionsHelp() {
    return "  --serial-mode flash|eeprom\n"
           "                      the buffer store-serial writes the serial number into\n"
           "  --serial-size 2|3|4 the serial number's bytes (default 2)\n"
           "  --serial-location HEX\n"
           "                      the address of its first byte (default 0)\n";
}

// The span refers to the static table, so it and pointers to its rows stay valid for the whole
// run.
std::span<const TStepKind> StepKinds() {
    return Kinds;
}

std::span<const TSaveFormat> SaveFormats() {
    return Formats;
}

// Tells the two forms apart by length: two characters are a hex byte, eight are bits. "10" is
// therefore 10h, giving 00010000, and not a short bit text.
std::string FuseValueBits(std::string_view value) {
    // Remembered because the prefix is gone afterwards: without it 0x11100001 would pass as an
    // 8-bit text.
    const bool hex = value.size() != WithoutHexPrefix(value).size();
    value = WithoutHexPrefix(value);
    // The casts matter: isxdigit is undefined for negative values, which a plain char can hold.
    if (value.size() == 2 && std::isxdigit(static_cast<unsigned char>(value[0])) &&
        std::isxdigit(static_cast<unsigned char>(value[1])))
        return ByteToBits(HexPairToByte(value));
    if (!hex && value.size() == 8 && value.find_first_not_of("01") == std::string_view::npos)
        return std::string(value);
    return {};
}

bool TakeStep(std::span<const std::string> args, std::size_t& i, std::vector<TBatchStep>& steps) {
    const std::string& word = args[i];
    // Without an '=' the result is npos and the whole word is looked up. Only the step word is
    // split, so an '=' inside a file name, which is the next argument, does no harm.
    const std::size_t equals = word.find('=');
    const TStepKind* kind = FindKind(std::string_view(word).substr(0, equals));
    if (!kind)
        return false;
    TBatchStep step;
    step.Kind = kind;
    // Set before any value is parsed, as the error messages quote it.
    step.Text = word;
    // A file also cannot be given this way: load-flash=a.hex is refused, since the name must be
    // the next word.
    if (equals != std::string::npos && !TakesValue(kind->Argument))
        Usage("step " + std::string(kind->Word) + " takes no '=' value");
    if (equals == std::string::npos && NeedsValue(kind->Argument))
        Usage("step " + std::string(kind->Word) + " needs a value: " + std::string(kind->Word) +
              std::string(kind->ArgumentText));
    ++i;
    switch (kind->Argument) {
    case OpenFile:
    case SaveFile:
    case ProjectFile:
        // The next word is taken as the file name whatever it says, so "load-flash erase" loads a
        // file called erase.
        if (i >= args.size() || args[i].empty())
            Usage("step " + std::string(kind->Word) + " needs a file name");
        step.Text += " " + args[i];
        // Only this kind looks for a format suffix; for the other file kinds a name like x:binary
        // is kept as it is.
        if (kind->Argument == SaveFile)
            SplitSaveFile(args[i], step);
        else
            step.File = args[i];
        ++i;
        break;
    case None:
        break;
    default:
        // Without a value the fields keep their defaults, which mean the stored or current
        // settings.
        if (equals != std::string::npos)
            TakeValueOfStep(std::string_view(word).substr(equals + 1), step);
        break;
    }
    // Reached only when parsing succeeded, so a step that throws never enters the list.
    steps.push_back(std::move(step));
    return true;
}

std::string StepsHelp() {
    constexpr std::size_t column = 34;
    std::string text;
    for (const TStepKind& kind : Kinds) {
        std::string line = "  " + std::string(kind.Word) + std::string(kind.ArgumentText);
        // Two spaces at least separate word and help. "program-fuses" with its argument text fills
        // all 34 columns, so its first help line begins at 36 while the following ones begin at
        // 34.
        line.resize(std::max(line.size() + 2, column), ' ');
        std::string_view help = kind.Help;
        // Each pass prints one line of help; the word stands in front of the first, and blanks
        // replace it from then on.
        for (std::size_t cut; (cut = help.find('\n')) != std::string_view::npos;) {
            text += line + std::string(help.substr(0, cut)) + "\n";
            line.assign(column, ' ');
            help.remove_prefix(cut + 1);
        }
        text += line + std::string(help) + "\n";
    }
    return text;
}

std::string FuseBytesHelp(THardwareMask mask) {
    // Grouped by the bytes program-fuses takes; ATmega163/323 keep their second byte in
    // the extended slot, so it is named ext there.
    constexpr std::string_view groups[] = {"none", "low", "low, high", "low, ext",
                                           "low, high, ext"};
    std::vector<std::string> names[std::size(groups)];
    const TDeviceList& list = DeviceCatalogue();
    for (int i = 0; i < list.DeviceCount(); ++i) {
        const TDevice& device = list.DeviceAt(i);
        // A device without options for this hardware is left out altogether, not listed under
        // "none".
        const TDeviceOptions* options = device.FindOptions(mask);
        if (options == nullptr)
            continue;
        // Group 0 is kept when the fuses cannot be written or there is no low byte, whatever other
        // slots exist.
        std::size_t group = 0;
        if ((options->Capabilities & dcWriteFuses) != 0 && options->LowFuse) {
            const bool high = options->HighFuse != nullptr;
            const bool ext = options->ExtFuse != nullptr;
            // The result is an index into groups, so the two must change together. A device with
            // low and ext but no high gets 3.
            group = high && ext ? 4 : ext ? 3 : high ? 2 : 1;
        }
        names[group].push_back(device.Name);
    }
    std::string text;
    for (std::size_t g = 0; g < std::size(groups); ++g) {
        if (names[g].empty())
            continue;
        std::string line = "  " + std::string(groups[g]) + ":";
        for (const std::string& name : names[g]) {
            // Wraps before a name that would pass column 78. The new line starts with three
            // blanks, and the one before each name makes the indent four.
            if (line.size() + 1 + name.size() > 78) {
                text += line + "\n";
                line = "   ";
            }
            line += " " + name;
        }
        text += line + "\n";
    }
    return text;
}

std::string FormatsHelp() {
    std::string text;
    for (const TSaveFormat& format : Formats) {
        std::string line = "  " + std::string(format.Word);
        // Resizing also cuts, so a format word must stay under 16 characters to keep a gap;
        // ext-tektronix, the longest, ends at column 15.
        line.resize(18, ' ');
        text += line + std::string(format.Help) + "\n";
    }
    return text;
}

// File is compared after the format was split off, so "save-flash -:binary" counts. save-fuses is
// tested by its word because its argument kind is OpenFile, which it shares with the load steps,
// and those do not write.
bool WritesToStandardOutput(std::span<const TBatchStep> steps) {
    return std::any_of(steps.begin(), steps.end(), [](const TBatchStep& step) {
        return step.File == StandardOutputName &&
               (step.Kind->Argument == TStepArgument::SaveFile || step.Kind->Word == "save-fuses");
    });
}

} // namespace zel::cli
