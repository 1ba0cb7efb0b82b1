#include "app/StatusPanel.h"

namespace zel {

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
    const int top = panel.Top + (panel.Height() - 12) / 2; // halved toward zero
    paint.Circle = TRect{left, top, left + 12, top + 12};
    paint.Text = std::string(statusText.substr(2));
    paint.TextX = panel.Left + 4 + panel.Height();
    paint.TextY = panel.Top + (panel.Height() - letterHeight) / 2;
    return paint;
}

} // namespace zel
