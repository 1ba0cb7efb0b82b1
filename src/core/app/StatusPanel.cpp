/*
 * Turns a status line into what the status bar paints: the digit before '|' picks the indicator's
 * colour, the rest becomes the text, and the panel's rectangle gives the positions. Only a success
 * line ('0') has its elapsed time split off.
 */
#include "app/StatusPanel.h"

namespace zel {

std::string_view ElapsedTail(std::string_view text) {
    // " - " then at least two digits of minutes, ':' and two of seconds, at the very end.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Eight is the length of the shortest tail, " - 00:03", so the fixed reads below stay in
    // range.
    if (text.size() < 8)
        return {};
    std::size_t i = text.size();
    if (!digit(text[i - 1]) || !digit(text[i - 2]) || text[i - 3] != ':')
        return {};
    i -= 3;
    std::size_t minutes = 0;
    while (i > 0 && digit(text[i - 1])) {
        --i;
        ++minutes;
    }
    // Minutes may have more than two digits: " - 100:07" is accepted, " - 1:07" is not.
    if (minutes < 2 || i < 3 || text.substr(i - 3, 3) != " - ")
        return {};
    return text.substr(i - 3);
}

TStatusPanelPaint PaintStatusPanel(std::string_view statusText, bool blinkPhase, TColor& colour,
                                   TRect panel, int letterHeight) {
    TStatusPanelPaint paint;
    if (statusText.size() < 2 || statusText[1] != '|')
        return paint;
    switch (statusText[0]) {
    case '0':
        colour = IndicatorGreen;
        break;
    case '1':
        colour = IndicatorOrange;
        break;
    case '2':
        // Only a failure line follows the blink phase.
        colour = blinkPhase ? IndicatorRed : clBlack;
        break;
    case '3':
        colour = IndicatorYellow;
        break;
    default:
        break;
    }
    paint.Draw = true;
    paint.Indicator = colour;
    const int left = panel.Left + 4;
    // A height of 21 gives an offset of 4, a height of 9 gives -1.
    const int top = panel.Top + (panel.Height() - 12) / 2; // halved toward zero
    paint.Circle = TRect{left, top, left + 12, top + 12};
    paint.Text = std::string(statusText.substr(2));
    if (statusText[0] == '0')
        paint.Elapsed = std::string(ElapsedTail(paint.Text));
    paint.TextX = panel.Left + 4 + panel.Height();
    paint.TextY = panel.Top + (panel.Height() - letterHeight) / 2;
    return paint;
}

} // namespace zel
