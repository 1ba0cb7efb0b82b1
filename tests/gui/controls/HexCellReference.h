// The reference the viewer's paint is proven against: its picture drawn a cell at a time (a byte
// value and a sign as a laid-out static text, any other text drawn on the font's ascent), as the
// viewer once drew it, with the helpers the pixel tests share.
#pragma once

#include "gui/controls/HexWindowView.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>

namespace zel::gui::hexref {

QColor ReferenceColour(const HexWindowView& view, THexColour role);

// A font the viewer may be given, at `points`: "viewer" is the viewer's own, "fixed" the
// desktop's fixed-pitch font, any other name that family. Made once the application runs.
QFont ReferenceFont(const char* family, int points);

// A magenta image of `size` at `scale` device pixels a pixel: what nothing painted shows.
QImage Blank(QSize size, int scale = 1);

// The viewer's picture drawn a cell at a time, every line on its own.
QImage CellByCell(const HexWindowView& view, int scale = 1);

// The viewer's own paint, without its scroll bar.
QImage Painted(HexWindowView& view, int scale = 1);

// The pixels that differ, and where the first of them is.
struct Difference {
    int Pixels = 0;
    QPoint First;
};
Difference Compare(const QImage& a, const QImage& b);

QPoint CellCentre(const HexWindowView& view, std::uint32_t address, bool ascii);
void Click(HexWindowView& view, std::uint32_t address, bool ascii);

} // namespace zel::gui::hexref
