#pragma once
// The simulated chip's state in a file, so a chip programmed in one run is still programmed
// in the next, as on a bench. The file is text: a header line, the device name, the fuse and
// lock bytes, then the Flash and the EEPROM as hex rows of 32 bytes (rows of 0xFF left out).
// It is written whole: into a temporary file beside it, synced, then renamed over it.

#include "sim/SimChip.h"

#include <string>

namespace zel::sim {

// Reads the state of `chip` from `path`; a missing file leaves the chip fresh. A file that
// cannot be read, is damaged or belongs to another device raises std::invalid_argument
// naming the file (a word of the command line that does not fit, as chip=NAME).
void LoadChipState(TSimChip& chip, const std::string& path);

// Writes the state of `chip` to `path`; raises std::runtime_error naming the file and the
// system's reason. On failure the old file stays as it was.
void SaveChipState(const TSimChip& chip, const std::string& path);

} // namespace zel::sim
