#pragma once
// CKSEL handling shared by the clock-source frames.

#include "fuses/FuseControls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zel::clockbits {

// The CKSEL bits a map can name, CKSEL0 first: the map letter, the bit's caption in a CKSEL
// list and its weight in the clock value.
struct TCkselBit {
    char Letter;
    const char* Caption;
    int Weight;
};
inline constexpr std::array<TCkselBit, 4> CkselBits{{
    {'A', "CKSEL0", 1},
    {'B', "CKSEL1", 2},
    {'C', "CKSEL2", 4},
    {'F', "CKSEL3", 8},
}};
// The CKSEL bit of a map letter, or null.
const TCkselBit* CkselBit(char letter);

// Rebuilds a CKSEL list that shows bit values (checked = 1): CKSEL0..CKSEL3 for the
// letters A, B, C, F present in map. Returns the clock value c of those bits.
int ShowCksel(TCheckListBox& cksel, std::string_view map, std::string_view value);

// For a CKSEL letter, sets ch from such a list and answers true; false for other letters.
bool BuildCksel(const TCheckListBox& cksel, char& ch);

// The low byte with its CKSEL bits replaced by the selected clock line number: the byte
// taken from lowFuses, masked by the number of CKSEL bits listed (2, 3 or 4). Nothing when
// no such bits are listed or the line number does not fit in them; lowFuses is then not
// called.
std::optional<std::uint8_t> WithClockSource(const TCheckListBox& cksel,
                                            const TComboBox& clockSource,
                                            const std::function<std::string()>& lowFuses);

} // namespace zel::clockbits
