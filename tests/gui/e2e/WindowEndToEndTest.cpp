// The window program end to end: the session on its built-in simulator, the real main window
// with the views the program puts in, and a user who picks the device in the selector,
// loads a file, programs, verifies and works the fuses through menus, keys and widgets.
// The dialogs are the real views; every one of them, every box and every file dialog is
// answered by the test's UI service, so nothing waits.
#include "app/MainForm.h"
#include "buffers/HexList.h"
#include "commands/MainCommands.h"
#include "common/AnsweringUIService.h"
#include "common/QtApplicationEnvironment.h"
#include "devices/DeviceObj.h"
#include "gui/QtMessagePump.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowViews.h"
#include "gui/controls/HexWindowView.h"
#include "session/Session.h"
#include "session/SessionOptions.h"
#include "sim/SimBoard.h"
#include "tools/AutoProgramOptions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

// Texts in failure messages.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace zel::gui {
namespace {

namespace fs = std::filesystem;

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new test::TQtApplicationEnvironment("test_gui_e2e"));

// The settings file of the session goes to a folder of the test's own.
class ScopedConfigHome {
public:
    ScopedConfigHome() {
        std::string pattern = (fs::temp_directory_path() / "zel-e2e-gui-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder_ = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path& Folder() const { return folder_; }

private:
    fs::path folder_;
    std::optional<std::string> old_;
};

// The options as the window program gets them: a simulated ATmega8 behind the board, and a
// window that starts on another device.
session::TSessionOptions SimulatedOptions() {
    const std::vector<std::string> args = {"--simulate=chip=ATmega8", "--device", "AT90S8515"};
    return session::ParseSessionOptions(args);
}

// The UI service with the dialog views the window program registers.
AnsweringUIService WindowViews() {
    AnsweringUIService ui;
    RegisterWindowDialogs(ui);
    return ui;
}

class WindowEndToEnd : public ::testing::Test {
protected:
    WindowEndToEnd()
        : session_(SimulatedOptions(), ui_, config_.Folder().string(), "1.0.0"),
          window_(session_.Main()) {
        InstallQtMessagePump(session_.Context().MessagePump);
        ui_.SetParent(&window_);
        ui_.SetUserEntry([this](const std::function<void()>& input, std::string_view sender) {
            Main().Dispatch(input, sender);
        });
        window_.SetSessionNote(session_.SimulationText());
        views_ = std::make_unique<MainWindowViews>(window_);
        window_.show();
        // The start-up runs from a message the window posts to itself once shown.
        started_ = QTest::qWaitFor([this] { return Log().size() >= 2 && !Main().Busy; });
    }
    ~WindowEndToEnd() override {
        views_.reset();
        ui_.SetParent(nullptr);
    }

    TMain& Main() { return session_.Main(); }

    template <class W> W* Find(const char* name) {
        W* w = window_.findChild<W*>(name);
        if (!w)
            ADD_FAILURE() << "no widget " << name;
        return w;
    }
    QAction* MenuEntry(const char* name) {
        QAction* a = window_.menuBar()->findChild<QAction*>(name);
        if (!a)
            ADD_FAILURE() << "no menu entry " << name;
        return a;
    }
    // Clicks a menu entry as the user does: only an enabled entry does anything.
    void Click(const char* name) {
        QAction* entry = MenuEntry(name);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << name;
        entry->trigger();
    }
    std::vector<std::string> Log() {
        std::vector<std::string> lines;
        if (auto* list = window_.findChild<QListWidget*>("StatusLog"))
            for (int i = 0; i < list->count(); ++i)
                lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }
    // The lines logged since the last call.
    std::vector<std::string> NewLines() {
        std::vector<std::string> all = Log();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    // Opens the selector's list and clicks the item, as a user picks a device.
    void ChooseInSelector(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
        const QModelIndex item = list->model()->index(index, combo->modelColumn());
        list->scrollTo(item);
        const QPoint at = list->visualRect(item).center();
        QTest::mouseMove(list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }));
    }
    // What the window system makes of a right click: a context-menu request.
    static void RightClick(QWidget& widget, QPoint at) {
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &request);
    }
    QString FuseLabel(const char* name) {
        auto* holder = window_.findChild<QWidget*>("FusesHolder");
        if (!holder)
            return "(no FusesHolder)";
        auto* label = holder->findChild<QLabel*>(name);
        return label ? label->text() : QString("(no label %1)").arg(name);
    }
    void Screenshot(const char* path) {
        QApplication::processEvents();
        EXPECT_TRUE(window_.grab().save(path)) << path;
    }

    ScopedConfigHome config_;
    AnsweringUIService ui_ = WindowViews();
    session::TSession session_;
    MainWindow window_;
    std::unique_ptr<MainWindowViews> views_;
    bool started_ = false;
    std::size_t seen_ = 0;
};

TEST_F(WindowEndToEnd, ChooseLoadProgramVerifyAndWorkTheFuses) {
    ASSERT_TRUE(started_);
    EXPECT_EQ(NewLines(), (std::vector<std::string>{
                              "Attempting to switch to Device:AT90S8515 Hardware:AVR ZEL ISP (LPT)",
                              "ISP Initialized; Wrong Device: Detected Device ATmega8 with "
                              "Signature 1E9307 is not the selected AT90S8515 - 00:02"}));
    EXPECT_TRUE(Main().StatusWarned());

    // The device, picked in the selector.
    auto* selector = Find<QComboBox>("DeviceSelector");
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isEnabled());
    ChooseInSelector(selector, "ATmega8");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    EXPECT_EQ(selector->currentText(), "ATmega8");
    const std::vector<std::string> switched = NewLines();
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[0], "Attempting to switch to Device:ATmega8 Hardware:AVR ZEL ISP (LPT)");
    EXPECT_TRUE(switched[1].starts_with("ISP Initialized; Detected Device: ATmega8 with "
                                        "Signature: 1E9307 - 00:"))
        << switched[1];
    EXPECT_EQ(Main().CurrentProject->Device()->Name, "ATmega8");
    // The new device's frame is in FusesHolder with its defaults.
    EXPECT_EQ(FuseLabel("LowValueLab"), "Fuses=0xE1");
    EXPECT_EQ(FuseLabel("HighValueLab"), "HighFuses=0xD9");

    // File, Load, Flash: the open dialog answered with the example program.
    ui_.Script.OpenAnswers.push_back(TFileDialogResult{ZEL_BLINK_HEX, 1});
    Click("LoadFlash1");
    EXPECT_EQ(NewLines(), std::vector<std::string>{
                              "Flash File Load: File loaded (Intel Intellex 8/MDS) - 00:00"});
    ASSERT_EQ(ui_.Script.OpenRequests.size(), 1u);
    const THexList& flash = Main().CurrentProject->FlashBuffer;
    EXPECT_EQ(flash.FileName, ZEL_BLINK_HEX);
    EXPECT_TRUE(window_.windowTitle().startsWith("ZEL-ISP - Flash: "))
        << window_.windowTitle().toStdString();
    EXPECT_TRUE(window_.windowTitle().endsWith("blink.hex"));
    HexWindowView& viewer = views_->FlashViewer();
    EXPECT_EQ(viewer.Buffer(), &flash);
    EXPECT_EQ(viewer.Model().TopLine(), 0);
    const std::uint32_t used = flash.UsedLength();
    ASSERT_GT(used, 16u);

    // Device, Erase; then Program and Verify Flash on their keys.
    Click("DeviceErase1");
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QTest::keyClick(&window_, Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&window_, Qt::Key_F6);
    EXPECT_EQ(NewLines(),
              (std::vector<std::string>{"Erase: Erasing Device", "Erase: Complete - 00:00",
                                        "Flash: Programming", "Flash: Programming Complete - 00:00",
                                        "Flash: Verifying", "Flash: Verify Complete - 00:00"}));
    const auto chip = session_.Board()->Chip().Flash();
    const auto image = flash.Values().first(used);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), chip.begin()));
    EXPECT_EQ(flash.GetStatus(0), TProgStatus(ps_verified));
    EXPECT_EQ(Main().StatusText, "0|Flash: Verify Complete - 00:00");
    Screenshot("/tmp/zel-isp-e2e-flash.png");

    // A clock source picked in the fuse frame changes the low fuse byte: a crystal, while
    // the chip runs on its RC oscillator. Program Fuses reviews the change first; Enter
    // answers No and nothing is written, Yes writes it into the chip.
    Click("ViewFuses1");
    auto* clockSource = window_.findChild<QComboBox*>("ClockSource");
    ASSERT_NE(clockSource, nullptr);
    const QString defaultClock = clockSource->currentText();
    ChooseInSelector(clockSource, clockSource->itemText(clockSource->count() - 1));
    const QString chosenLow = FuseLabel("LowValueLab");
    ASSERT_NE(chosenLow, "Fuses=0xE1");
    QStringList reviewed;
    bool markedBold = false;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        auto* changes = dialog.findChild<QTreeWidget*>("Changes");
        if (changes)
            for (int i = 0; i < changes->topLevelItemCount(); ++i) {
                reviewed << changes->topLevelItem(i)->text(2);
                markedBold = markedBold || changes->topLevelItem(i)->font(0).bold();
            }
        dialog.grab().save("/tmp/zel-isp-e2e-fuse-review.png");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    Click("ProgramFuses1");
    EXPECT_EQ(ui_.Dialogs.back(), "FuseReviewView");
    EXPECT_EQ(reviewed, (QStringList{"CKSEL3", "CKSEL2", "CKSEL1", "Clock source"}));
    EXPECT_TRUE(markedBold);
    EXPECT_EQ(session_.Board()->Chip().LowFuse(), 0xE1) << "No: nothing written";
    std::vector<std::string> refused = NewLines();
    ASSERT_FALSE(refused.empty());
    EXPECT_TRUE(refused.back().starts_with("Fuses: Not Programmed - ")) << refused.back();

    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("YesButton"), Qt::LeftButton);
    });
    Click("ProgramFuses1");
    const std::vector<std::string> programmed = NewLines();
    ASSERT_EQ(programmed.size(), 6u);
    EXPECT_EQ(programmed[0], "Programming: Fuses");
    EXPECT_TRUE(programmed[4].starts_with("Fuses: Review - Low Fuse Clock source: Calibrated "
                                          "Internal RC Oscillator 1.0 MHz -> External Crystal"))
        << programmed[4];
    const std::uint8_t written = session_.Board()->Chip().LowFuse();
    EXPECT_EQ(QString::asprintf("Fuses=0x%02X", written), chosenLow);
    EXPECT_EQ(programmed[5],
              "Fuses: Programmed -  Fuses=" + ByteToBits(written) + " HighFuses=11011001 - 00:00");

    // Back to the default clock in the frame; Read Fuses shows what the chip holds.
    ChooseInSelector(clockSource, defaultClock);
    EXPECT_EQ(FuseLabel("LowValueLab"), "Fuses=0xE1");
    Click("ViewFlash1");
    Click("ReadFuses1");
    EXPECT_EQ(NewLines(),
              (std::vector<std::string>{"Fuses: Reading",
                                        "Fuses: Read Complete - Fuses=" + ByteToBits(written) +
                                            " HighFuses=11011001  - 00:00"}));
    EXPECT_EQ(Main().StatusText, "0|Fuses: Read Complete");
    EXPECT_EQ(FuseLabel("LowValueLab"), chosenLow);
    EXPECT_EQ(FuseLabel("HighValueLab"), "HighFuses=0xD9");
    EXPECT_EQ(clockSource->currentText(), clockSource->itemText(clockSource->count() - 1));
    EXPECT_EQ(Find<QTabWidget>("Tabs")->currentWidget()->objectName(), "FuseSheet");
    Screenshot("/tmp/zel-isp-e2e-fuses.png");

    // Nothing asked the user anything on the way.
    EXPECT_TRUE(ui_.Script.Messages.empty()) << ui_.Script.Messages.front().Text;

    // Closing stores the device for the next start.
    window_.close();
    EXPECT_FALSE(window_.isVisible());
    std::ifstream stored(config_.Folder() / "zel-isp" / "registry.reg");
    std::stringstream text;
    text << stored.rdbuf();
    EXPECT_NE(text.str().find("\"LASTDEVICE\"=\"ATmega8\""), std::string::npos) << text.str();
}

// CRC-32 (IEEE, reflected), bit by bit: the test's own measure of the status bar's value.
std::uint32_t BitwiseCrc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
    }
    return ~crc;
}

// The tool bar loads, the status bar follows the buffer, a byte typed into the viewer marks
// the caption, and closing asks before the edit is lost; the character column's choice is
// stored with the settings.
TEST_F(WindowEndToEnd, ToolBarStatusSummaryEditMarkAndCharacterColumn) {
    ASSERT_TRUE(started_);
    auto* bar = Find<QToolBar>("CommandBar");
    ASSERT_NE(bar, nullptr);
    QAction* load = bar->findChild<QAction*>("ToolLoadFlash");
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->isEnabled());
    ui_.Script.OpenAnswers.push_back(TFileDialogResult{ZEL_BLINK_HEX, 1});
    load->trigger();
    const THexList& flash = Main().CurrentProject->FlashBuffer;
    ASSERT_EQ(flash.FileName, ZEL_BLINK_HEX);
    auto summaryOf = [&flash] {
        const std::uint32_t used = flash.UsedLength();
        return QString::asprintf("Flash: %u bytes used, CRC-32 %08X", used,
                                 BitwiseCrc32(flash.Values().first(used)));
    };
    auto* summary = Find<QLabel>("BufferSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), summaryOf());

    HexWindowView& viewer = views_->FlashViewer();
    viewer.Model().SetCursor(0x10);
    ASSERT_NE(flash.GetValue(0x10), 0x5A);
    QTest::keyClicks(&viewer, "5a");
    EXPECT_EQ(flash.GetValue(0x10), 0x5A);
    EXPECT_TRUE(window_.windowTitle().startsWith("*ZEL-ISP - Flash: "));
    EXPECT_EQ(summary->text(), summaryOf());

    Click("ViewCharsAscii1");
    EXPECT_EQ(viewer.Model().CharSet(), THexCharSet::Ascii);

    window_.close(); // the box's safe answer keeps the window
    EXPECT_TRUE(window_.isVisible());
    ASSERT_EQ(ui_.Script.Messages.size(), 1u);
    EXPECT_NE(ui_.Script.Messages[0].Text.find("The Flash buffer holds changes"),
              std::string::npos);
    ui_.Script.Answers.push_back(TModalResult::mrYes);
    window_.close();
    EXPECT_FALSE(window_.isVisible());
    std::ifstream stored(config_.Folder() / "zel-isp" / "registry.reg");
    std::stringstream text;
    text << stored.rdbuf();
    EXPECT_NE(text.str().find("\"CHARACTERS\"=\"ASCII\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(ZEL_BLINK_HEX), std::string::npos);
}

TEST_F(WindowEndToEnd, SetupInformationAndTheViewersPopUpMenus) {
    ASSERT_TRUE(started_);
    NewLines();

    // View, Information: the parallel link's "ISP Information" dialog, closed by its button.
    QString infoTitle;
    QStringList infoLines;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        infoTitle = dialog.windowTitle();
        dialog.grab().save("/tmp/zel-isp-e2e-isp-information.png");
        if (auto* info = dialog.findChild<QListWidget*>("Info"))
            for (int i = 0; i < info->count(); ++i)
                infoLines << info->item(i)->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    });
    Click("ProgrammerStatus1");
    EXPECT_EQ(ui_.Dialogs, std::vector<std::string>{"ProgrammerInfoView"});
    EXPECT_EQ(infoTitle, "ISP Information");
    EXPECT_FALSE(infoLines.isEmpty());
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Status: Retrieving Status",
                                                    "Status: Operation Complete - 00:00"}));

    // The tool bar's "Setup": Cancel is a failure line, OK reconnects and reports the chip.
    auto* setup = Find<QPushButton>("ResetButton");
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->isEnabled());
    QString setupTitle;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        setupTitle = dialog.windowTitle();
        dialog.grab().save("/tmp/zel-isp-e2e-setup.png");
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(setup, Qt::LeftButton);
    EXPECT_EQ(setupTitle, "ISP Configuration");
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Changing ISP Options", "Options Cancelled"}));
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("OkButton"), Qt::LeftButton);
    });
    QTest::mouseClick(setup, Qt::LeftButton);
    const std::vector<std::string> accepted = NewLines();
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(accepted[0], "Changing ISP Options");
    // The chip is still not the AT90S8515 the window starts on.
    EXPECT_TRUE(accepted[1].starts_with("ISP Initialized; Wrong Device: Detected Device ATmega8"))
        << accepted[1];
    EXPECT_EQ(ui_.Dialogs, (std::vector<std::string>{"ProgrammerInfoView", "ProgrammerSetupView",
                                                     "ProgrammerSetupView"}));

    // The Flash viewer's pop-up menu on a right click, with a loaded file.
    ui_.Script.OpenAnswers.push_back(TFileDialogResult{ZEL_BLINK_HEX, 1});
    Click("LoadFlash1");
    const THexList& flash = Main().CurrentProject->FlashBuffer;
    ASSERT_GT(flash.UsedLength(), 0u);
    HexWindowView& viewer = views_->FlashViewer();
    ASSERT_TRUE(viewer.isVisible());
    RightClick(viewer, QPoint(40, 40));
    QMenu* popup = window_.FlashPopupMenu();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    std::map<QString, bool> entries;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            entries[a->text()] = a->isEnabled();
    EXPECT_EQ(entries, (std::map<QString, bool>{{"&Reload", true},
                                                {"&Load...", true},
                                                {"&Clear Buffer", true},
                                                {"&Program", true},
                                                {"&Verify", true},
                                                {"R&ead", true},
                                                {"E&xit", true}}));
    QAction* clear = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == "&Clear Buffer")
            clear = a;
    ASSERT_NE(clear, nullptr);
    clear->trigger();
    popup->hide();
    EXPECT_EQ(flash.UsedLength(), 0u);
    EXPECT_EQ(flash.FileName, ZEL_BLINK_HEX); // the file stays for Reload

    // Reload from the same menu brings the file back.
    RightClick(viewer, QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitFor([popup] { return popup->isVisible(); }));
    for (QAction* a : popup->actions())
        if (a->text() == "&Reload")
            a->trigger();
    popup->hide();
    EXPECT_GT(flash.UsedLength(), 0u);

    // The EEPROM page's own menu: nothing loaded there, so nothing to reload.
    Click("ViewEEPROM1");
    HexWindowView& eeprom = views_->EEPROMViewer();
    ASSERT_TRUE(eeprom.isVisible());
    EXPECT_EQ(eeprom.Buffer(), &Main().CurrentProject->EEPROMBuffer);
    RightClick(eeprom, QPoint(40, 40));
    QMenu* eepromPopup = window_.EEPROMPopupMenu();
    ASSERT_TRUE(QTest::qWaitFor([eepromPopup] { return eepromPopup->isVisible(); }));
    std::map<QString, bool> eepromEntries;
    for (QAction* a : eepromPopup->actions())
        if (!a->isSeparator())
            eepromEntries[a->text()] = a->isEnabled();
    eepromPopup->hide();
    EXPECT_FALSE(eepromEntries.at("&Reload"));
    EXPECT_TRUE(eepromEntries.at("&Load..."));
    EXPECT_TRUE(eepromEntries.at("&Clear Buffer"));
    EXPECT_TRUE(eepromEntries.at("&Program"));
    EXPECT_TRUE(ui_.Script.Messages.empty()) << ui_.Script.Messages.front().Text;
}

TEST_F(WindowEndToEnd, SerialLinkViewersFromTheTopAndTheInformationDialog) {
    ASSERT_TRUE(started_);
    // A viewer scrolled down starts at the top again after the switch.
    HexWindowView& viewer = views_->FlashViewer();
    auto* bar = viewer.findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd); // a click below the thumb
    ASSERT_GT(viewer.Model().TopLine(), 0);
    ChooseInSelector(Find<QComboBox>("HardwareSelector"), "AVR ZEL ISP (COM)");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    NewLines();
    EXPECT_EQ(Main().CurrentProgrammer->HardwareName, "AVR ZEL ISP (COM)");
    EXPECT_EQ(viewer.Buffer(), &Main().CurrentProject->FlashBuffer);
    EXPECT_EQ(viewer.Model().TopLine(), 0);

    QString title;
    QString text;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        title = dialog.windowTitle();
        dialog.grab().save("/tmp/zel-isp-e2e-information.png");
        if (auto* memo = dialog.findChild<QPlainTextEdit*>("TextBox"))
            text = memo->toPlainText();
        QTest::mouseClick(dialog.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    });
    Click("ProgrammerStatus1");
    EXPECT_EQ(ui_.Dialogs, std::vector<std::string>{"InformationTextView"});
    EXPECT_EQ(title, "Information");
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(NewLines(), (std::vector<std::string>{"Status: Retrieving Status",
                                                    "Status: Operation Complete - 00:00"}));
}

TEST_F(WindowEndToEnd, F5OpensTheOptionsWhenNothingIsCheckedAndRunsTheChoice) {
    ASSERT_TRUE(started_);
    ChooseInSelector(Find<QComboBox>("DeviceSelector"), "ATmega8");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    NewLines();
    bool fusesEnabled = false;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        auto* steps = dialog.findChild<QListWidget*>("StepList");
        ASSERT_NE(steps, nullptr);
        fusesEnabled = (steps->item(apProgramFuses)->flags() & Qt::ItemIsEnabled) != 0;
        steps->item(apEraseDevice)->setCheckState(Qt::Checked);
        dialog.findChild<QPushButton*>("OKButton")->click();
    });
    QTest::keyClick(&window_, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Main().DevicesProgrammed == 1 && !Main().Busy; }));
    EXPECT_EQ(ui_.Dialogs, std::vector<std::string>{"AutoProgramView"});
    EXPECT_TRUE(fusesEnabled);
    EXPECT_EQ(NewLines(),
              (std::vector<std::string>{
                  "Auto Programming Device", "Erase: Erasing Device", "Erase: Complete - 00:00",
                  "Auto Program: Complete (1 devices programmed this session - 00:00"}));

    // The second F5 runs the stored choice without asking.
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QTest::keyClick(&window_, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Main().DevicesProgrammed == 2 && !Main().Busy; }));
    EXPECT_EQ(ui_.Dialogs.size(), 1u);
    const std::vector<std::string> second = NewLines();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), "Auto Program: Complete (2 devices programmed this session - 00:00");

    // The options entry opens the dialog too; unchecking the erase there is stored.
    ui_.DialogSteps.push_back([](QDialog& dialog) {
        auto* steps = dialog.findChild<QListWidget*>("StepList");
        steps->item(apEraseDevice)->setCheckState(Qt::Unchecked);
        dialog.findChild<QPushButton*>("OKButton")->click();
    });
    Click("AutoProgramOptions1");
    EXPECT_EQ(ui_.Dialogs.size(), 2u);
    TAutoProgramOptions stored;
    stored.Load(*Main().AppSettings);
    EXPECT_FALSE(stored.AnyChecked());
}

// Abort is a button that can be clicked while a long transfer runs; closing the window
// meanwhile is refused with the advice to click it.
TEST_F(WindowEndToEnd, AbortIsClickedDuringALongProgram) {
    ASSERT_TRUE(started_);
    ChooseInSelector(Find<QComboBox>("DeviceSelector"), "ATmega8");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    NewLines();
    THexList& flash = Main().CurrentProject->FlashBuffer;
    for (std::uint32_t a = 0; a < flash.Size(); ++a)
        flash.SetValue(a, static_cast<std::uint8_t>(a * 7));
    auto* reset = Find<QPushButton>("Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->toolTip().contains("Ctrl+A")) << reset->toolTip().toStdString();

    bool clicked = false;
    bool enabled = false;
    bool stayedOpen = false;
    QString face, tip;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (clicked || !Main().Busy || Main().ProgressBar.Position < 8)
            return;
        clicked = true;
        ui_.Script.Answers = {TModalResult::mrOk, TModalResult::mrYes};
        window_.close();
        stayedOpen = window_.isVisible();
        face = reset->text();
        tip = reset->toolTip();
        enabled = reset->isEnabled();
        QTest::mouseClick(reset, Qt::LeftButton);
    });
    watch.start();
    Click("ProgramFlash1");
    watch.stop();

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(face, "Abort");
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(tip.contains("Ctrl+A")) << tip.toStdString();
    const std::vector<std::string> asked = ui_.Script.MessageTexts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].starts_with("Can't exit while programming operation in progress"))
        << asked[0];
    EXPECT_EQ(asked[1], "Are you sure you want to cancel the operation?");
    EXPECT_EQ(NewLines(),
              (std::vector<std::string>{"Flash: Programming", "Operation Cancelled by user"}));
    EXPECT_EQ(reset->text(), "Reset");
    EXPECT_TRUE(reset->isEnabled());
    // The chip did not get the whole image.
    const std::uint32_t last = flash.Size() - 1;
    EXPECT_NE(session_.Board()->Chip().Flash()[last], flash.GetValue(last));
}

// The RSTDISBL question (a project save takes the fuse texts from the frame) is a real
// warning box whose Enter answers No: the option is unticked again and the bit stays
// unprogrammed, in the project and on the chip.
TEST_F(WindowEndToEnd, EnterOnTheRstdisblBoxLeavesTheBitUnprogrammed) {
    ASSERT_TRUE(started_);
    ChooseInSelector(Find<QComboBox>("DeviceSelector"), "ATmega8");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    NewLines();
    Click("ViewFuses1");
    auto* options = window_.findChild<QListWidget*>("GeneralOptions");
    ASSERT_NE(options, nullptr);
    const QList<QListWidgetItem*> found =
        options->findItems("RESET Pin is I/O (RSTDISBL)", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found[0]->setCheckState(Qt::Checked);
    ASSERT_EQ(FuseLabel("HighValueLab"), "HighFuses=0x59");

    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool noIsDefault = false;
    ui_.BoxSteps.push_back([&](QMessageBox& box) {
        text = box.text();
        icon = box.icon();
        noIsDefault = box.defaultButton() && box.defaultButton() == box.button(QMessageBox::No);
        QTest::keyClick(&box, Qt::Key_Return);
    });
    const fs::path project = config_.Folder() / "job.prj";
    ui_.Script.SaveAnswers.push_back(TFileDialogResult{project.string(), 1});
    Click("SaveWorkspace1");
    EXPECT_TRUE(ui_.BoxSteps.empty()) << "the box was not shown";
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(noIsDefault);
    EXPECT_EQ(text, "Are you sure you want to program the RSTDISABLE FUSE?\n\nIf you continue you "
                    "will not be able to program the device again in serial programming mode.");
    EXPECT_EQ(found[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(FuseLabel("HighValueLab"), "HighFuses=0xD9");
    std::ifstream saved(project);
    std::stringstream content;
    content << saved.rdbuf();
    EXPECT_NE(content.str().find("11011001"), std::string::npos) << content.str();

    // Program Fuses then has nothing to review and leaves RSTDISBL unprogrammed.
    NewLines();
    Click("ProgramFuses1");
    EXPECT_EQ(session_.Board()->Chip().HighFuse() & 0x80, 0x80);
    const std::vector<std::string> lines = NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Fuses: Programmed -  Fuses=11100001 HighFuses=11011001 - 00:00");
}

// Tab walks the window's controls in a ring, into the hex viewer and out of it again;
// Shift+Tab walks back.
TEST_F(WindowEndToEnd, TabWalksThroughTheWindowAndTheViewer) {
    ASSERT_TRUE(started_);
    ChooseInSelector(Find<QComboBox>("DeviceSelector"), "ATmega8");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Main().Busy; }));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    auto* first = Find<QComboBox>("HardwareSelector");
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);

    std::vector<QWidget*> ring;
    for (int i = 0; i < 40; ++i) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        EXPECT_TRUE(at->isVisible() && at->isEnabled()) << at->objectName().toStdString();
        ring.push_back(at);
        QTest::keyClick(at, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), at)
            << "Tab stuck on " << at->objectName().toStdString();
        if (QApplication::focusWidget() == first)
            break;
    }
    ASSERT_EQ(QApplication::focusWidget(), first) << "the walk came back to its start";
    QStringList names;
    for (QWidget* w : ring)
        names << w->objectName();
    for (const char* name :
         {"HardwareSelector", "DeviceSelector", "ResetButton", "Reset", "FlashViewer"})
        EXPECT_TRUE(names.contains(name)) << name << " not in " << names.join(", ").toStdString();

    // Into the viewer and back out the way it came.
    QWidget* viewer = &views_->FlashViewer();
    const auto at = std::find(ring.begin(), ring.end(), viewer);
    ASSERT_NE(at, ring.end());
    ASSERT_NE(at, ring.begin());
    viewer->setFocus(Qt::TabFocusReason);
    QTest::keyClick(viewer, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), *(at - 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), viewer);
}

} // namespace
} // namespace zel::gui
