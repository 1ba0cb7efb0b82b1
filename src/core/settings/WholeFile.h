#pragma once
// Whole-file reads and writes. A write goes to a temporary file in the same folder and is
// renamed over the target, so a crash never leaves half a file.

#include <optional>
#include <string>
#include <string_view>

namespace zel {

// nullopt when the file is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& FileName);
// Throws std::runtime_error naming the file when it cannot be written.
void WriteWholeFile(const std::string& FileName, std::string_view Contents);

} // namespace zel
