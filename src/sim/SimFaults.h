#pragma once
// Faults and options of the simulated board, each switched on by a short word so a test,
// the command line and the simulator program all use the same words. The words, their
// values and their help lines are one table, SimWords(); the parser, the programs' help and
// the README's listing (checked by a test) all come from it.

#include <cstdint>
#include <optional>
#include <span>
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
    // With a count, only the Nth write fails (writes counted from 1 over the board's life:
    // each 'B' block, each 'Q' or 'G' record, each fuse or lock write); 0: every write.
    std::uint32_t BadChecksumAt = 0;
    std::uint32_t VerifyFailAt = 0;
    std::uint32_t GarbleByte = 0; // 0: none
    bool BadEcho = false;
    std::optional<std::uint32_t> StallAfter;
    std::vector<std::uint32_t> StuckCells;
    bool NoErase = false;
    std::string Chip; // empty: the selected device
    bool RealTime = false;
    // The chip's state lives in this file: read when the board is made, written whole after
    // every command that changed it. Empty: a fresh chip each run.
    std::string StateFile;
    // A high-voltage programmer has been at the chip: its fuses are back to the factory's.
    bool HvRecover = false;
};

// One simulator word: its name, the form of its value ("" when it takes none) and its help
// line; Apply sets the word's field from its value, raising std::invalid_argument naming the
// item on a bad value.
struct TSimWord {
    std::string_view Name;
    std::string_view Value; // "", "N", "HHHH", "ADDR", "NAME" or the choices
    std::string_view Help;
    void (*Apply)(TSimFaults& faults, std::string_view item, std::string_view value);
    // Takes "@N" after its name (word@N): Count sets the count from N.
    void (*Count)(TSimFaults& faults, std::uint32_t n) = nullptr;
};

std::span<const TSimWord> SimWords();

// The help listing of SimWords(), one word per line, each line starting with `indent`.
std::string SimWordsHelp(std::string_view indent);

// Parses a comma-separated list of the names above ("no-target,garble=12"). Blanks around
// items are ignored; an empty list gives no faults. An unknown name or a bad value raises
// std::invalid_argument naming the item.
TSimFaults ParseSimFaults(std::string_view list);

// Adds the items of `list` to `faults` (so several arguments can be combined).
void AddSimFaults(TSimFaults& faults, std::string_view list);

} // namespace zel::sim
