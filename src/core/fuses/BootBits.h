#pragma once
// The boot loader section's bits, shared by the frames of devices that have one: the boot
// size fuses BOOTSZ1 (P) and BOOTSZ0 (O), and the lock byte with the boot lock bits.

#include "fuses/FuseControls.h"

#include <cstdint>
#include <string_view>

namespace zel::bootbits {

// Selects the boot size item of the BOOTSZ bits: item i is the size of pattern 3 - i.
void ShowBootSize(TComboBox& bootSize, std::string_view map, std::string_view value);

// For a BOOTSZ letter, sets ch from the selected boot size and answers true; false for
// other letters. No selection programs both bits.
bool BuildBootSize(const TComboBox& bootSize, char& ch);

// Selects the mode of the boot lock bits low (BLBx1) and high (BLBx2) when map holds both
// of them, and answers whether it did; otherwise the selector is left as it is.
bool ShowBootLock(TComboBox& selector, std::string_view map, std::string_view value, char low,
                  char high);

// The lock byte at fixed positions (LB1 bit 0, LB2 bit 1, BLB01 bit 2, BLB02 bit 3, BLB11
// bit 4, BLB12 bit 5) from the lock mode item and the items of the application's and the
// boot loader's boot lock modes. An unselected mode leaves its bits unprogrammed.
std::uint8_t LockByte(int lockItem, int appBootItem, int loaderBootItem);

} // namespace zel::bootbits
