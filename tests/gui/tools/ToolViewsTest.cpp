// The production tools' forms through their Qt views on the offscreen platform: each window
// driven by its widgets as a user would.

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "buffers/HexList.h"
#include "common/QtApplicationEnvironment.h"
#include "gui/app/QtUIService.h"
#include "gui/tools/SerialNumberView.h"
#include "gui/tools/ToolViews.h"
#include "settings/ISPSettings.h"
#include "tools/AutoProgramForm.h"
#include "tools/CalibrationForm.h"
#include "tools/ChecksumForm.h"
#include "tools/InputBoxForm.h"
#include "tools/SerialNumberForm.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

const auto* const environment =
    testing::AddGlobalTestEnvironment(new test::TQtApplicationEnvironment("test_gui_tools"));

class ToolViewsTest : public ::testing::Test {
protected:
    void SetUp() override { gui::RegisterToolViews(qtUi); }
    // Runs `user` on the modal dialog once it is open.
    void WhenOpen(std::function<void(QWidget&)> user) {
        QTimer::singleShot(0, [user] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            user(*dialog);
        });
    }
    static void Type(QLineEdit* edit, const char* text) {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    gui::QtUIService qtUi;
};

TEST_F(ToolViewsTest, CalibrationViewChoosesACustomEepromAddress) {
    TCalibrationForm form(qtUi);
    form.SetDevice("ATtiny13", 1);
    QString title, info;
    bool editBefore = true;
    WhenOpen([&](QWidget& dialog) {
        title = dialog.windowTitle();
        info = dialog.findChild<QLabel*>("InfoLabel")->text();
        auto* location = dialog.findChild<QLineEdit*>("Location");
        editBefore = location->isEnabled();
        dialog.findChild<QRadioButton*>("Choice4")->click();
        Type(location, "2AZ"); // the letter is refused
        dialog.findChild<QPushButton*>("OKButton")->click();
    });
    std::int64_t address = -1;
    int kind = ckNotChosen;
    ASSERT_TRUE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_EQ(title, "Configure Internal RC Calibrator");
    EXPECT_EQ(info, "The ATtiny13 has 1 Calibration bytes");
    EXPECT_FALSE(editBefore); // "End of Flash" fills the address in itself
    EXPECT_EQ(kind, ckCustomEEPROM);
    EXPECT_EQ(address, 0x2A);

    WhenOpen([](QWidget& dialog) { dialog.findChild<QPushButton*>("CancelButton")->click(); });
    EXPECT_FALSE(form.ConfigureCalibration(1024, 64, address, kind));
    EXPECT_EQ(address, 0x2A);
}

TEST_F(ToolViewsTest, ChecksumViewSwitchesAlgorithmAndDisablesEeprom) {
    TChecksumForm form(qtUi);
    THexList flash;
    flash.SetSize(1024);
    for (std::uint32_t i = 0; i < 9; ++i)
        flash.SetValue(i, static_cast<std::uint8_t>('1' + i));
    QString usedBefore, usedAfter, eepromText;
    bool eepromEnabled = true;
    WhenOpen([&](QWidget& dialog) {
        auto* used = dialog.findChild<QLineEdit*>("UsedFlashField");
        usedBefore = used->text();
        auto* eeprom = dialog.findChild<QLineEdit*>("EEPROMField");
        eepromEnabled = eeprom->isEnabled();
        eepromText = eeprom->text();
        auto* list = dialog.findChild<QComboBox*>("Algorithms");
        list->setCurrentIndex(2);
        emit list->activated(2);
        usedAfter = used->text();
        dialog.findChild<QPushButton*>("CloseButton")->click();
    });
    form.ShowChecksums(flash, nullptr);
    EXPECT_EQ(usedBefore, "BB3D");
    EXPECT_EQ(usedAfter, "CBF43926");
    EXPECT_FALSE(eepromEnabled);
    EXPECT_EQ(eepromText, "");
}

TEST_F(ToolViewsTest, InputBoxGivesTheTypedText) {
    WhenOpen([](QWidget& dialog) {
        Type(dialog.findChild<QLineEdit*>("Text"), "12");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(TInputBoxForm::Ask(qtUi, "Caption", "Prompt"), std::optional<std::string>("12"));
    WhenOpen([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(TInputBoxForm::Ask(qtUi, "Caption", "Prompt"), std::nullopt);
}

TEST_F(ToolViewsTest, SerialNumberWindowFollowsItsForm) {
    TSerialNumberForm form;
    int applied = 0;
    form.OnApply = [&] { ++applied; };
    QWidget main;
    gui::SerialNumberView view(form, {}, &main);
    EXPECT_FALSE(view.isVisible());
    form.Show();
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "Serial Number Generation");
    auto* size = view.findChild<QGroupBox*>("rgSerialNumSize");
    EXPECT_FALSE(size->isEnabled()); // Disabled mode
    auto buttons = [&](const char* group) {
        return view.findChild<QGroupBox*>(group)->findChildren<QRadioButton*>();
    };
    buttons("rgSerialNumMode").at(2)->click(); // "Store in EEPROM"
    EXPECT_TRUE(size->isEnabled());
    auto* serial = view.findChild<QLineEdit*>("heCurrentSerial");
    Type(serial, "1f");
    EXPECT_EQ(serial->text(), "1F");
    buttons("rgSerialNumBase").at(1)->click(); // "Decimal"
    EXPECT_EQ(serial->text(), "31");
    view.findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(form.Settings().Mode, snEEPROM);
    EXPECT_EQ(form.CurrentSerial(), 31u);
    view.findChild<QPushButton*>("CancelButton")->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(form.Settings().Mode, snDisabled);
    EXPECT_EQ(serial->text(), "0");
}

// The window's controls are made when it first opens: they show what the form took while the
// window was closed, however the window is opened.
TEST_F(ToolViewsTest, SerialNumberWindowOpensOnWhatItsFormHolds) {
    for (const bool byForm : {true, false}) {
        SCOPED_TRACE(byForm ? "opened by its form" : "shown directly");
        TSerialNumberForm form;
        QWidget main;
        gui::SerialNumberView view(form, {}, &main);
        EXPECT_EQ(view.findChild<QLineEdit*>("heCurrentSerial"), nullptr); // not made yet
        form.SetSettings(TSerialNumberSettings{snEEPROM, sn3Byte, 0x3E8, 0x1F0});
        if (byForm)
            form.Show();
        else
            view.show();
        ASSERT_TRUE(view.isVisible());
        EXPECT_EQ(view.windowTitle(), "Serial Number Generation");
        auto checked = [&](const char* group) {
            const auto buttons = view.findChild<QGroupBox*>(group)->findChildren<QRadioButton*>();
            int index = -1;
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons.at(i)->isChecked())
                    index = i;
            return index;
        };
        EXPECT_EQ(checked("rgSerialNumMode"), snEEPROM);
        EXPECT_EQ(checked("rgSerialNumSize"), sn3Byte);
        EXPECT_EQ(view.findChild<QLineEdit*>("heCurrentSerial")->text(), "3E8");
        EXPECT_EQ(view.findChild<QLineEdit*>("heSerialLocation")->text(), "1F0");
        // Still wired to the form after a late making.
        view.findChild<QPushButton*>("ClearButton")->click();
        EXPECT_EQ(form.Settings().Mode, snDisabled);
        EXPECT_EQ(view.findChild<QLineEdit*>("heCurrentSerial")->text(), "0");
    }
}

TEST_F(ToolViewsTest, AutoProgramViewChecksStepsAndTakesTheSpeed) {
    TAutoProgramForm form(qtUi);
    TISPSettings settings;
    form.SetItemEnabled(apProgramFuses, false);
    QString title, flashItem;
    bool fusesEnabled = true;
    int speedShown = -1;
    WhenOpen([&](QWidget& dialog) {
        title = dialog.windowTitle();
        auto* steps = dialog.findChild<QListWidget*>("StepList");
        ASSERT_NE(steps, nullptr);
        fusesEnabled = (steps->item(apProgramFuses)->flags() & Qt::ItemIsEnabled) != 0;
        flashItem = steps->item(apProgramFlash)->text();
        steps->item(apEraseDevice)->setCheckState(Qt::Checked);
        // Without EEPROM the next click takes the erase out again.
        steps->item(apProgramFlash)->setCheckState(Qt::Checked);
        auto* speed = dialog.findChild<QComboBox*>("SpeedList");
        speedShown = speed->currentIndex();
        speed->setCurrentIndex(6);
        emit speed->activated(6);
        dialog.findChild<QPushButton*>("OKButton")->click();
    });
    EXPECT_EQ(form.ShowOptions(false, true, settings, 2), std::optional<std::uint8_t>(6));
    EXPECT_EQ(title, "Auto Program Options");
    EXPECT_EQ(flashItem, "Program & Verify Flash Memory");
    EXPECT_FALSE(fusesEnabled);
    EXPECT_EQ(speedShown, 2);
    TAutoProgramOptions stored;
    stored.Load(settings);
    TAutoProgramOptions expected;
    expected.Checked[apProgramFlash] = true;
    EXPECT_EQ(stored, expected);
}

} // namespace
} // namespace zel
