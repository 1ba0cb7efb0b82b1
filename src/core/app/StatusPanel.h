#pragma once
// Geometry and colours of the status bar's panel 0: the indicator circle and the status text.
// Pure arithmetic, so the drawing rules are tested without a window.

#include "ui/ControlState.h"

#include <string>
#include <string_view>

namespace zel {

inline constexpr TColor IndicatorGreen{0, 255, 64};
inline constexpr TColor IndicatorOrange{255, 128, 0};
inline constexpr TColor IndicatorRed{255, 0, 0};
inline constexpr TColor IndicatorYellow{255, 210, 0}; // a warning line: steady, no blinking

struct TStatusPanelPaint {
    bool Draw = false;        // nothing is drawn when false
    TColor Indicator;         // fill of the circle (black outline)
    TRect Circle;             // 12 x 12, right and bottom exclusive
    std::string Text;         // status text without its state prefix
    int TextX = 0, TextY = 0; // top-left of the text
    // The end of Text a panel too narrow for it must keep: a success line's elapsed time
    // (" - 00:03"); empty when the line has none.
    std::string Elapsed;
};

// The elapsed-time tail of a status text without its prefix (" - MM:SS"), or empty.
std::string_view ElapsedTail(std::string_view text);

// Panel `panel` of height letterHeight for the letter "A". `colour` is the indicator colour
// kept between paints: a prefix other than 0, 1, 2 or 3 leaves it as it was.
TStatusPanelPaint PaintStatusPanel(std::string_view statusText, bool blinkPhase, TColor& colour,
                                   TRect panel, int letterHeight);

} // namespace zel
