// The hex viewer widget: real key and mouse events through QTest, the scroll bar, the pop-up
// menu, Ctrl+Tab to the page control, and the colours a partly failed verify leaves.
#include "gui/controls/HexWindowView.h"
#include "gui/controls/OemCharset.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zel::gui {
namespace {

class HexWindowViewTest : public testing::Test {
protected:
    void SetUp() override {
        buffer.SetSize(512);
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            buffer.SetValue(a, static_cast<std::uint8_t>(a));
        view.resize(640, 240);
        view.SetBuffer(&buffer);
        view.show();
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        view.setFocus();
    }

    // Centre of a byte's cell in the hex or character column, on the lines shown now.
    QPoint CellCentre(std::uint32_t address, bool ascii = false) const {
        const THexMetrics& m = view.Model().Metrics();
        const int row = static_cast<int>(address / 16) - view.Model().TopLine();
        const int col = static_cast<int>(address % 16);
        const int x =
            ascii ? 4 + m.AddressHitWidth + 16 * m.ByteWidth + col * m.CharWidth + m.CharWidth / 2
                  : 4 + m.AddressHitWidth + col * m.ByteWidth + m.DigitsWidth / 2;
        return {x, 4 + row * m.LineHeight + m.LineHeight / 2};
    }

    THexList buffer;
    HexWindowView view;
};

TEST_F(HexWindowViewTest, TypingHexDigitsAndCharactersStoresBytes) {
    view.Model().SetCursor(0x10);
    QTest::keyClicks(&view, "1f");
    EXPECT_EQ(buffer.GetValue(0x10), 0x1F);
    EXPECT_EQ(buffer.GetStatus(0x10), ps_normal);
    EXPECT_EQ(view.Model().CursorAddress(), 0x11u);

    QTest::keyClick(&view, Qt::Key_F2); // to the character column
    EXPECT_TRUE(view.hasFocus());
    EXPECT_TRUE(view.Model().AsciiMode());
    QTest::keyClicks(&view, "Az");
    EXPECT_EQ(buffer.GetValue(0x11), 'A');
    EXPECT_EQ(buffer.GetValue(0x12), 'z');
    EXPECT_EQ(view.Model().CursorAddress(), 0x13u);
}

TEST_F(HexWindowViewTest, ClickBackspaceAndDigitChangeTheLowDigit) {
    buffer.SetStatus(0x3C, ps_failed);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, CellCentre(0x3C));
    EXPECT_EQ(view.Model().CursorAddress(), 0x3Cu);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_7);
    EXPECT_EQ(buffer.GetValue(0x3C), 0x37);
    EXPECT_EQ(buffer.GetStatus(0x3C), ps_normal);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, CellCentre(0x45, true));
    EXPECT_TRUE(view.Model().AsciiMode());
    EXPECT_EQ(view.Model().CursorAddress(), 0x45u);
}

TEST_F(HexWindowViewTest, CtrlEndAndCtrlHomeUseTheModifierOfTheKey) {
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.Model().CursorAddress(), 0x1FFu);
    EXPECT_EQ(view.Model().TopLine(), 0x1F);
    EXPECT_FALSE(view.Model().CtrlDown());
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.Model().CursorAddress(), 0x1F0u);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.Model().CursorAddress(), 0u);
    EXPECT_EQ(view.Model().TopLine(), 0);
}

TEST_F(HexWindowViewTest, ScrollBarFollowsTheModel) {
    auto* bar = view.findChild<QScrollBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->maximum(), 32);
    EXPECT_EQ(bar->pageStep(), 16);
    const int rows = view.Model().VisibleRows();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view.Model().TopLine(), rows);
    EXPECT_EQ(bar->value(), rows);
    EXPECT_EQ(view.Model().CursorAddress(), static_cast<std::uint32_t>(rows) * 16);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view.Model().TopLine(), 32);
    EXPECT_EQ(bar->value(), 32);

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);

    // Dragging the thumb moves nothing until it is released.
    bar->setSliderDown(true);
    bar->setSliderPosition(10);
    EXPECT_EQ(view.Model().TopLine(), 0);
    bar->setSliderDown(false);
    EXPECT_EQ(view.Model().TopLine(), 10);
    EXPECT_EQ(view.Model().CursorAddress(), 0xA0u);
}

TEST_F(HexWindowViewTest, WheelScrollsThreeLinesANotch) {
    const QPointF at = CellCentre(0x20);
    QWheelEvent down(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &down);
    EXPECT_EQ(view.Model().TopLine(), 3);
    QWheelEvent up(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &up);
    EXPECT_EQ(view.Model().TopLine(), 0);
}

TEST_F(HexWindowViewTest, TabAndShiftTabMoveTheFocusInAndOut) {
    QWidget form;
    auto* before = new QPushButton("before", &form);
    auto* viewer = new HexWindowView(&form);
    auto* after = new QPushButton("after", &form);
    auto* layout = new QVBoxLayout(&form);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(viewer),
                       static_cast<QWidget*>(after)})
        layout->addWidget(w);
    before->setFocusPolicy(Qt::StrongFocus);
    after->setFocusPolicy(Qt::StrongFocus);
    viewer->SetBuffer(&buffer);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(viewer->hasFocus());
    QTest::keyClicks(viewer, "4"); // an entry in progress does not hold the focus
    QTest::keyClick(viewer, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_FALSE(viewer->Model().Editing());
    EXPECT_FALSE(viewer->Model().AsciiMode());
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(viewer->hasFocus());
    QTest::keyClick(viewer, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(buffer.GetValue(0), 0x00);
}

TEST_F(HexWindowViewTest, CtrlTabGoesOnToThePageControl) {
    // Declared after the tab widget, so each leaves it before it is destroyed.
    QTabWidget tabs;
    QWidget page;
    QWidget other;
    HexWindowView viewer(&page);
    viewer.SetBuffer(&buffer);
    tabs.addTab(&page, "Flash Memory");
    tabs.addTab(&other, "EEPROM Memory");
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    viewer.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    ASSERT_TRUE(viewer.hasFocus());
    QTest::keyClick(&viewer, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(tabs.currentIndex(), 1);
    EXPECT_FALSE(viewer.Model().AsciiMode());
}

TEST_F(HexWindowViewTest, PopupEntriesWithoutHandlerStayDisabled) {
    int reloads = 0;
    bool canRead = false;
    view.SetPopupEntries({
        {"Reload Flash File", [&] { ++reloads; }, {}},
        {"Load New Flash File", {}, {}},
        {},
        {"Read", [] {}, [&] { return canRead; }},
    });
    QMenu* menu = view.PopupMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    emit menu->aboutToShow();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_FALSE(actions[3]->isEnabled());
    canRead = true;
    emit menu->aboutToShow();
    EXPECT_TRUE(actions[3]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(reloads, 1);
}

TEST_F(HexWindowViewTest, RightClickShowsTheOwnersCurrentMenu) {
    std::unique_ptr<QMenu> menu = std::make_unique<QMenu>();
    menu->addAction("Program Flash");
    view.SetPopupMenu([&] { return menu.get(); });
    QContextMenuEvent click(QContextMenuEvent::Mouse, CellCentre(0x10),
                            view.mapToGlobal(CellCentre(0x10)));
    QApplication::sendEvent(&view, &click);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    menu = std::make_unique<QMenu>(); // built again by the owner: the new one is shown
    menu->addAction("Verify Flash");
    QApplication::sendEvent(&view, &click);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(HexWindowViewTest, ShowBufferResetsOnlyForAnotherBuffer) {
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    view.ShowBuffer(&buffer); // same buffer: a repaint, the place is kept
    EXPECT_EQ(view.Model().CursorAddress(), 0x1FFu);
    THexList other;
    other.SetSize(64);
    view.ShowBuffer(&other);
    EXPECT_EQ(view.Model().CursorAddress(), 0u);
    EXPECT_EQ(view.Buffer(), &other);
    view.SetBuffer(&other); // attaching always resets
    EXPECT_EQ(view.Model().TopLine(), 0);
}

TEST_F(HexWindowViewTest, HintShowsTheByteUnderThePointer) {
    QTest::mouseMove(&view, CellCentre(0x41));
    EXPECT_EQ(view.HintString(), "Address : 0x00000041\nHex Data: 0x41\nDec Data: 65\n"
                                 "Bin Data: 0100 0001\nAs Ascii: A");
    QTest::mouseMove(&view, CellCentre(0x01, true));
    EXPECT_EQ(view.HintString(), QString::fromUtf8("Address : 0x00000001\nHex Data: 0x01\n"
                                                   "Dec Data: 1\nBin Data: 0000 0001\n"
                                                   "As Ascii: \u263A"));
}

// Text is drawn smoothed, so pixels are told by their hue, not by the exact colour.
enum class Hue { Red, Green, Navy, Black, Other };

Hue HueOf(QColor c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 140 && g < 110 && b < 110)
        return Hue::Red;
    if (g > 60 && r < g / 2 && b < g / 2)
        return Hue::Green;
    if (b > 60 && r < b / 2 && g < b / 2)
        return Hue::Navy;
    if (r < 90 && g < 90 && b < 90 && std::abs(r - g) < 20 && std::abs(g - b) < 20)
        return Hue::Black;
    return Hue::Other;
}

int CountPixels(const QImage& image, const QRect& area, Hue hue) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += HueOf(image.pixelColor(x, y)) == hue;
    return count;
}

TEST_F(HexWindowViewTest, PartlyFailedVerifyShowsRedAndGreenBytes) {
    // A verify that passed the first three lines and failed some bytes among them.
    for (std::uint32_t a = 0; a < 0x30; ++a)
        buffer.SetStatus(a, ps_verified);
    for (std::uint32_t a : {0x07u, 0x13u, 0x14u, 0x15u, 0x2Eu})
        buffer.SetStatus(a, ps_failed);
    view.SetColours(FlashViewerColours());
    view.Model().SetCursor(0x100);
    view.Repaint();

    const QImage image = view.grab().toImage();
    image.save("/tmp/zel-hexview-verify.png");

    const THexMetrics& m = view.Model().Metrics();
    auto cell = [&](std::uint32_t address) {
        return QRect(4 + m.AddressWidth + static_cast<int>(address % 16) * m.ByteWidth,
                     4 + static_cast<int>(address / 16) * m.LineHeight, m.DigitsWidth,
                     m.LineHeight);
    };
    const Hue red = Hue::Red;
    const Hue green = Hue::Green;
    const Hue navy = Hue::Navy;
    EXPECT_GT(CountPixels(image, cell(0x07), red), 0);
    EXPECT_EQ(CountPixels(image, cell(0x07), green), 0);
    EXPECT_GT(CountPixels(image, cell(0x06), green), 0);
    EXPECT_EQ(CountPixels(image, cell(0x06), red), 0);
    EXPECT_GT(CountPixels(image, cell(0x14), red), 0);
    EXPECT_GT(CountPixels(image, cell(0x2F), green), 0);
    const QRect unverified = cell(0x35);
    EXPECT_EQ(CountPixels(image, unverified, red) + CountPixels(image, unverified, green), 0);
    EXPECT_GT(CountPixels(image, unverified, Hue::Black), 0);
    EXPECT_GT(CountPixels(image, QRect(4, 4, m.AddressWidth, m.LineHeight), navy), 0);
}

// One font file draws the viewer: its family has every sign of the character column, so no
// other font is looked for at a draw.
TEST(HexWindowViewFont, OneFixedPitchFamilyHasEverySignOfTheCharacterColumn) {
    if (!QFontDatabase::hasFamily("DejaVu Sans Mono"))
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    const HexWindowView viewer;
    const QFontInfo info(viewer.font());
    EXPECT_EQ(info.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(info.fixedPitch());
    EXPECT_EQ(info.pointSize(), 10);
    const QFontMetrics metrics(viewer.font());
    for (int code = 0; code < 256; ++code)
        EXPECT_TRUE(metrics.inFont(OemChar(static_cast<std::uint8_t>(code)))) << code;
}

} // namespace
} // namespace zel::gui
