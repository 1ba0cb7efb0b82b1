#pragma once
// The Windows registry export format ("Windows Registry Editor Version 5.00" or "REGEDIT4"),
// read into and written from a memory registry. Reading accepts UTF-16LE (with its byte-order
// mark), UTF-8 and plain 8-bit files, CR LF, LF or CR line ends, key deletions "[-KEY]" and
// value deletions "name"=-, and hex values continued over lines. Nothing it cannot read is
// lost: such lines stay verbatim in their key (or before the first key, or after the key
// above a header it cannot read) and are written back; values of other types than text
// keep their export text. Blank lines are the writer's own.

#include "settings/MemoryRegistry.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

inline constexpr std::string_view RegistryExportHeader = "Windows Registry Editor Version 5.00";
// The registry's own limit on the depth of a key; a deeper header is kept as a line.
inline constexpr std::size_t MaxKeyDepth = 512;

// Applies the export's keys and values to `into` (existing keys are merged into).
void ReadRegistryExport(std::string_view Text, TMemoryRegistry& into);
// The whole tree as UTF-8 export text with LF endings, in time and size linear in the
// tree's. Text holding control characters is written as hex(1) so it reads back unchanged.
std::string WriteRegistryExport(const TMemoryRegistry& registry);

} // namespace zel
