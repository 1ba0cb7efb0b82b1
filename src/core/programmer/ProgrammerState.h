#pragma once
// State shared by every programmer driver, one instance each for the whole process.

#include <cstdint>
#include <memory>

#include "programmer/LptDriverKit.h"

namespace zel {

// 0 = no link opened yet, 1 = serial link opened or being set up, 2 = parallel link opened.
// Set by Connect (and by the serial setup); Disconnect leaves it.
extern std::int32_t LinkMode;
// Programming speed index 0..7 (SCKSLOWDOWN); the main window overrides it per device.
extern std::uint8_t SckSpeed;
// Milliseconds before programming mode is entered after a reset (RESETDELAY).
extern std::uint16_t ResetDelay;
// Skip EEPROM blocks and bytes that hold 0xFF (PARTIALWRITE).
extern bool PartialWrite;

// The parallel-port driver kit shared by every parallel programmer. Start-up installs the
// ppdev backend, a simulated session the simulator's port. Until one is installed the kit
// finds no ports, so Connect fails with the port message instead of touching anything.
ILptDriverKit& LptDriver();
// Installs `kit` (null puts back the empty kit) and returns the one it replaces.
std::unique_ptr<ILptDriverKit> SetLptDriver(std::unique_ptr<ILptDriverKit> kit);
// True when a kit other than the empty one is installed.
bool HasLptDriver();

} // namespace zel
