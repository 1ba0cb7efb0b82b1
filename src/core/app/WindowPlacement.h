#pragma once
// Where the main window stood and how big it was when the program last closed. Kept in the
// environment store (section "WINDOW") and saved with it at shut-down; read straight from
// the registry when the window is made, since the store itself is loaded only at start-up.

#include <optional>
#include <string_view>

namespace zel {

class IRegistry;
class TISPSettings;

struct TWindowPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0; // the window's client area, in device-independent pixels
    int Height = 0;
    bool Maximized = false;

    bool operator==(const TWindowPlacement&) const = default;
};

inline constexpr std::string_view WindowPlacementSection = "WINDOW";

// The stored placement; none when any value is missing or not a number, or the size is not
// positive.
std::optional<TWindowPlacement> ReadWindowPlacement(const IRegistry& registry);
// Puts the placement into the environment store.
void PutWindowPlacement(TISPSettings& settings, const TWindowPlacement& placement);

} // namespace zel
