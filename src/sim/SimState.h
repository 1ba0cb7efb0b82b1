#pragma once
// The simulated chip's state in a file, so a chip programmed in one run is still programmed
// in the next, as on a bench. The file is text: a header line, the device name, the fuse and
// lock bytes, then the Flash and the EEPROM as hex rows of 32 bytes (rows of 0xFF left out),
// and the board's unfinished command when it has one.
// It is written whole: into a temporary file beside it, synced, then renamed over it.

#include "sim/SimChip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zel::sim {

// A command the board had not finished when its run ended: a board on the bench stays
// powered between runs and still waits for that command's data. Command 0: none.
struct TSimCommandState {
    std::uint8_t Command = 0;
    std::vector<std::uint8_t> Args; // the data bytes of the current part taken so far
    std::uint32_t Want = 0;         // data bytes the current part needs
    int Phase = 0;
    std::uint32_t RecordsLeft = 0;
    std::uint32_t RecordSize = 0;
    std::uint32_t RecordAddress = 0;
    bool ProgMode = false; // the target is still in programming mode
    bool operator==(const TSimCommandState&) const = default;
};

// Reads the state of `chip` from `path`, and the unfinished command into `command` when one
// is given; a missing file leaves the chip fresh. A file that cannot be read, is damaged or
// belongs to another device raises std::invalid_argument naming the file (a word of the
// command line that does not fit, as chip=NAME).
void LoadChipState(TSimChip& chip, const std::string& path, TSimCommandState* command = nullptr);

// Writes the state of `chip` (and an unfinished command, a line "command ...", with programming
// mode) to `path`; raises std::runtime_error naming the file and the system's reason. On failure
// the old file stays as it was.
void SaveChipState(const TSimChip& chip, const std::string& path,
                   const TSimCommandState& command = {});

} // namespace zel::sim
