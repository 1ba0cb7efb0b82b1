#include "fuses/BootBits.h"

#include "fuses/FuseBits.h"

namespace zel::bootbits {

using namespace fusebits;

void ShowBootSize(TComboBox& bootSize, std::string_view map, std::string_view value) {
    const int s = (IsOne(map, value, 'P') ? 2 : 0) + (IsOne(map, value, 'O') ? 1 : 0);
    SelectItem(bootSize, 3 - s);
}

bool BuildBootSize(const TComboBox& bootSize, char& ch) {
    const int item = bootSize.ItemIndex;
    switch (ch) {
    case 'O':
        ch = item == 0 || item == 2 ? '1' : '0';
        return true;
    case 'P':
        ch = item == 0 || item == 1 ? '1' : '0';
        return true;
    default:
        return false;
    }
}

bool ShowBootLock(TComboBox& selector, std::string_view map, std::string_view value, char low,
                  char high) {
    if (!HasLetter(map, low) || !HasLetter(map, high))
        return false;
    const int q = (IsOne(map, value, low) ? 1 : 0) + (IsOne(map, value, high) ? 2 : 0);
    static constexpr int kBootItem[] = {2, 3, 1, 0};
    SelectItem(selector, kBootItem[q]);
    return true;
}

std::uint8_t LockByte(int lockItem, int appBootItem, int loaderBootItem) {
    unsigned value = 0xFF;
    if (lockItem == 1)
        value = 0xFE;
    else if (lockItem == 2)
        value = 0xFC;
    static constexpr unsigned kBootClear[] = {0x0, 0x1, 0x3, 0x2};
    if (appBootItem > 0)
        value &= ~(kBootClear[appBootItem] << 2);
    if (loaderBootItem > 0)
        value &= ~(kBootClear[loaderBootItem] << 4);
    return static_cast<std::uint8_t>(value);
}

} // namespace zel::bootbits
