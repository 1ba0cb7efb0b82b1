#pragma once
// The Windows registry export format ("Windows Registry Editor Version 5.00" or "REGEDIT4"),
// read into and written from a memory registry. Reading accepts UTF-16LE (with its byte-order
// mark), UTF-8 and plain 8-bit files, key deletions "[-KEY]" and value deletions "name"=-,
// and hex values continued over lines; unreadable lines are skipped.

#include "settings/MemoryRegistry.h"

#include <string>
#include <string_view>

namespace zel {

inline constexpr std::string_view RegistryExportHeader = "Windows Registry Editor Version 5.00";

// Applies the export's keys and values to `into` (existing keys are merged into).
void ReadRegistryExport(std::string_view Text, TMemoryRegistry& into);
// The whole tree as UTF-8 export text with LF endings. Text holding control characters is
// written as hex(1) so it reads back unchanged.
std::string WriteRegistryExport(const TMemoryRegistry& registry);

} // namespace zel
