// The viewer draws each line as a few glyph runs, one per colour and font. It must look exactly
// as drawing each cell's text on its own did: the reference here is that drawing (a byte value
// and a sign as a laid-out static text, any other text drawn on the font's ascent). It also
// paints only when what it shows changed.
#include "HexCellReference.h"
#include "gui/controls/HexWindowView.h"
#include "gui/controls/OemCharset.h"

#include "buffers/TextLines.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStaticText>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace zel::gui {
namespace {

using namespace hexref;

struct ViewerState {
    const char* Name;
    std::function<void(HexWindowView&, THexList&)> Set;
};

const ViewerState States[] = {
    {"no buffer: placeholder lines", [](HexWindowView& v, THexList&) { v.SetBuffer(nullptr); }},
    {"failed and verified bytes, cursor in the hex column", [](HexWindowView&, THexList&) {}},
    {"ASCII character set",
     [](HexWindowView& v, THexList&) { v.Model().SetCharSet(THexCharSet::Ascii); }},
    {"cursor in the character column",
     [](HexWindowView& v, THexList&) { v.Model().KeyDown(TControlKey::SwitchColumn); }},
    {"cursor in the character column, ASCII set",
     [](HexWindowView& v, THexList&) {
         v.Model().SetCharSet(THexCharSet::Ascii);
         Click(v, 0x27, true);
     }},
    {"cell selected for an entry", [](HexWindowView& v, THexList&) { Click(v, 0x35, false); }},
    {"entry of one digit",
     [](HexWindowView& v, THexList&) {
         Click(v, 0x4A, false);
         v.Model().KeyPress('c');
     }},
    {"bytes changed by typing",
     [](HexWindowView& v, THexList&) {
         Click(v, 0x10, false);
         for (char c : std::string("0a1b2c"))
             v.Model().KeyPress(static_cast<std::uint8_t>(c));
         Click(v, 0x60, true);
         for (char c : std::string("Hi!"))
             v.Model().KeyPress(static_cast<std::uint8_t>(c));
     }},
    {"scrolled to a short last line",
     [](HexWindowView& v, THexList& b) {
         b.SetSize(500);
         v.SetBuffer(&b);
         v.Model().ScrollTo(TScrollCode::Bottom, 0, false);
         v.Model().SetCursor(499);
     }},
};

// A font the viewer may be given; made once the application runs.
struct ViewerFont {
    const char* Family; // "viewer": the viewer's own; "fixed": the desktop's fixed-pitch font
    int Points;
};

void PrintTo(const ViewerFont& f, std::ostream* os) {
    *os << f.Family << ' ' << f.Points << "pt";
}

QFont FontOf(const ViewerFont& f) {
    return ReferenceFont(f.Family, f.Points);
}

class HexLineRunsTest : public testing::TestWithParam<ViewerFont> {
protected:
    void SetUp() override {
        buffer.SetSize(0x400);
        // 37 is odd, so the first 256 bytes hold every value once.
        for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
            buffer.SetValue(a, static_cast<std::uint8_t>(a * 37));
            if (a % 5 == 0)
                buffer.SetStatus(a, ps_failed);
            else if (a % 3 == 0)
                buffer.SetStatus(a, ps_verified);
        }
        view.setFont(FontOf(GetParam()));
        view.resize(700, 320);
        view.SetColours(FlashViewerColours());
        view.SetBuffer(&buffer);
        view.Model().SetCursor(0x23);
    }

    THexList buffer;
    HexWindowView view;
};

TEST_P(HexLineRunsTest, LinesLookAsCellByCell) {
    for (const ViewerState& state : States) {
        SCOPED_TRACE(state.Name);
        view.SetBuffer(&buffer);
        view.Model().SetCharSet(THexCharSet::Oem);
        view.Model().SetCursor(0x23);
        state.Set(view, buffer);
        const QImage painted = Painted(view);
        const QImage reference = CellByCell(view);
        const Difference d = Compare(painted, reference);
        EXPECT_EQ(d.Pixels, 0) << "first at " << d.First.x() << "," << d.First.y();
        if (d.Pixels != 0) {
            painted.save(QStringLiteral("/tmp/zel-hexruns-painted.png"));
            reference.save(QStringLiteral("/tmp/zel-hexruns-reference.png"));
        }
        EXPECT_GT(Compare(painted, Blank(view.size())).Pixels, 0) << "something was drawn";
    }
}

// The viewer's own font and a larger one, the desktop's fixed-pitch font, and proportional
// fonts: their digits may kern, and some of their signs come from other fonts.
INSTANTIATE_TEST_SUITE_P(Fonts, HexLineRunsTest,
                         testing::Values(ViewerFont{"viewer", 10}, ViewerFont{"viewer", 15},
                                         ViewerFont{"fixed", 10}, ViewerFont{"Sans Serif", 11},
                                         ViewerFont{"Serif", 13}));

class HexRepaintTest : public testing::Test {
protected:
    void SetUp() override {
        buffer.SetSize(0x1000);
        view.resize(640, 240);
        view.SetBuffer(&buffer);
        view.installEventFilter(&paints);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        Settle();
    }

    // Delivers what was asked for and forgets the paints so far.
    void Settle() {
        QCoreApplication::processEvents();
        paints.Count = 0;
        paints.Area = QRegion();
    }
    // What the window shows now.
    QImage Shown() { return view.screen()->grabWindow(view.winId()).toImage(); }
    int PaintsAfter(const std::function<void()>& change) {
        change();
        QCoreApplication::processEvents();
        const int count = paints.Count;
        paints.Count = 0;
        return count;
    }

    struct PaintCounter : QObject {
        int Count = 0;
        QRegion Area; // painted since the last Settle
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                ++Count;
                Area += static_cast<QPaintEvent*>(e)->region();
            }
            return false;
        }
    };

    THexList buffer;
    HexWindowView view;
    PaintCounter paints;
};

TEST_F(HexRepaintTest, PaintsOnlyWhenWhatItShowsChanged) {
    EXPECT_EQ(PaintsAfter([&] { view.Repaint(); }), 0) << "nothing changed";
    EXPECT_EQ(PaintsAfter([&] {
                  buffer.SetValue(0xF00, 0x12); // far below the lines shown
                  view.Refresh();
              }),
              0);
    EXPECT_EQ(PaintsAfter([&] {
                  buffer.SetValue(0x11, 0x12);
                  view.Refresh();
              }),
              1);
    EXPECT_EQ(PaintsAfter([&] {
                  buffer.SetStatus(0x12, ps_failed);
                  view.Refresh();
              }),
              1)
        << "a byte's colour";
    EXPECT_EQ(PaintsAfter([&] {
                  for (int i = 0; i < 5; ++i)
                      view.Model().KeyDown(TControlKey::Right);
              }),
              1)
        << "moves of the cursor come together in one paint";
    EXPECT_EQ(PaintsAfter([&] { view.Model().SetCharSet(THexCharSet::Ascii); }), 1);
    EXPECT_EQ(PaintsAfter([&] { view.SetColours(EEPROMViewerColours()); }), 1)
        << "colours are not in the model's picture";
}

// A change of a few lines repaints those lines (and the room their glyphs may reach), and the
// window then shows what a whole repaint shows.
TEST_F(HexRepaintTest, AChangeRepaintsItsLinesOnly) {
    for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a * 37));
        buffer.SetStatus(a, a % 3 == 0 ? ps_verified : ps_normal);
    }
    view.Refresh();
    Settle();
    const int lineHeight = view.Model().Metrics().LineHeight;
    const std::function<void()> changes[] = {
        [&] { view.Model().KeyDown(TControlKey::Down); }, // the cursor's old and new line
        [&] { view.Model().KeyDown(TControlKey::SwitchColumn); },
        [&] { view.Model().KeyPress('Z'); }, // a byte typed as a character
        [&] {
            buffer.SetStatus(0x44, ps_failed);
            view.Refresh();
        },
        [&] {
            const THexMetrics& m = view.Model().Metrics();
            view.Model().MouseDown(4 + m.AddressHitWidth + 3 * m.ByteWidth + 1,
                                   4 + 6 * lineHeight + 1);
        }, // a cell selected for an entry, with its frame
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        QCoreApplication::processEvents();
        // Pixel rows repainted of the lines (the scroll bar's moves aside).
        const QRect lines(0, 0, view.width() - view.findChild<QScrollBar*>()->width(),
                          view.height());
        int rows = 0;
        for (const QRect& r : paints.Area& lines)
            rows += r.height();
        EXPECT_GT(rows, 0) << "change " << i;
        EXPECT_LE(rows, 6 * lineHeight) << "change " << i << ": two lines and their room";
        paints.Area = QRegion();
    }
    const QImage partly = Shown();
    view.repaint();
    EXPECT_TRUE(Shown() == partly) << "the lines repainted look as a whole repaint";
}

} // namespace
} // namespace zel::gui
