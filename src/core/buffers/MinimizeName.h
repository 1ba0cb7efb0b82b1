#pragma once
// Shortens a path for the window caption by replacing its leading folders with "...", one at
// a time, until it fits; in the end only the file name is left.

#include <functional>
#include <string>
#include <string_view>

namespace zel {

// textWidth measures a text in the caption's font (pixels); maxWidth is the room (260).
std::string MinimizeName(std::string_view path, int maxWidth,
                         const std::function<int(std::string_view)>& textWidth);

} // namespace zel
