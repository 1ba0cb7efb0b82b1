#pragma once
// A viewer's lines often show the same bytes (an erased chip is FFh from top to bottom), so a
// paint draws each such picture once and copies its pixels to the other lines showing it; the
// head of a line (its address) is drawn on every line. A copy is exactly what drawing there
// would give as long as each line's pixels are its own: this keeps, for one paint, the lines
// drawn and every ink that left its line's rows, and copies only where no other ink reaches
// the source or the target.
//
// Copies are made only where the painter writes a raster image directly, at a whole-number
// scale, over an opaque background: elsewhere every line is drawn.

#include "controls/HexWindow.h"

#include <QRect>
#include <QRectF>
#include <QRegion>

#include <cstddef>
#include <span>
#include <vector>

class QImage;
class QPainter;

namespace zel::gui {

// What a line shows right of its head: the first text's characters from `From` on (placed
// from `Pen` across the text, as within the whole text), then the other texts whole.
struct HexLineRest {
    std::span<const THexText> Texts;
    std::size_t From = 0;
    qreal Pen = 0;

    // Looks the same on another line: the same texts in the same places across.
    bool SameAs(const HexLineRest& other) const;
};

class HexLineCopies {
public:
    // For one paint: `painted` is the area being painted and `client` the lines' part of the
    // widget, both in the painter's coordinates, in which a line is `lineHeight` high.
    HexLineCopies(QPainter& p, const QRegion& painted, const QRect& client, int lineHeight,
                  bool opaqueBack);

    // Whether copies may still be made in this paint (else ink need not be told).
    bool Active() const { return image_ != nullptr && !stopped_; }
    // Whether this paint draws at the glyphs' own scale.
    bool Unscaled() const { return scale_ == 1; }

    // The next line to draw, whose rows start at `top`. Lines come from the top down; one
    // that does not (the cursor, drawn over its line) ends the copies of the paint.
    void Line(int top);
    // Ink drawn (its bounds, or nothing) for the current line.
    void Drawn(const QRectF& ink);
    // Ink drawn that cannot be bounded: nothing is copied from here on.
    void Unbounded() { stopped_ = true; }
    // Copies the rest of an earlier line showing the same as `rest` to the current line, whose
    // head is drawn with ink `headInk`. False, with nothing copied, where that would not look
    // as drawing the rest does.
    bool Copy(const HexLineRest& rest, const QRectF& headInk);
    // The current line was drawn: its head with ink `headInk`, then `rest`, whose ink and
    // filled cells lie within `restInk`. It may be the source of later copies.
    void Offer(const HexLineRest& rest, const QRectF& headInk, const QRectF& restInk);

    int Copies() const { return copies_; }

private:
    struct Source {
        HexLineRest Rest;
        int Top = 0;
        qreal HeadRight = 0; // no ink of its head right of this
        qreal RestLeft = 0;  // no ink of its rest left of this
    };

    bool InRows(const QRectF& ink) const;
    bool Clean(const QRect& part) const;
    QRect ToDevice(const QRect& r) const;

    QImage* image_ = nullptr; // the painter's device, when copies can be made in it
    int scale_ = 1;
    QPoint offset_;   // of the painter's coordinates in the image
    QRegion painted_; // in the image
    QRect client_;
    int lineHeight_ = 0;
    bool stopped_ = false;
    int top_ = 0;
    bool anyLine_ = false;
    std::vector<QRectF> strays_; // ink that left its line's rows
    std::vector<Source> sources_;
    int copies_ = 0;
};

} // namespace zel::gui
