// One offscreen test per frame class: the Qt frame built for a device shows its model's
// state, forwards user input and follows changes made by the main window.

#include "gui/fuses/FuseFrameView.h"
#include "common/FuseTestSupport.h"
#include "common/ScriptedUIService.h"
#include "devices/DeviceObj.h"
#include "fuses/FuseFrameFactory.h"
#include "fuses/MapFuseFrame.h"
#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zel::gui {
namespace {

// QApplication keeps a reference to argc and uses the argv pointers, so they are statics that live
// as long as the application does. The first call builds it and later calls return the same
// object, since Qt allows one application object per process.
QApplication& App() {
    static int argc = 1;
    static char name[] = "test_gui_fuses";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

using fusetest::Device;

// A device's frame and its view inside a holder widget, as the main window has them.
struct TShownFrame {
    // Members are destroyed in reverse order, so UI, declared first, outlives the frame that was
    // created with it.
    TScriptedUIService UI;
    std::unique_ptr<TBaseFuseForm> Frame;
    std::unique_ptr<QWidget> Holder;
    // Not owned here: the view lives under Holder and dies with it, so this pointer must not be
    // used once a test has reset Holder.
    TFuseFrameView* View = nullptr;

    explicit TShownFrame(const std::string& device) {
        // Qt aborts when a widget is built before the application object, so this call has to
        // precede the Holder.
        App();
        Frame = CreateFuseFrame(Device(device), UI);
        Holder = std::make_unique<QWidget>();
        View = CreateFuseFrameView(*Frame, Holder.get());
        // The view is already attached when the defaults are loaded, so the tests see widgets that
        // have followed a model change, not merely the state at construction.
        ShowDeviceDefaults(*Frame, Device(device), 4);
        Holder->resize(537, 216);
        Holder->show();
    }
    ~TShownFrame() {
        Holder.reset(); // the view goes before its frame
    }

    // Searches the view's whole subtree by object name and widget type. The check is an EXPECT
    // because the fatal ASSERT form cannot be used in a function that returns a value; a missing
    // widget is reported by name and null goes back to the caller.
    template <class W> W* Find(const char* name) {
        auto* widget = View->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // isVisibleTo counts only what is hidden between the widget and the view, so the answer does
    // not depend on whether the window itself is on screen.
    bool Shown(const char* name) { return Find<QWidget>(name)->isVisibleTo(View); }
    // Radio buttons are found by group name, underscore and zero-based item, so ("EESAVE", 1)
    // looks up "EESAVE_1".
    QRadioButton* Radio(const char* group, int item) {
        return Find<QRadioButton>((std::string(group) + "_" + std::to_string(item)).c_str());
    }
    // One entry per row, top to bottom; a partially checked row would count as false.
    std::vector<bool> Checks(const char* list) {
        std::vector<bool> checks;
        auto* widget = Find<QListWidget>(list);
        for (int i = 0; i < widget->count(); ++i)
            checks.push_back(widget->item(i)->checkState() == Qt::Checked);
        return checks;
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
};

void ExpectComboShows(QComboBox* combo, const TComboBox& state) {
    ASSERT_NE(combo, nullptr);
    // The counts must match before the loop, which uses the combo's count to index state.Items. A
    // fatal failure leaves only this helper, and the calling test goes on.
    ASSERT_EQ(combo->count(), static_cast<int>(state.Items.size()));
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemText(i).toStdString(), state.Items[static_cast<std::size_t>(i)]);
    EXPECT_EQ(combo->currentIndex(), state.ItemIndex);
}

TEST(FuseFrameView, Atmega128ShowsTheGenericFrame) {
    TShownFrame shown("ATmega8");
    // A cast to a reference throws std::bad_cast on a mismatch, so this line also checks which
    // frame class the factory chose for the device.
    auto& f = dynamic_cast<TMapFuseFrame&>(*shown.Frame);
    auto* pages = shown.Find<QTabWidget>("Tabs");
    EXPECT_EQ(pages->tabPosition(), QTabWidget::East);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(pages->tabText(0), "Lockbits && Boot Options"); // a plain '&' on screen
    ExpectComboShows(shown.Find<QComboBox>("ClockSource"), f.ClockSource);
    ExpectComboShows(shown.Find<QComboBox>("BootSize"), f.BootSize);
    ExpectComboShows(shown.Find<QComboBox>("LB"), f.LB);
    // A tick in this frame is a 0. The low byte 0xE1 ends in 0001, so the first three rows are
    // ticked and the last is clear.
    EXPECT_EQ(shown.Checks("CKSEL"), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(shown.Find<QListWidget>("CKSEL")->isEnabled());
    EXPECT_EQ(shown.Checks("SutList"), (std::vector<bool>{true, false}));
    EXPECT_EQ(shown.Find<QListWidget>("GeneralOptions")->count(), 5);
    EXPECT_TRUE(shown.Radio("BodLevel", 0)->isChecked());
    EXPECT_FALSE(shown.Shown("BODdetlevel"));
    // The inherited lock selector plays no part here.
    EXPECT_EQ(shown.View->findChild<QWidget*>("SecuritySelector"), nullptr);
    EXPECT_EQ(shown.Text("LowValueLab"), "Fuses=0xE1");
    EXPECT_EQ(shown.Text("HighValueLab"), "HighFuses=0xD9");
    EXPECT_FALSE(shown.Shown("ExtValueLab"));

    // The user picks a clock source: the model's handler runs and the boxes follow.
    auto* clock = shown.Find<QComboBox>("ClockSource");
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so the test
    // emits it by hand. Item 15 puts 1111 in the low four bits and leaves the upper four alone:
    // 0xE1 becomes 0xEF.
    clock->setCurrentIndex(15);
    emit clock->activated(15);
    EXPECT_EQ(f.GetLowFuses(), "11101111");
    EXPECT_EQ(shown.Checks("CKSEL"), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(shown.Text("LowValueLab"), "Fuses=0xEF");

    // The user ticks a general option.
    auto* options = shown.Find<QListWidget>("GeneralOptions");
    // The row is looked up by its text, so the test does not depend on the order of the options.
    const int wdton = fusebits::FindItem(f.GeneralOptions, "Watchdog Always On (WDTON)");
    // Unlike a combo's activated, the list's itemChanged signal fires for changes made in code, so
    // nothing is emitted by hand. The tick clears bit 6: 0xD9 (11011001) becomes 0x99 (10011001).
    options->item(wdton)->setCheckState(Qt::Checked);
    EXPECT_TRUE(f.GeneralOptions.Checked[static_cast<std::size_t>(wdton)]);
    EXPECT_EQ(shown.Text("HighValueLab"), "HighFuses=0x99");

    // Values read from the device reach the widgets.
    f.ShowHighFuses("11011111");
    EXPECT_EQ(shown.Find<QComboBox>("BootSize")->currentIndex(), 0);
    EXPECT_FALSE(options->item(wdton)->checkState() == Qt::Checked);
}

TEST(FuseFrameView, Mega103ShowsStartupAndEesave) {
    TShownFrame shown("ATmega103");
    auto& f = dynamic_cast<TMega103FuseFrame&>(*shown.Frame);
    ExpectComboShows(shown.Find<QComboBox>("Startup"), f.Startup);
    EXPECT_EQ(shown.Find<QComboBox>("Startup")->currentText(), "16K WDT CYCLES (SUT 11)");
    EXPECT_TRUE(shown.Radio("EESAVE", 0)->isChecked());
    EXPECT_EQ(shown.Find<QComboBox>("SecuritySelector")->currentIndex(), 0);
    // click() emits the button's signals as a real click would, so no extra emit is needed.
    shown.Radio("EESAVE", 1)->click();
    EXPECT_EQ(f.EESAVE.ItemIndex, 1);
    // Fuse strings run from bit 7 down to bit 0: 1011 0111 is the 0xB7 on the label.
    EXPECT_EQ(f.GetLowFuses(), "10110111");
    EXPECT_EQ(shown.Text("LowValueLab"), "Fuses=0xB7");
}

TEST(FuseFrameView, Tiny1011ShowsTheATtiny12Fuses) {
    TShownFrame shown("ATtiny12");
    auto& f = dynamic_cast<TTiny1011FuseFrame&>(*shown.Frame);
    EXPECT_EQ(shown.Radio("BodLevel", 0)->text(), "1.8v (Fuse Clear)");
    EXPECT_TRUE(shown.Radio("BodLevel", 1)->isChecked());
    EXPECT_TRUE(shown.Find<QCheckBox>("SPIEN")->isChecked());
    EXPECT_FALSE(shown.Shown("StartUp"));
    EXPECT_FALSE(shown.Shown("INtCap"));
    EXPECT_TRUE(shown.Shown("ResetDisable"));
    // Here a tick is a 1 and the rows start at bit 0, the reverse of the ATmega8 list: CKSEL 0010
    // ticks only the second row.
    EXPECT_EQ(shown.Checks("CKSEL"), (std::vector<bool>{false, true, false, false}));
    ExpectComboShows(shown.Find<QComboBox>("ClockSource"), f.ClockSource);
    shown.Radio("BrownOut", 1)->click();
    EXPECT_EQ(f.GetLowFuses(), "00010010");
}

TEST(FuseFrameView, Tiny2HidesResetDisableAndStartUp) {
    TShownFrame shown("AT90S2333");
    auto& f = dynamic_cast<TTiny2FuseFrame&>(*shown.Frame);
    EXPECT_EQ(shown.View->objectName(), "TTiny2FuseFrame");
    EXPECT_FALSE(shown.Shown("ResetDisable"));
    EXPECT_FALSE(shown.Shown("StartUp"));
    EXPECT_FALSE(shown.Shown("SPIEN"));
    EXPECT_EQ(shown.Find<QListWidget>("CKSEL")->count(), 3);
    auto* clock = shown.Find<QComboBox>("ClockSource");
    clock->setCurrentIndex(5);
    emit clock->activated(5);
    EXPECT_EQ(f.GetLowFuses(), "10111101");
    // Item 5 is 101 in the low three bits, and ticks are 1s. The pattern reads the same both ways,
    // so this check does not pin down the row order.
    EXPECT_EQ(shown.Checks("CKSEL"), (std::vector<bool>{true, false, true}));
}

TEST(FuseFrameView, Tiny228535ShowsRcenAndFastStart) {
    TShownFrame shown("AT90S8535");
    auto& f = dynamic_cast<TS8535Tiny22FuseFrame&>(*shown.Frame);
    // These groups are checked by enabled state, not visibility. A child of a disabled parent also
    // reports disabled, so the FSTRT check shows that its parents are enabled too.
    EXPECT_FALSE(shown.Find<QGroupBox>("RCEN")->isEnabled());
    EXPECT_TRUE(shown.Find<QGroupBox>("FSTRT")->isEnabled());
    EXPECT_FALSE(shown.Find<QCheckBox>("SPIEN")->isEnabled());
    EXPECT_TRUE(shown.Radio("FSTRT", 0)->isChecked());
    shown.Radio("FSTRT", 1)->click();
    EXPECT_EQ(f.GetLowFuses(), "10111110");
    EXPECT_EQ(shown.Text("LowValueLab"), "Fuses=0xBE");
}

TEST(FuseFrameView, Mega83163ShowsBothFuseBytes) {
    TShownFrame shown("ATmega163");
    auto& f = dynamic_cast<TMega83163FuseFrame&>(*shown.Frame);
    EXPECT_EQ(shown.Text("SecurityLabel"), "ISP Lock bits:");
    EXPECT_TRUE(shown.Shown("BootSize"));
    EXPECT_TRUE(shown.Find<QGroupBox>("ResetVector")->isEnabled());
    EXPECT_FALSE(shown.Shown("JTAGEN"));
    ExpectComboShows(shown.Find<QComboBox>("BootBLockB0"), f.BootBLockB0);
    ExpectComboShows(shown.Find<QComboBox>("ClockSource"), f.ClockSource);
    // The status list names the second byte ExtFuses.
    EXPECT_EQ(shown.Text("ExtValueLab"), "ExtFuses=0xFF");
    auto* boot = shown.Find<QComboBox>("BootBLockB0");
    boot->setCurrentIndex(2);
    emit boot->activated(2);
    // Item 2 leaves bits 3 and 2 at 0 and the others at 1: 11110011 is 0xF3.
    EXPECT_EQ(f.GetLockBits(), 0xF3);
    EXPECT_EQ(shown.Text("LockValueLab"), "Lockbits=0xF3");
}

// Frames whose ticks are bits set to 1 say so in one line; the ATmega frame's own notes say
// a tick is a 0.
TEST(FuseFrameView, FramesWhereATickIsA1SaySo) {
    struct Case {
        const char* Device;
        const char* Note; // empty: no such note
    };
    const Case cases[] = {
        {"ATtiny12", "Ticked CKSEL boxes are bits set to 1 (unprogrammed)."},
        {"AT90S2333", "Ticked CKSEL boxes are bits set to 1 (unprogrammed)."},
        {"ATmega163",
         "Ticked CKSEL and Serial Programming boxes are bits set to 1 (unprogrammed)."},
        {"AT90S8535", "A ticked Serial Programming box is a bit set to 1 (unprogrammed)."},
        {"ATmega8", ""},
        {"ATmega103", ""},
    };
    for (const Case& c : cases) {
        TShownFrame shown(c.Device);
        // Find would record a failure for a missing widget, but for some devices absence is the
        // expected result, so the view is searched directly.
        auto* note = shown.View->findChild<QLabel*>("BitNote");
        if (*c.Note == 0) {
            EXPECT_EQ(note, nullptr) << c.Device;
            continue;
        }
        // A fatal failure here ends the whole test, so the devices after this one are not tried.
        ASSERT_NE(note, nullptr) << c.Device;
        EXPECT_EQ(note->text().toStdString(), c.Note);
        EXPECT_TRUE(note->isVisibleTo(shown.View)) << c.Device;
    }
}

TEST(FuseFrameView, BaseFrameShowsTheLockSelector) {
    TShownFrame shown("AT90S8515");
    ExpectComboShows(shown.Find<QComboBox>("SecuritySelector"), shown.Frame->SecuritySelector);
    EXPECT_EQ(shown.Text("SecurityLabel"), "Lock bits:");
    EXPECT_EQ(shown.Text("LockValueLab"), "Lockbits=0xFF");
    // The label has to exist even though it is hidden, because Find fails on a missing widget.
    EXPECT_FALSE(shown.Shown("LowValueLab"));
    auto* selector = shown.Find<QComboBox>("SecuritySelector");
    selector->setCurrentIndex(2);
    emit selector->activated(2);
    // Item 2 clears bits 2 and 1: 11111001 is 0xF9.
    EXPECT_EQ(shown.Frame->GetLockBits(), 0xF9);
    // Lock bits read from the device reach the selector.
    shown.Frame->ShowLockBits("01111111", "TU111111");
    EXPECT_EQ(selector->currentIndex(), 1);
}

TEST(FuseFrameView, AFrameReleasedBeforeItsViewLeavesTheViewInert) {
    // The main window replaces the frame first and the view afterwards.
    TShownFrame shown("ATmega8");
    auto* clock = shown.Find<QComboBox>("ClockSource");
    // The new frame is fully built before the assignment destroys the old one. The widgets survive
    // this, so the clock pointer taken above stays valid.
    shown.Frame = CreateFuseFrame(Device("ATtiny12"), shown.UI);
    EXPECT_EQ(shown.View->Frame(), nullptr);
    EXPECT_FALSE(shown.View->isEnabled());
    emit clock->activated(3); // ignored, nothing to write to
    shown.View->Refresh();
    shown.Holder.reset(); // and the view goes without touching the new frame
    // No view was ever made for the new frame, so its OnChange must still be empty after the old
    // view has gone.
    EXPECT_FALSE(shown.Frame->OnChange);
}

TEST(FuseFrameView, ReleasedViewNoLongerListens) {
    TShownFrame shown("ATmega8");
    shown.Holder.reset();
    // The frame outlives its view here, so a callback left in OnChange would reach destroyed
    // widgets on the next change.
    EXPECT_FALSE(shown.Frame->OnChange);
    shown.Frame->ShowLowFuses("11100100"); // nothing to repaint
}

} // namespace
} // namespace zel::gui
