#include "HexCellReference.h"

#include "gui/controls/OemCharset.h"

#include "buffers/TextLines.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>

#include <string>

namespace zel::gui::hexref {

namespace {

void DrawStatic(QPainter& p, int x, int y, const QString& text, const QFont& font) {
    QStaticText t(text);
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.prepare(QTransform(), font);
    p.drawStaticText(x, y, t);
}

} // namespace

QColor ReferenceColour(const HexWindowView& view, THexColour role) {
    const HexColours& c = view.Colours();
    switch (role) {
    case THexColour::Label:
        return c.Label;
    case THexColour::Data:
        return c.Data;
    case THexColour::Ascii:
        return c.Ascii;
    case THexColour::Error:
        return c.Error;
    case THexColour::Pass:
        return c.Pass;
    case THexColour::CursorText:
        return Qt::white;
    case THexColour::CursorBack:
    case THexColour::Frame:
        return Qt::black;
    case THexColour::HighlightText:
        return view.palette().color(QPalette::HighlightedText);
    case THexColour::Highlight:
        return view.palette().color(QPalette::Highlight);
    }
    return c.Data;
}

QFont ReferenceFont(const char* family, int points) {
    const std::string name = family;
    QFont font = name == "viewer"  ? HexWindowView().font()
                 : name == "fixed" ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                   : QFont(QString::fromLatin1(family));
    font.setPointSize(points);
    return font;
}

QImage Blank(QSize size, int scale) {
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    return image;
}

QImage CellByCell(const HexWindowView& view, int scale) {
    QImage image = Blank(view.size(), scale);
    QPainter p(&image);
    const QFont font = view.font();
    const int clientWidth = view.width() - view.findChild<QScrollBar*>()->width();
    p.fillRect(QRect(0, 0, clientWidth, view.height()), view.Colours().Back);
    p.setClipRect(QRect(0, 0, clientWidth, view.height()));
    p.setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    const THexMetrics& m = view.Model().Metrics();
    const THexPicture picture = view.Model().Draw();
    for (const THexText& text : picture.Texts) {
        if (text.Back)
            p.fillRect(QRect(text.X, text.Y, text.Width, m.LineHeight),
                       ReferenceColour(view, *text.Back));
        p.setPen(ReferenceColour(view, text.Colour));
        const QString s =
            QString::fromLatin1(text.Text.data(), static_cast<qsizetype>(text.Text.size()));
        if (text.Cells) {
            for (qsizetype i = 0; i < s.size(); ++i)
                DrawStatic(p, text.X + static_cast<int>(i) * m.CharWidth, text.Y,
                           QString(OemChar(static_cast<std::uint8_t>(text.Text[i]))), font);
        } else if (text.Text.size() == 2 && AllHexDigits(text.Text)) {
            DrawStatic(p, text.X, text.Y, s, font);
        } else {
            p.drawText(text.X, text.Y + ascent, s);
        }
    }
    if (picture.Frame) {
        p.setPen(ReferenceColour(view, THexColour::Frame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(picture.Frame->X, picture.Frame->Y, picture.Frame->Width - 1,
                   picture.Frame->Height - 1);
    }
    return image;
}

QImage Painted(HexWindowView& view, int scale) {
    QImage image = Blank(view.size(), scale);
    view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && d.Pixels++ == 0)
                d.First = {x, y};
    return d;
}

QPoint CellCentre(const HexWindowView& view, std::uint32_t address, bool ascii) {
    const THexMetrics& m = view.Model().Metrics();
    const int row = static_cast<int>(address / 16) - view.Model().TopLine();
    const int col = static_cast<int>(address % 16);
    const int x =
        ascii ? 4 + m.AddressHitWidth + 16 * m.ByteWidth + col * m.CharWidth + m.CharWidth / 2
              : 4 + m.AddressHitWidth + col * m.ByteWidth + m.DigitsWidth / 2;
    return {x, 4 + row * m.LineHeight + m.LineHeight / 2};
}

void Click(HexWindowView& view, std::uint32_t address, bool ascii) {
    const QPoint at = CellCentre(view, address, ascii);
    view.Model().MouseDown(at.x(), at.y());
}

} // namespace zel::gui::hexref
