#include "sim/SimFaults.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace zel::sim {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

[[noreturn]] void Bad(std::string_view item, std::string_view why) {
    throw std::invalid_argument("simulator option \"" + std::string(item) +
                                "\": " + std::string(why));
}

std::uint32_t Number(std::string_view item, std::string_view value, int base, std::uint32_t max) {
    if (base == 16 && (value.starts_with("0x") || value.starts_with("0X")))
        value.remove_prefix(2);
    std::uint32_t result = 0;
    const auto* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, result, base);
    if (value.empty() || ec != std::errc() || ptr != end || result > max)
        Bad(item, base == 16 ? "expected a hexadecimal number" : "expected a number");
    return result;
}

void Flag(bool& field, std::string_view item, std::string_view value) {
    if (!value.empty())
        Bad(item, "takes no value");
    field = true;
}

std::string_view NeedValue(std::string_view item, std::string_view value) {
    if (value.empty())
        Bad(item, "needs a value");
    return value;
}

constexpr TSimWord Words[] = {
    {"realtime", "", "real waits, and the board's wire and write timing",
     [](TSimFaults& f, auto item, auto value) { Flag(f.RealTime, item, value); }},
    {"chip", "NAME", "the target is this catalogue device instead of the selected one",
     [](TSimFaults& f, auto item, auto value) { f.Chip = std::string(NeedValue(item, value)); }},
    {"no-board", "", "nothing answers: parallel lines float high, serial bytes vanish",
     [](TSimFaults& f, auto item, auto value) { Flag(f.NoBoard, item, value); }},
    {"wrong-id", "", "the board identifies itself with a text no driver accepts",
     [](TSimFaults& f, auto item, auto value) { Flag(f.WrongId, item, value); }},
    {"id", "edition|base|generic", "identify as this edition (edition is the default)",
     [](TSimFaults& f, auto item, auto value) {
         value = NeedValue(item, value);
         if (value == "edition")
             f.Identity = TSimIdentity::Edition;
         else if (value == "base")
             f.Identity = TSimIdentity::BaseProduct;
         else if (value == "generic")
             f.Identity = TSimIdentity::Generic;
         else
             Bad(item, "expected edition, base or generic");
     }},
    {"firmware", "HHHH", "report this firmware version (hex) instead of the required one",
     [](TSimFaults& f, auto item, auto value) {
         f.Firmware = static_cast<std::uint16_t>(Number(item, NeedValue(item, value), 16, 0xFFFF));
     }},
    {"no-target", "", "the target does not answer: every target command answers '?','C'",
     [](TSimFaults& f, auto item, auto value) { Flag(f.NoTarget, item, value); }},
    {"bad-checksum", "",
     "writes ('B', 'Q', 'G', fuses, lock) answer with a checksum error; @N: the Nth only",
     [](TSimFaults& f, auto item, auto value) { Flag(f.BadChecksum, item, value); },
     [](TSimFaults& f, std::uint32_t n) { f.BadChecksumAt = n; }},
    {"verify-fail", "", "writes answer with a verify error (data written); @N: the Nth only",
     [](TSimFaults& f, auto item, auto value) { Flag(f.VerifyFail, item, value); },
     [](TSimFaults& f, std::uint32_t n) { f.VerifyFailAt = n; }},
    {"garble", "N", "the Nth byte the board sends (counted from 1) arrives inverted",
     [](TSimFaults& f, auto item, auto value) {
         f.GarbleByte = Number(item, NeedValue(item, value), 10, 0xFFFFFFFF);
         if (f.GarbleByte == 0)
             Bad(item, "bytes are counted from 1");
     }},
    {"bad-echo", "", "the parallel receive echo is not 0x2A (no effect on the serial link)",
     [](TSimFaults& f, auto item, auto value) { Flag(f.BadEcho, item, value); }},
    {"stall", "N", "the board stops answering after sending N bytes",
     [](TSimFaults& f, auto item, auto value) {
         f.StallAfter = Number(item, NeedValue(item, value), 10, 0xFFFFFFFF);
     }},
    {"stuck", "ADDR", "this Flash byte (hex) keeps its old value; may be given more than once",
     [](TSimFaults& f, auto item, auto value) {
         f.StuckCells.push_back(Number(item, NeedValue(item, value), 16, 0xFFFFFFFF));
     }},
    {"no-erase", "", "chip erase answers success and changes nothing",
     [](TSimFaults& f, auto item, auto value) { Flag(f.NoErase, item, value); }},
    {"state", "FILE", "keep the chip and an unfinished command in FILE between runs",
     [](TSimFaults& f, auto item, auto value) {
         f.StateFile = std::string(NeedValue(item, value));
     }},
    {"hv-recover", "", "high-voltage recovery: the chip's fuses are back to the factory's",
     [](TSimFaults& f, auto item, auto value) { Flag(f.HvRecover, item, value); }},
};

void AddItem(TSimFaults& faults, std::string_view item) {
    const auto eq = item.find('=');
    std::string_view name = Trim(item.substr(0, eq));
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? Trim(item.substr(eq + 1)) : std::string_view{};
    const auto at = name.find('@');
    const std::string_view count = at == std::string_view::npos ? "" : Trim(name.substr(at + 1));
    if (at != std::string_view::npos)
        name = Trim(name.substr(0, at));
    for (const TSimWord& word : Words) {
        if (word.Name != name)
            continue;
        if (hasValue && value.empty())
            Bad(item, word.Value.empty() ? "takes no value" : "needs a value");
        if (at != std::string_view::npos && word.Count == nullptr)
            Bad(item, "takes no count");
        word.Apply(faults, item, value);
        if (at != std::string_view::npos) {
            const std::uint32_t n = Number(item, count, 10, 0xFFFFFFFF);
            if (n == 0)
                Bad(item, "writes are counted from 1");
            word.Count(faults, n);
        }
        return;
    }
    Bad(item, "unknown name");
}

} // namespace

std::span<const TSimWord> SimWords() {
    return Words;
}

std::string SimWordsHelp(std::string_view indent) {
    std::string text;
    for (const TSimWord& word : Words) {
        std::string left(word.Name);
        if (word.Count != nullptr)
            left += "[@N]";
        if (!word.Value.empty())
            left += "=" + std::string(word.Value);
        text += std::string(indent) + left;
        text += left.size() < 16 ? std::string(16 - left.size(), ' ') : std::string("  ");
        text += std::string(word.Help) + "\n";
    }
    return text;
}

void AddSimFaults(TSimFaults& faults, std::string_view list) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        if (!item.empty())
            AddItem(faults, item);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
}

TSimFaults ParseSimFaults(std::string_view list) {
    TSimFaults faults;
    AddSimFaults(faults, list);
    return faults;
}

} // namespace zel::sim
