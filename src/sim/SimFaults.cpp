#include "sim/SimFaults.h"

#include <charconv>
#include <stdexcept>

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

void AddItem(TSimFaults& faults, std::string_view item) {
    const auto eq = item.find('=');
    const std::string_view name = Trim(item.substr(0, eq));
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? Trim(item.substr(eq + 1)) : std::string_view{};

    auto flag = [&](bool& field) {
        if (hasValue)
            Bad(item, "takes no value");
        field = true;
    };
    auto needValue = [&] {
        if (!hasValue || value.empty())
            Bad(item, "needs a value");
    };

    if (name == "no-board") {
        flag(faults.NoBoard);
    } else if (name == "wrong-id") {
        flag(faults.WrongId);
    } else if (name == "no-target") {
        flag(faults.NoTarget);
    } else if (name == "bad-checksum") {
        flag(faults.BadChecksum);
    } else if (name == "verify-fail") {
        flag(faults.VerifyFail);
    } else if (name == "bad-echo") {
        flag(faults.BadEcho);
    } else if (name == "no-erase") {
        flag(faults.NoErase);
    } else if (name == "realtime") {
        flag(faults.RealTime);
    } else if (name == "id") {
        needValue();
        if (value == "edition")
            faults.Identity = TSimIdentity::Edition;
        else if (value == "base")
            faults.Identity = TSimIdentity::BaseProduct;
        else if (value == "generic")
            faults.Identity = TSimIdentity::Generic;
        else
            Bad(item, "expected edition, base or generic");
    } else if (name == "firmware") {
        needValue();
        faults.Firmware = static_cast<std::uint16_t>(Number(item, value, 16, 0xFFFF));
    } else if (name == "garble") {
        needValue();
        faults.GarbleByte = Number(item, value, 10, 0xFFFFFFFF);
        if (faults.GarbleByte == 0)
            Bad(item, "bytes are counted from 1");
    } else if (name == "stall") {
        needValue();
        faults.StallAfter = Number(item, value, 10, 0xFFFFFFFF);
    } else if (name == "stuck") {
        needValue();
        faults.StuckCells.push_back(Number(item, value, 16, 0xFFFFFFFF));
    } else if (name == "chip") {
        needValue();
        faults.Chip = std::string(value);
    } else {
        Bad(item, "unknown name");
    }
}

} // namespace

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
