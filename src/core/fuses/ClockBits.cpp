#include "fuses/ClockBits.h"

#include "devices/DeviceObj.h"
#include "fuses/FuseBits.h"

#include <array>

namespace zel::clockbits {

using namespace fusebits;

namespace {
struct TBit {
    char Letter;
    const char* Caption;
    int Weight;
};
constexpr std::array<TBit, 4> kBits{{
    {'A', "CKSEL0", 1},
    {'B', "CKSEL1", 2},
    {'C', "CKSEL2", 4},
    {'F', "CKSEL3", 8},
}};
} // namespace

int ShowCksel(TCheckListBox& cksel, std::string_view map, std::string_view value) {
    cksel.Clear();
    int c = 0;
    for (const auto& bit : kBits) {
        if (!HasLetter(map, bit.Letter))
            continue;
        const bool set = IsOne(map, value, bit.Letter);
        cksel.Add(bit.Caption, set);
        if (set)
            c += bit.Weight;
    }
    return c;
}

bool BuildCksel(const TCheckListBox& cksel, char& ch) {
    for (const auto& bit : kBits) {
        if (bit.Letter == ch) {
            ch = IsChecked(cksel, FindItem(cksel, bit.Caption)) ? '1' : '0';
            return true;
        }
    }
    return false;
}

std::optional<std::uint8_t> WithClockSource(const TCheckListBox& cksel,
                                            const TComboBox& clockSource,
                                            const std::function<std::string()>& lowFuses) {
    unsigned mask = 0;
    switch (cksel.Items.size()) {
    case 2:
        mask = 0xFC;
        break;
    case 3:
        mask = 0xF8;
        break;
    case 4:
        mask = 0xF0;
        break;
    default:
        return std::nullopt;
    }
    const int item = clockSource.ItemIndex;
    if (item < 0 || static_cast<unsigned>(item) > (~mask & 0xFFu))
        return std::nullopt;
    return static_cast<std::uint8_t>((BitsToByte(lowFuses()) & mask) | static_cast<unsigned>(item));
}

} // namespace zel::clockbits
