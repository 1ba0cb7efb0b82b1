// A paint draws each line picture once and copies its pixels to the other lines showing the
// same (an erased chip shows FF on every line). The viewer must look exactly as drawing every
// cell's text on its own does: the reference here is that drawing, at scale 1 and 2, over
// states whose lines repeat, and after partial repaints of a viewer inside a window.
#include "HexCellReference.h"
#include "gui/controls/HexWindowView.h"
#include "gui/controls/OemCharset.h"

#include "buffers/TextLines.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>

namespace zel::gui {
namespace {

using namespace hexref;

void RepeatLines(THexList& buffer, const std::function<std::uint8_t(std::uint32_t)>& line) {
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        buffer.SetValue(a, static_cast<std::uint8_t>(line(a / 16) + a % 16));
}

struct ViewerState {
    const char* Name;
    std::function<void(HexWindowView&, THexList&)> Set;
    bool AllAlike = false; // every line shows what the first shows, the cursor aside
};

const ViewerState States[] = {
    {"erased, cursor on the first byte", [](HexWindowView&, THexList&) {}, true},
    {"no buffer: placeholder lines", [](HexWindowView& v, THexList&) { v.SetBuffer(nullptr); },
     true},
    {"erased, cursor in the character column",
     [](HexWindowView& v, THexList&) { v.Model().KeyDown(TControlKey::SwitchColumn); }, true},
    {"failed and verified lines alike",
     [](HexWindowView& v, THexList& b) {
         for (std::uint32_t a = 0; a < b.Size(); ++a)
             b.SetStatus(a, a % 32 < 16 ? ps_failed : (a % 3 == 0 ? ps_verified : ps_normal));
         v.Refresh();
     }},
    {"a byte differs on one line of many alike",
     [](HexWindowView& v, THexList& b) {
         b.SetValue(0x57, 0x00);
         v.Refresh();
     }},
    {"cell selected for an entry, one digit typed",
     [](HexWindowView& v, THexList&) {
         Click(v, 0x45, false);
         v.Model().KeyPress('c');
     },
     true},
    {"scrolled to a short last line",
     [](HexWindowView& v, THexList& b) {
         b.SetSize(0x3F8);
         v.SetBuffer(&b);
         v.Model().SetCursor(0x3F7);
     }},
    // Signs that fill their cell to the line's edges, and beyond in some fonts.
    {"lines of box-drawing signs",
     [](HexWindowView& v, THexList& b) {
         RepeatLines(b, [](std::uint32_t) { return std::uint8_t{0xB0}; });
         v.Refresh();
     }},
    {"lines of blocks, two kinds taking turns",
     [](HexWindowView& v, THexList& b) {
         RepeatLines(
             b, [](std::uint32_t n) { return n % 2 ? std::uint8_t{0xD0} : std::uint8_t{0xDB}; });
         v.Refresh();
     }},
    {"one line of blocks and bars among erased lines",
     [](HexWindowView& v, THexList& b) {
         for (std::uint32_t a = 0x50; a < 0x60; ++a)
             b.SetValue(a, a % 2 ? 0xDB : 0xBA);
         v.Refresh();
     }},
    {"tall and deep signs on lines among erased lines",
     [](HexWindowView& v, THexList& b) {
         const std::uint8_t signs[] = {0x5F, 0x7C, 0x90, 0xDC, 0xDF, 0x8F, 0x67, 0x6A,
                                       0xB3, 0xC4, 0xCD, 0xF0, 0x28, 0x7B, 0x5B, 0xE7};
         for (std::uint32_t a = 0; a < 16; ++a) {
             b.SetValue(0x50 + a, signs[a]);
             b.SetValue(0x90 + a, signs[15 - a]);
         }
         v.Refresh();
     }},
    {"lines of letters, ASCII set, cursor in the character column",
     [](HexWindowView& v, THexList& b) {
         RepeatLines(b, [](std::uint32_t) { return std::uint8_t{'a'}; });
         v.Model().SetCharSet(THexCharSet::Ascii);
         Click(v, 0x63, true);
     }},
};

struct ViewerFont {
    const char* Family; // "viewer": the viewer's own; "fixed": the desktop's fixed-pitch font
    int Points;
    int Scale;
};

void PrintTo(const ViewerFont& f, std::ostream* os) {
    *os << f.Family << ' ' << f.Points << "pt at scale " << f.Scale;
}

QFont FontOf(const ViewerFont& f) {
    return ReferenceFont(f.Family, f.Points);
}

class HexLineCopiesTest : public testing::TestWithParam<ViewerFont> {
protected:
    void SetUp() override {
        view.setFont(FontOf(GetParam()));
        view.resize(700, 320);
        view.SetColours(FlashViewerColours());
    }
    void Reset() {
        buffer.SetSize(0x400);
        for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
            buffer.SetValue(a, 0xFF);
            buffer.SetStatus(a, ps_normal);
        }
        view.SetBuffer(&buffer);
        view.Model().SetCharSet(THexCharSet::Oem);
        view.Model().SetCursor(0);
    }

    THexList buffer;
    HexWindowView view;
};

TEST_P(HexLineCopiesTest, LinesLookAsDrawnCellByCell) {
    const int scale = GetParam().Scale;
    // The viewer's own font keeps its glyphs within their lines: where lines are alike, all
    // but the first are copies.
    const bool viewerFont = std::string(GetParam().Family) == "viewer";
    for (const ViewerState& state : States) {
        SCOPED_TRACE(state.Name);
        Reset();
        state.Set(view, buffer);
        const QImage painted = Painted(view, scale);
        const int copied = view.LinesCopied();
        const QImage reference = CellByCell(view, scale);
        const Difference d = Compare(painted, reference);
        EXPECT_EQ(d.Pixels, 0) << "first at " << d.First.x() << "," << d.First.y();
        if (d.Pixels != 0) {
            painted.save(QStringLiteral("/tmp/zel-hexcopies-painted.png"));
            reference.save(QStringLiteral("/tmp/zel-hexcopies-reference.png"));
        }
        // A paint of two bands far apart: lines between them are drawn but not painted.
        const THexMetrics& m = view.Model().Metrics();
        const QRegion bands = QRegion(0, 4 + m.LineHeight, view.width(), m.LineHeight) +
                              QRegion(0, 4 + 12 * m.LineHeight, view.width(), 2 * m.LineHeight);
        QImage partly = Blank(view.size(), scale);
        view.render(&partly, bands.boundingRect().topLeft(), bands, QWidget::RenderFlags());
        QImage within = Blank(view.size(), scale);
        {
            QPainter p(&within);
            p.setClipRegion(bands);
            p.drawImage(0, 0, reference);
        }
        EXPECT_EQ(Compare(partly, within).Pixels, 0) << "painted in two bands";
        if (viewerFont && state.AllAlike) {
            std::set<int> lines;
            for (const THexText& text : view.Model().Draw().Texts)
                lines.insert(text.Y);
            EXPECT_EQ(copied, static_cast<int>(lines.size()) - 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, HexLineCopiesTest,
                         testing::Values(ViewerFont{"viewer", 10, 1}, ViewerFont{"viewer", 10, 2},
                                         ViewerFont{"viewer", 15, 1}, ViewerFont{"fixed", 10, 1},
                                         ViewerFont{"fixed", 10, 2},
                                         ViewerFont{"Sans Serif", 11, 1},
                                         ViewerFont{"Serif", 13, 1}, ViewerFont{"Serif", 13, 2}));

// A viewer inside a window, painted on its screen: partial repaints copy lines too, and the
// window then shows what drawing every cell does.
TEST(HexLineCopiesWindow, PartialRepaintsLookAsDrawnCellByCell) {
    // Small enough for the offscreen screen at scale 2 too, where it is 400 by 300.
    QWidget window;
    window.resize(390, 290);
    HexWindowView view(&window);
    view.setGeometry(13, 17, 360, 260);
    THexList buffer;
    buffer.SetSize(0x1000);
    for (std::uint32_t a = 0; a < buffer.Size(); ++a)
        buffer.SetValue(a, 0xFF);
    view.SetBuffer(&buffer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_GT(view.LinesCopied(), 10) << "the whole first paint";

    const std::function<void()> changes[] = {
        [&] { view.Model().KeyDown(TControlKey::Down); },
        [&] {
            buffer.SetValue(0x42, 0x12);
            view.Refresh();
        },
        [&] { view.Model().KeyDown(TControlKey::SwitchColumn); },
        [&] { view.Model().KeyPress('Z'); },
        [&] {
            buffer.SetStatus(0x85, ps_failed);
            view.Refresh();
        },
        [&] { Click(view, 0x93, false); },
        [&] { view.Model().ScrollTo(TScrollCode::LineDown, 0, false); },
    };
    const int scale = static_cast<int>(window.devicePixelRatio());
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        QCoreApplication::processEvents();
        // The offscreen screen hands over as many pixels as the window is large, at scale 2
        // its top left quarter: that part is compared.
        const QImage grab = window.screen()->grabWindow(window.winId()).toImage();
        const QPoint at = view.pos() * scale;
        const int clientWidth = view.width() - view.findChild<QScrollBar*>()->width();
        const QRect lines =
            QRect(0, 0, clientWidth * scale, view.height() * scale) & grab.rect().translated(-at);
        ASSERT_GT(lines.width(), 100 * scale);
        const QImage shown = grab.copy(lines.translated(at));
        const QImage reference = CellByCell(view, scale).copy(lines);
        const Difference d = Compare(shown.convertToFormat(reference.format()), reference);
        EXPECT_EQ(d.Pixels, 0) << "change " << i << ": first at " << d.First.x() << ","
                               << d.First.y();
    }
}

} // namespace
} // namespace zel::gui
