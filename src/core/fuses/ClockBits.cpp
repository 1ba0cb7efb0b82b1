#include "fuses/ClockBits.h"

#include "devices/DeviceObj.h"
#include "fuses/FuseBits.h"

namespace zel::clockbits {

using namespace fusebits;

const TCkselBit* CkselBit(char letter) {
    for (const auto& bit : CkselBits)
        if (bit.Letter == letter)
            return &bit;
    return nullptr;
}

int ShowCksel(TCheckListBox& cksel, std::string_view map, std::string_view value) {
    cksel.Clear();
    int c = 0;
    for (const auto& bit : CkselBits) {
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
    const TCkselBit* bit = CkselBit(ch);
    if (bit == nullptr)
        return false;
    ch = IsChecked(cksel, FindItem(cksel, bit->Caption)) ? '1' : '0';
    return true;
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
