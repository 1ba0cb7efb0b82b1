#include "fuses/FuseReview.h"

#include "base/TextCase.h"
#include "fuses/ClockBits.h"
#include "fuses/FuseBits.h"

#include <algorithm>
#include <array>

namespace zel {

namespace {

// Every map letter: the bit's datasheet name and what it does when programmed (0).
struct TBitName {
    char Letter;
    const char* Name;
    const char* Meaning;
};

constexpr std::array<TBitName, 46> BitNames{{
    {'A', "CKSEL0", "clock select bit 0"},
    {'B', "CKSEL1", "clock select bit 1"},
    {'C', "CKSEL2", "clock select bit 2"},
    {'F', "CKSEL3", "clock select bit 3"},
    {'D', "RSTDISBL", "reset pin is I/O"},
    {'E', "FSTRT", "fast start-up"},
    {'G', "OCDEN", "on-chip debugging enabled"},
    {'H', "BODEN", "brown-out detector enabled"},
    {'I', "BODLEVEL", "brown-out detector at the higher level"},
    {'J', "INTCAP", "internal load capacitors enabled"},
    {'K', "SPIEN", "serial programming enabled"},
    {'L', "RCEN", "clock from the internal RC oscillator"},
    {'M', "FSTRT", "fast start-up"},
    {'N', "BOOTRST", "reset starts the boot loader"},
    {'O', "BOOTSZ0", "boot block size bit 0"},
    {'P', "BOOTSZ1", "boot block size bit 1"},
    {'Q', "EESAVE", "EEPROM kept through a chip erase"},
    {'R', "SUT0", "start-up time bit 0"},
    {'S', "SUT1", "start-up time bit 1"},
    {'T', "LB1", "no further programming of Flash and EEPROM"},
    {'U', "LB2", "no further reads of Flash and EEPROM, with LB1"},
    {'V', "BLB01", "no SPM writes to the application section"},
    {'W', "BLB02", "no LPM reads from the application section"},
    {'X', "BLB11", "no SPM writes to the boot loader section"},
    {'Y', "BLB12", "no LPM reads from the boot loader section"},
    {'Z', "JTAGEN", "JTAG interface enabled"},
    {'!', "CKOPT", "oscillator options (full swing, higher frequencies)"},
    {'$', "M103C", "ATmega103 compatibility mode"},
    {'+', "WDTON", "watchdog always on"},
    {'a', "S8515C", "AT90S4414/8515 compatibility mode"},
    {'b', "S8535C", "AT90S8535 compatibility mode"},
    {'c', "PLLCK", "PLL as the system clock"},
    {'d', "M161C", "ATmega161 compatibility mode"},
    {'e', "CKDIV8", "clock divided by 8"},
    {'f', "CKOUT", "clock output on a port pin"},
    {'g', "BODLEVEL0", "brown-out level bit 0"},
    {'h', "BODLEVEL1", "brown-out level bit 1"},
    {'i', "BODLEVEL2", "brown-out level bit 2"},
    {'j', "SELFPRGEN", "self-programming enabled"},
    {'k', "DWEN", "debugWIRE enabled"},
    {'l', "PSC2RB", "PSC2 reset behaviour"},
    {'m', "PSC1RB", "PSC1 reset behaviour"},
    {'n', "PSC0RB", "PSC0 reset behaviour"},
    {'o', "PSCRV", "PSCOUT reset value"},
    {'w', "HWBE", "hardware boot pin enabled"},
    {'y', "CFD", "clock failure detection disabled"},
}};

// The lock bits' letters name fuse bits nowhere else, and the fuse letters none of the lock
// byte's ('X' stands in fuse maps of option sets that never apply).
bool IsLockLetter(char letter) {
    return letter >= 'T' && letter <= 'Y';
}

const TBitName* FindBit(char letter, TFuseByte byte) {
    if (IsLockLetter(letter) != (byte == TFuseByte::Lock))
        return nullptr;
    const auto it =
        std::ranges::find_if(BitNames, [letter](const TBitName& b) { return b.Letter == letter; });
    return it == BitNames.end() ? nullptr : &*it;
}

const char* StateName(char bit) {
    return bit == '0' ? "programmed" : bit == '1' ? "unprogrammed" : "unknown";
}

// The chip's value of a letter: its bit in the read layout, '?' where the read lacks it.
char ChipBit(const TFuseReviewByte& byte, char letter) {
    if (!byte.Chip)
        return '?';
    const char c = fusebits::ValueAt(byte.ReadMap, *byte.Chip, letter);
    return c == '0' || c == '1' ? c : '?';
}

// The operation line's name of a byte's value.
const char* LogName(TFuseByte byte) {
    switch (byte) {
    case TFuseByte::Low:
        return "Fuses";
    case TFuseByte::High:
        return "HighFuses";
    case TFuseByte::Ext:
        return "ExtFuses";
    case TFuseByte::Lock:
        return "Lockbits";
    }
    return "";
}

bool NeedsBoardClock(TClockKind kind) {
    return kind == TClockKind::ExternalClock || kind == TClockKind::Crystal ||
           kind == TClockKind::ExternalRC || kind == TClockKind::Reserved;
}

// Line c of the clock text without its bit pattern ("0010 : "), or empty.
std::string ClockLine(const std::vector<std::string>& lines, int c) {
    if (c < 0 || static_cast<std::size_t>(c) >= lines.size())
        return {};
    std::string_view line = lines[static_cast<std::size_t>(c)];
    if (const auto colon = line.find(" : ");
        colon != std::string_view::npos &&
        line.substr(0, colon).find_first_not_of("01") == std::string_view::npos)
        line.remove_prefix(colon + 3);
    return std::string(line);
}

class TReviewer {
public:
    explicit TReviewer(const TFuseReviewInput& input) : input_(input) {}

    std::vector<TFuseChange> Run() {
        bool clock = false;
        for (const TFuseReviewByte& byte : input_.Bytes) {
            if (byte.Byte == TFuseByte::Lock) {
                ReviewLock(byte);
                continue;
            }
            ReviewFuses(byte);
            // The clock source after the CKSEL bits of its byte, as their summary.
            if (!clock && fusebits::HasLetter(byte.WriteMap, 'A')) {
                ReviewClock(byte);
                clock = true;
            }
        }
        return std::move(changes_);
    }

private:
    void ReviewFuses(const TFuseReviewByte& byte) {
        for (std::size_t pos = 0; pos < byte.WriteMap.size() && pos < 8; ++pos) {
            const char letter = byte.WriteMap[pos];
            if (fusebits::LetterPos(byte.WriteMap, letter) != static_cast<int>(pos))
                continue; // a later occurrence takes no part
            const TBitName* bit = FindBit(letter, byte.Byte);
            if (!bit)
                continue;
            const char was = ChipBit(byte, letter);
            const char becomes = byte.Written.size() > pos && byte.Written[pos] == '1' ? '1' : '0';
            if (was == becomes)
                continue;
            TFuseChange change = BitChange(byte, static_cast<int>(pos), *bit, was, becomes);
            MarkFuse(change);
            // A bit the chip's value does not show is listed only when it matters.
            if (was == '?' && !change.Marked())
                continue;
            changes_.push_back(std::move(change));
        }
    }

    void MarkFuse(TFuseChange& change) const {
        const bool programmed = change.Becomes == "programmed";
        switch (change.Letter) {
        case 'D':
            if (programmed)
                Mark(change, TFuseRisk::ResetDisabled,
                     "the reset pin becomes an I/O pin: the chip can no longer be programmed "
                     "in-system, only with high-voltage programming");
            break;
        case 'k':
            if (programmed)
                Mark(change, TFuseRisk::DebugWire,
                     "the reset pin carries debugWIRE: in-system programming stops until a "
                     "debugger turns debugWIRE off");
            break;
        case 'K':
            if (!programmed)
                Mark(change, TFuseRisk::SerialProgramming,
                     "serial programming is turned off: the chip can no longer be programmed "
                     "in-system");
            break;
        case 'L':
            if (!programmed)
                Mark(change, TFuseRisk::ClockSource,
                     "the chip leaves its internal RC oscillator for an external clock or "
                     "crystal: without one on the board it stops and cannot be programmed");
            break;
        case 'e':
            if (programmed)
                Mark(change, TFuseRisk::ClockDivider,
                     "the chip's clock drops to an eighth: programming at the ISP speed \"" +
                         input_.SpeedName +
                         "\" may then be too fast for it; choose a slower speed in the setup");
            break;
        default:
            break;
        }
    }

    void ReviewLock(const TFuseReviewByte& byte) {
        for (std::size_t pos = 0; pos < byte.WriteMap.size() && pos < 8; ++pos) {
            const char letter = byte.WriteMap[pos];
            if (fusebits::LetterPos(byte.WriteMap, letter) != static_cast<int>(pos))
                continue;
            const TBitName* bit = FindBit(letter, byte.Byte);
            if (!bit)
                continue;
            const char was = ChipBit(byte, letter);
            const char becomes = byte.Written.size() > pos && byte.Written[pos] == '1' ? '1' : '0';
            if (was == becomes || was == '?')
                continue;
            TFuseChange change = BitChange(byte, static_cast<int>(pos), *bit, was, becomes);
            if (was == '0')
                change.Becomes += " (a lock bit is cleared by a chip erase only)";
            changes_.push_back(std::move(change));
        }
        // Mode 3 (LB1 and LB2 programmed): what is read afterwards is not the chip's memory.
        const auto locked = [](char lb1, char lb2) { return lb1 == '0' && lb2 == '0'; };
        const char lb1 = fusebits::ValueAt(byte.WriteMap, byte.Written, 'T');
        const char lb2 = fusebits::ValueAt(byte.WriteMap, byte.Written, 'U');
        if (!locked(lb1, lb2) || locked(ChipBit(byte, 'T'), ChipBit(byte, 'U')))
            return;
        TFuseChange mode;
        mode.Byte = byte.Byte;
        mode.Name = "Lock mode";
        mode.Meaning = "protection of Flash and EEPROM";
        mode.Was = byte.Chip ? LockModeName(ChipBit(byte, 'T'), ChipBit(byte, 'U')) : "unknown";
        mode.Becomes = LockModeName(lb1, lb2);
        Mark(mode, TFuseRisk::ReadLock,
             "Flash and EEPROM then read back as a locked pattern: a verify or read after "
             "this fails until a chip erase");
        changes_.push_back(std::move(mode));
    }

    static std::string LockModeName(char lb1, char lb2) {
        if (lb1 == '0' && lb2 == '0')
            return "Mode 3 (no further reads or writes)";
        if (lb1 == '0' || lb2 == '0')
            return "Mode 2 (no further writes)";
        return "Mode 1 (no protection)";
    }

    // The clock source before and after, from the CKSEL bits of the byte that holds them.
    void ReviewClock(const TFuseReviewByte& byte) {
        int was = 0, becomes = 0;
        bool known = true;
        for (const auto& bit : clockbits::CkselBits) {
            if (!fusebits::HasLetter(byte.WriteMap, bit.Letter))
                continue;
            const char chip = ChipBit(byte, bit.Letter);
            known = known && chip != '?';
            if (chip == '1')
                was += bit.Weight;
            if (fusebits::IsOne(byte.WriteMap, byte.Written, bit.Letter))
                becomes += bit.Weight;
        }
        if (known && was == becomes)
            return;
        const std::vector<std::string> lines = fusebits::SplitLines(input_.ClockHelp);
        TFuseChange change;
        change.Byte = byte.Byte;
        change.Name = "Clock source";
        change.Meaning = "the chip's clock (CKSEL)";
        change.Was = known ? ClockLine(lines, was) : "unknown";
        change.Becomes = ClockLine(lines, becomes);
        if (change.Was.empty())
            change.Was = "CKSEL " + std::to_string(was);
        if (change.Becomes.empty())
            change.Becomes = "CKSEL " + std::to_string(becomes);
        const TClockKind from = known ? ClockKindOf(ClockLine(lines, was)) : TClockKind::Unknown;
        const TClockKind to = ClockKindOf(ClockLine(lines, becomes));
        if (NeedsBoardClock(to) && to != from) {
            const bool external = to == TClockKind::ExternalClock;
            Mark(change, TFuseRisk::ClockSource,
                 std::string(to == TClockKind::Reserved  ? "a reserved clock setting"
                             : external                  ? "an external clock"
                             : to == TClockKind::Crystal ? "a crystal or resonator"
                                                         : "an external RC network") +
                     (from == TClockKind::Internal ? " is chosen while the chip runs on its "
                                                     "internal RC oscillator"
                                                   : " is chosen") +
                     ": without it on the board the chip stops and cannot be programmed "
                     "in-system");
        }
        changes_.push_back(std::move(change));
    }

    static TFuseChange BitChange(const TFuseReviewByte& byte, int pos, const TBitName& bit,
                                 char was, char becomes) {
        TFuseChange change;
        change.Byte = byte.Byte;
        change.Bit = 7 - pos;
        change.Letter = bit.Letter;
        change.Name = bit.Name;
        change.Meaning = bit.Meaning;
        change.Was = StateName(was);
        change.Becomes = StateName(becomes);
        return change;
    }

    static void Mark(TFuseChange& change, TFuseRisk risk, std::string warning) {
        change.Risk = risk;
        change.Warning = std::move(warning);
    }

    const TFuseReviewInput& input_;
    std::vector<TFuseChange> changes_;
};

} // namespace

std::string_view FuseByteName(TFuseByte byte) {
    switch (byte) {
    case TFuseByte::Low:
        return "Low Fuse";
    case TFuseByte::High:
        return "High Fuse";
    case TFuseByte::Ext:
        return "Extended Fuse";
    case TFuseByte::Lock:
        return "Lock Bits";
    }
    return "";
}

std::string TFuseChange::Line() const {
    std::string line(FuseByteName(Byte));
    if (Bit >= 0)
        line += " bit " + std::to_string(Bit) + " " + Name + " (" + Meaning + ")";
    else
        line += " " + Name;
    line += ": " + Was + " -> " + Becomes;
    if (Marked())
        line += " - CAUTION: " + Warning;
    return line;
}

TFuseReview::TFuseReview(const TFuseReviewInput& input) : changes_(TReviewer(input).Run()) {
    for (const TFuseReviewByte& byte : input.Bytes)
        written_ += std::string(" ") + LogName(byte.Byte) + "=" + byte.Written;
}

bool TFuseReview::AnyMarked() const {
    return std::ranges::any_of(changes_, &TFuseChange::Marked);
}

TClockKind ClockKindOf(std::string_view line) {
    const auto has = [line](std::string_view word) {
        for (std::size_t i = 0; i + word.size() <= line.size(); ++i)
            if (SameText(line.substr(i, word.size()), word))
                return true;
        return false;
    };
    if (has("reserved"))
        return TClockKind::Reserved;
    // The PLL and the watchdog oscillator run from inside the chip too.
    if (has("Internal") || has("Watchdog") || has("PLL"))
        return TClockKind::Internal;
    if (has("Crystal") || has("Cryatal") || has("Resonator") || has("Low-Frequency") ||
        has("Low Frequency"))
        return TClockKind::Crystal;
    if (has("External RC"))
        return TClockKind::ExternalRC;
    if (has("External"))
        return TClockKind::ExternalClock;
    return TClockKind::Unknown;
}

std::vector<std::string> BitsNotAsRequested(TFuseByte byte, std::string_view map,
                                            std::string_view requested, std::string_view written) {
    std::vector<std::string> texts;
    for (std::size_t pos = 0; pos < 8 && pos < requested.size() && pos < written.size(); ++pos) {
        const char asked = requested[pos] == '1' ? '1' : '0';
        const char given = written[pos] == '1' ? '1' : '0';
        if (asked == given)
            continue;
        const char letter = pos < map.size() ? map[pos] : '\0';
        const TBitName* bit = FindBit(letter, byte);
        std::string name = bit ? bit->Name : "bit " + std::to_string(7 - pos);
        std::string text =
            name + " is written " + StateName(given) + ", the value asked for " + StateName(asked);
        if (letter == 'K')
            text += " (serial programming cannot turn SPIEN off)";
        else if (!bit)
            text += " (a fixed bit of this byte)";
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace zel
