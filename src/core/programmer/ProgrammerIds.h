#pragma once
// What the programmer board says about itself. The drivers compare against these values and
// the simulated board answers with them, so both sides read them from this one place.

#include <cstdint>
#include <string_view>

namespace zel {

// Identification texts (9 characters each) that the board sends on 'S' and, on the
// parallel link, by itself after a reset pulse.
inline constexpr std::string_view EditionIdentification = "ZELISP v3";
inline constexpr std::string_view BaseProductIdentification = "QUORIX v3";
// The maker's generic firmware text; accepted only on the parallel link.
inline constexpr std::string_view GenericIdentification = "QUINDOISP";

// The firmware version ('V') that this release of the application expects, exactly.
inline constexpr std::uint16_t RequiredFirmwareVersion = 0x0364;

// Hardware version bytes ('v'): major, minor; the board closes the answer with 0x0D,
// which the driver reads as plain data.
inline constexpr std::uint8_t HardwareVersionMajor = 2;
inline constexpr std::uint8_t HardwareVersionMinor = 1;

static_assert(EditionIdentification.size() == 9);
static_assert(BaseProductIdentification.size() == 9);
static_assert(GenericIdentification.size() == 9);

} // namespace zel
