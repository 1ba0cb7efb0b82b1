#pragma once
// Faults and options of the simulated board, each switched on by a short name so a test,
// the command line and the simulator program all use the same words:
//
//   no-board        nothing answers: parallel lines float high, serial bytes vanish
//   wrong-id        the board identifies itself with a text no driver accepts
//   id=NAME         identify as "edition" (default), "base" or "generic"
//   firmware=HHHH   report this firmware version (hex) instead of the required one
//   no-target       every target command answers '?','C'
//   bad-checksum    Flash and EEPROM writes ('B', 'Q', 'G') answer '?','$'
//   verify-fail     Flash and EEPROM writes answer '?','V' (the data is written)
//   garble=N        the Nth byte sent to the host (counted from 1) is inverted
//   bad-echo        the parallel receive echo is not 0x2A (no effect on the serial link)
//   stall=N         after sending N bytes the board stops answering
//   stuck=ADDR      this Flash byte (hex) keeps its old value; may be given more than once
//   no-erase        chip erase answers success and changes nothing
//   chip=NAME       the target is this catalogue device instead of the selected one
//   realtime        charge wire and write times on the clock (not a fault)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel::sim {

enum class TSimIdentity { Edition, BaseProduct, Generic };

struct TSimFaults {
    bool NoBoard = false;
    bool WrongId = false;
    TSimIdentity Identity = TSimIdentity::Edition;
    std::optional<std::uint16_t> Firmware;
    bool NoTarget = false;
    bool BadChecksum = false;
    bool VerifyFail = false;
    std::uint32_t GarbleByte = 0; // 0: none
    bool BadEcho = false;
    std::optional<std::uint32_t> StallAfter;
    std::vector<std::uint32_t> StuckCells;
    bool NoErase = false;
    std::string Chip; // empty: the selected device
    bool RealTime = false;
};

// Parses a comma-separated list of the names above ("no-target,garble=12"). Blanks around
// items are ignored; an empty list gives no faults. An unknown name or a bad value raises
// std::invalid_argument naming the item.
TSimFaults ParseSimFaults(std::string_view list);

// Adds the items of `list` to `faults` (so several arguments can be combined).
void AddSimFaults(TSimFaults& faults, std::string_view list);

} // namespace zel::sim
