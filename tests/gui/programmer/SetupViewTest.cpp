// The Qt views of the setup and information dialogs on the offscreen platform, driven by the
// serial driver against the in-process simulated board.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/QtApplicationEnvironment.h"
#include "common/SerialFixture.h"
#include "gui/app/QtUIService.h"
#include "gui/programmer/ProgrammerViews.h"
#include "programmer/ProgrammerInfoForm.h"
#include "programmer/ProgrammerSetupForm.h"

namespace zel {
namespace {

// One QApplication for the whole program, gone before the program's statics are.
const auto* const environment =
    testing::AddGlobalTestEnvironment(new test::TQtApplicationEnvironment("test_gui_programmer"));

class SetupViewTest : public SimSerialTest {
protected:
    void SetUp() override { gui::RegisterProgrammerViews(qtUi); }
    gui::QtUIService qtUi;
};

TEST_F(SetupViewTest, SerialSetupThroughTheWidgets) {
    boardPortName = "COM2";
    Make("ATmega8");
    context.SerialPorts.SetLister([] {
        return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"};
    });
    Store("BASEPORT", 1);
    programmer->SetUIService(&qtUi);
    programmer->Connect();
    QStringList ports, speeds;
    QString title, flashShown;
    bool advancedEnabled = true;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* portBox = dialog->findChild<QComboBox*>("PortSelector");
        auto* speedBox = dialog->findChild<QComboBox*>("scksel");
        for (int i = 0; i < portBox->count(); ++i)
            ports << portBox->itemText(i);
        for (int i = 0; i < speedBox->count(); ++i)
            speeds << speedBox->itemText(i);
        auto* flash = dialog->findChild<QLineEdit*>("FlashTime");
        flashShown = flash->text();
        advancedEnabled = dialog->findChild<QPushButton*>("Advanced")->isEnabled();
        speedBox->setCurrentIndex(4);
        emit speedBox->activated(4);
        flash->setFocus();
        flash->selectAll();
        QTest::keyClicks(flash, "3x4"); // the letter is refused
        dialog->findChild<QCheckBox*>("PartialWriteBox")->click();
        dialog->findChild<QPushButton*>("OkButton")->click();
    });
    programmer->ShowSetup();
    EXPECT_EQ(title, "ISP Configuration");
    EXPECT_EQ(ports, (QStringList{"COM1  (/dev/ttyS0)", "COM2  (/dev/ttyUSB0)"}));
    EXPECT_EQ(speeds.size(), 6);
    EXPECT_EQ(speeds.front(), "Fastest ( > 8MHz )");
    EXPECT_EQ(flashShown, QString::number(device->FlashDelay));
    EXPECT_FALSE(advancedEnabled);
    EXPECT_EQ(settings.GetSetting(ComName, "SCKSLOWDOWN", -1).AsInteger(), 4);
    EXPECT_EQ(settings.GetSetting(ComName, "FLASHTIME", -1).AsInteger(), 34);
    EXPECT_FALSE(settings.GetSetting(ComName, "PARTIALWRITE", true).AsBoolean());
    EXPECT_EQ(port->DeviceName(), "COM2");

    // Defaults, then Cancel: a normal return with nothing changed.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("DefaultsButton")->click();
        flashShown = dialog->findChild<QLineEdit*>("FlashTime")->text();
        dialog->findChild<QPushButton*>("CancelButton")->click();
    });
    EXPECT_NO_THROW(programmer->ShowSetup());
    EXPECT_EQ(flashShown, QString::number(device->FlashDelay));
    EXPECT_EQ(context.Link.SckSpeed, 4);
}

TEST_F(SetupViewTest, InformationDialogShowsItsLinesAndCopiesThem) {
    Make("ATmega8");
    TProgrammerInfoForm model(qtUi);
    model.SoftRev.Caption = "1.0";
    model.FirmRev.Caption = "3.64";
    model.AddInfo("Printer Port: LPT1 Port Address:378");
    QStringList shown;
    QString firm;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* info = dialog->findChild<QListWidget*>("Info");
        for (int i = 0; i < info->count(); ++i)
            shown << info->item(i)->text();
        firm = dialog->findChild<QLabel*>("FirmRev")->text();
        dialog->findChild<QPushButton*>("CopyButton")->click();
        dialog->findChild<QPushButton*>("CloseButton")->click();
    });
    EXPECT_EQ(model.Show(), TModalResult::mrOk);
    EXPECT_EQ(shown, QStringList{"Printer Port: LPT1 Port Address:378"});
    EXPECT_EQ(firm, "3.64");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), model.ReportText());
}

} // namespace
} // namespace zel
