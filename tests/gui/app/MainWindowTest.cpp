// The real main window, built offscreen: layout, captions, menus and how it follows TMain.
#include "gui/app/MainWindow.h"
#include "app/ActionNames.h"
#include "app/MainForm.h"
#include "app/WindowPlacement.h"
#include "base/Clock.h"
#include "base/isperrors.h"
#include "buffers/FileCommands.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "devices/DeviceObj.h"
#include "fuses/BaseFuseFrame.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/ApplicationStyle.h"
#include "gui/app/Icons.h"
#include "gui/app/QtUIService.h"
#include "gui/app/StatusPanelView.h"
#include "settings/ISPSettings.h"
#include "ui/InformationTextForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace zel::gui {
namespace {

// One QApplication for the test program, made before the first test and gone before the
// program's static objects are (a QApplication left to static destruction crashes at exit).
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_gui_app";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

class Window : public ::testing::Test {
protected:
    Window() {
        main_ =
            std::make_unique<TMain>(OnVirtualTime(context_, clock_), ui_, "/nonexistent", "1.0.0");
        window_ = std::make_unique<MainWindow>(*main_);
        window_->show();
        QApplication::processEvents();
    }
    ~Window() override {
        window_.reset();
        main_.reset();
    }

    template <class W> W* Find(const char* name) {
        W* w = window_->findChild<W*>(name);
        if (!w)
            ADD_FAILURE() << "no widget " << name;
        return w;
    }
    QAction* TopMenu(const QString& title) {
        for (QAction* a : window_->menuBar()->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    QColor PanelPixelAtIndicator() {
        QWidget* panel = Find<QWidget>("StatusPanel0");
        QImage image = panel->grab().toImage();
        return image.pixelColor(4 + 6, (panel->height() - 12) / 2 + 6);
    }

    TVirtualClock clock_;
    TSessionContext context_;
    TScriptedUIService ui_;
    std::unique_ptr<TMain> main_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(Window, LayoutAndCaptions) {
    EXPECT_EQ(window_->windowTitle(), "ZEL-ISP");
    // Never smaller than the design size where the screen has room (this one is 800x600).
    EXPECT_GE(window_->width(), 619);
    EXPECT_GE(window_->height(), 522);

    auto* toolBar = Find<QToolBar>("ToolBar");
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(Find<QLabel>("HardwareLabel")->text(), "Hardware:");
    EXPECT_EQ(Find<QLabel>("DeviceLabel")->text(), "Device:");
    EXPECT_EQ(Find<QPushButton>("ResetButton")->text(), "Setup");
    EXPECT_EQ(Find<QPushButton>("Reset")->text(), "Reset");
    EXPECT_FALSE(Find<QComboBox>("HardwareSelector")->isEnabled());
    // Left to right: Hardware:, its selector, Device:, its selector, Setup, Reset.
    std::vector<int> xs;
    for (const char* name : {"HardwareLabel", "HardwareSelector", "DeviceLabel", "DeviceSelector",
                             "ResetButton", "Reset"})
        xs.push_back(Find<QWidget>(name)->mapTo(window_.get(), QPoint(0, 0)).x());
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));

    auto* pages = Find<QTabWidget>("Tabs");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Flash Memory");
    EXPECT_EQ(pages->tabText(1), "EEPROM Memory");
    EXPECT_EQ(pages->tabText(2), "Fuses && Lock Bits");
    EXPECT_EQ(pages->tabText(3), "Status");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Find<QLabel>("FusesHolderCaption")->text(), "No Fuses or Lockbits for this device.");
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "HINTS:");

    auto* progress = Find<QProgressBar>("ProgressBar");
    EXPECT_EQ(progress->maximum(), 65535);
    EXPECT_EQ(progress->text(), "Ready...");
    EXPECT_EQ(progress->width(), 120);
    EXPECT_GE(Find<QWidget>("StatusPanel0")->width(), 450); // the status text takes the room
}

TEST_F(Window, SessionNoteShowsItsFirstWordInTheMenuBarCorner) {
    window_->SetSessionNote("<Simulated> board & chip");
    auto* note = Find<QLabel>("SessionNote");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), "<Simulated>") << "plain text, nothing taken as markup";
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_TRUE(note->font().bold());
    EXPECT_EQ(note->palette().color(QPalette::WindowText), QColor(0xa0, 0x40, 0x00));
    EXPECT_EQ(note->toolTip(), "<Simulated> board & chip");
    EXPECT_TRUE(note->isVisibleTo(window_.get()));
    window_->SetSessionNote("");
    EXPECT_FALSE(note->isVisibleTo(window_.get()));
}

TEST_F(Window, MenusWithCaptionsShortcutsAndRules) {
    QStringList titles;
    for (QAction* a : window_->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
              (QStringList{"&File", "&Device", "&View", "Serial &Numbers", "&Support", "&Help"}));
    EXPECT_FALSE(TopMenu("&Support")->isVisible());
    EXPECT_FALSE(TopMenu("Serial &Numbers")->isEnabled());

    auto* loadFlash = window_->findChild<QAction*>("LoadFlash1");
    ASSERT_NE(loadFlash, nullptr);
    EXPECT_EQ(loadFlash->text(), "&Flash...");
    EXPECT_EQ(loadFlash->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_FALSE(loadFlash->isEnabled());
    auto* programFlash = window_->findChild<QAction*>("ProgramFlash1");
    // Ctrl+Alt+F6 switches the console here: the menu shows the twin that reaches the window.
    EXPECT_EQ(programFlash->shortcut(), QKeySequence("Ctrl+Shift+F6"));
    auto* setup = window_->findChild<QAction*>("ProgrammerOptions1");
    EXPECT_EQ(setup->text(), "&Setup");
    auto* fuses = window_->findChild<QAction*>("ViewFuses1");
    EXPECT_EQ(fuses->text(), "Fuses && &Lockbits");
    EXPECT_EQ(fuses->shortcut(), QKeySequence("F12"));
    auto* warnings = window_->findChild<QAction*>("PopUpWarnings1");
    EXPECT_TRUE(warnings->isCheckable());
    EXPECT_FALSE(warnings->isChecked());
    EXPECT_TRUE(window_->findChild<QAction*>("HardwareDiagnostics1")->isChecked());
    EXPECT_EQ(window_->findChild<QAction*>("HelpTopics1")->shortcut(), QKeySequence("F1"));

    warnings->trigger();
    EXPECT_TRUE(main_->PopUpWarnings());
    EXPECT_TRUE(warnings->isChecked());

    ui_.Shift = true;
    window_->findChild<QAction*>("About1")->trigger();
    EXPECT_TRUE(TopMenu("&Support")->isVisible());
    EXPECT_TRUE(ui_.FormsShown.empty());
}

TEST_F(Window, FollowsTheOperationLifecycle) {
    main_->StartOp("Flash: Programming");
    EXPECT_EQ(Find<QPushButton>("Reset")->text(), "Abort");
    EXPECT_TRUE(Find<QPushButton>("Reset")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("DeviceSelector")->isEnabled());
    EXPECT_EQ(PanelPixelAtIndicator(), QColor(255, 128, 0));

    EXPECT_FALSE(window_->close()); // refused while busy
    EXPECT_TRUE(window_->isVisible());

    clock_.Advance(3'900'000);
    main_->EndOp("Erase: Complete", " ");
    EXPECT_EQ(Find<QPushButton>("Reset")->text(), "Reset");
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "HINT:  ");
    EXPECT_EQ(PanelPixelAtIndicator(), QColor(0, 255, 64));
    auto* list = Find<QListWidget>("StatusLog");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Erase: Complete - 00:03");

    main_->Dispatch([] { throw EBadPort(); });
    const QColor first = PanelPixelAtIndicator();
    main_->BlinkTimerTimer();
    const QColor second = PanelPixelAtIndicator();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first == QColor(255, 0, 0) || first == QColor(0, 0, 0));
    EXPECT_EQ(list->item(list->count() - 1)->text(), "Error: Bad Port");

    main_->ShowPage("StatusSheet");
    EXPECT_EQ(Find<QTabWidget>("Tabs")->currentIndex(), 3);
    EXPECT_EQ(list->currentRow(), list->count() - 1);

    window_->grab().save("/tmp/zel-isp-main-window.png");
}

TEST_F(Window, ANarrowStatusPanelCutsTheLineButNotItsElapsedTime) {
    auto* panel = dynamic_cast<StatusPanelView*>(Find<QWidget>("StatusPanel0"));
    ASSERT_NE(panel, nullptr);
    main_->StartOp("Flash: Verifying");
    main_->EndOp("Flash: Verify Complete", " ");
    EXPECT_EQ(panel->ShownText(), "Flash: Verify Complete - 00:00"); // it has the room
    EXPECT_EQ(panel->ToolTipText(), QString());

    main_->StartOp("Flash: Verifying");
    clock_.Advance(65'000'000); // 65 seconds
    main_->EndOp("Flash: Verify Complete, every byte of the file matched the chip's Flash", " ");
    const QString whole = "Flash: Verify Complete, every byte of the file matched the chip's "
                          "Flash - 01:05";

    window_->resize(window_->minimumWidth(), window_->height());
    QApplication::processEvents();
    ASSERT_LT(panel->width(), panel->fontMetrics().horizontalAdvance(whole));
    const QString shown = panel->ShownText();
    EXPECT_TRUE(shown.endsWith(QString(QChar(0x2026)) + " - 01:05")) << shown.toStdString();
    EXPECT_EQ(panel->ToolTipText(), whole);

    // A failure line has no elapsed time: its end is cut like any text.
    main_->FailOp("Flash: Verify Failed at address 0x1F00, the chip reads 0xFF where the file "
                  "has 0x12");
    EXPECT_TRUE(panel->ShownText().endsWith(QChar(0x2026)));
}

// The least width is measured once per font: a larger font asks for a wider panel.
TEST_F(Window, TheStatusPanelsLeastWidthFollowsItsFont) {
    auto* panel = Find<QWidget>("StatusPanel0");
    const int small = panel->minimumSizeHint().width();
    QFont large = panel->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    panel->setFont(large);
    EXPECT_GT(panel->minimumSizeHint().width(), small + 40);
}

TEST_F(Window, ComesBackWhereItWasClosed) {
    window_->resize(700, 480);
    window_->move(30, 20);
    QApplication::processEvents();
    EXPECT_TRUE(window_->close());
    // The shut-down saves the environment store with the placement in it.
    main_->AppSettings->SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    window_.reset();

    window_ = std::make_unique<MainWindow>(*main_);
    window_->show();
    QApplication::processEvents();
    EXPECT_EQ(window_->pos(), QPoint(30, 20)); // the frame's corner
    EXPECT_EQ(window_->size(), QSize(700, 480));

    // Nothing of the stored place on any screen: the default place instead.
    TWindowPlacement away{-5000, -5000, 700, 480, false};
    PutWindowPlacement(*main_->AppSettings, away);
    main_->AppSettings->SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    window_.reset();
    window_ = std::make_unique<MainWindow>(*main_);
    window_->show();
    QApplication::processEvents();
    EXPECT_TRUE(window_->screen()->availableGeometry().contains(window_->geometry()));
}

TEST_F(Window, ShortcutsRunTheirActionsOnce) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    int runs = 0;
    TAction& run = main_->Actions["DeviceRun"]; // F9
    run.OnExecute = [&] { ++runs; };
    run.OnUpdate = [](TAction& a) { a.Enabled = true; };
    main_->UpdateActions();

    QTest::keyClick(window_.get(), Qt::Key_F12);
    EXPECT_EQ(main_->Tabs.ActivePage()->Name, "FuseSheet");
    QTest::keyClick(window_.get(), Qt::Key_F10);
    EXPECT_EQ(main_->Tabs.ActivePage()->Name, "FlashTab");
    QTest::keyClick(window_.get(), Qt::Key_F9);
    EXPECT_EQ(runs, 1); // the menu entry shows F9 but does not fire it a second time
    run.OnUpdate = [](TAction& a) { a.Enabled = false; };
    QTest::keyClick(window_.get(), Qt::Key_F9);
    EXPECT_EQ(runs, 1); // the update rule is asked before a shortcut runs
}

TEST_F(Window, ConsoleSwitchShortcutsAlsoAnswerCtrlShift) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    int runs = 0;
    TAction& program = main_->Actions["ProgramFlash"]; // Ctrl+Alt+F6
    program.OnExecute = [&] { ++runs; };
    program.OnUpdate = [](TAction& a) { a.Enabled = true; };
    main_->UpdateActions();
    QTest::keyClick(window_.get(), Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window_.get(), Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(runs, 2);
}

TEST(WindowHotKeys, TheModelsApplicationHotKeysAnswerThroughDispatch) {
    // The window binds the hot keys the model has when the window is built; a failing one
    // ends in AppException like any command.
    TVirtualClock clock;
    TSessionContext context;
    TScriptedUIService ui;
    TMain main(OnVirtualTime(context, clock), ui, "/nonexistent", "1.0.0");
    int runs = 0;
    main.ApplicationHotKeys.push_back({"EcrSearchHotKey", "Ctrl+Alt+Z", [&] {
                                           if (++runs == 2)
                                               throw EISPException("ECR search failed");
                                       }});
    MainWindow window(main);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(runs, 1);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(runs, 2);
    ASSERT_FALSE(main.StatusLog.Items.empty());
    EXPECT_EQ(main.StatusLog.Items.back(), "ECR search failed");
}

TEST_F(Window, CtrlAAsksToCancelTheRunningOperation) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    main_->StartProgressOp("Flash: Reading");
    main_->Reset.Enabled = false; // memory commands disable the button, not the shortcut
    ui_.Answers = {TModalResult::mrYes};
    QTest::keyClick(window_.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(ui_.MessageTexts(),
              std::vector<std::string>{"Are you sure you want to cancel the operation?"});
    EXPECT_TRUE(main_->AbortRequested);
    EXPECT_THROW(main_->ProgressPoll(1, 10), EAbortOp);
}

// A menu entry under the pointer: its hint in the hint line, while the status bar keeps its
// status text and progress bar (a status-bar message would cover them).
TEST_F(Window, MenuHintsGoToTheHintLineAndTheStatusBarStays) {
    main_->SetStatusMessage("Erase: Complete", smDone, "the hint");
    auto* programFlash = window_->findChild<QAction*>("ProgramFlash1");
    ASSERT_NE(programFlash, nullptr);
    programFlash->showStatusText(window_->menuBar()); // what a menu does on hovering
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "Program devices Flash memory area");
    EXPECT_TRUE(window_->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(Find<QWidget>("StatusPanel0")->isVisible());
    EXPECT_TRUE(Find<QProgressBar>("ProgressBar")->isVisible());
    QStatusTipEvent left{QString()};
    QApplication::sendEvent(window_->menuBar(), &left);
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "HINT: the hint");

    // The viewers' pop-ups: their own entries' hints too, until the pop-up closes.
    QMenu* popup = window_->FlashPopupMenu();
    QAction* program = popup->findChild<QAction*>("FlashPopupProgramFlash");
    ASSERT_NE(program, nullptr);
    emit popup->hovered(program);
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "Program devices Flash memory area");
    emit popup->aboutToHide();
    EXPECT_EQ(Find<QLabel>("HintLabel")->text(), "HINT: the hint");
}

// No "0%" in the bar of an operation that reports no progress.
TEST_F(Window, ProgressBarShowsPercentOnlyWithProgress) {
    auto* bar = Find<QProgressBar>("ProgressBar");
    main_->StartOp("Erase: Erasing Device");
    EXPECT_EQ(bar->text(), "");
    main_->EndOp("Erase: Complete");
    main_->StartProgressOp("Flash: Programming");
    main_->ProgressPoll(5, 10);
    EXPECT_EQ(bar->text(), "50%");
}

TEST_F(Window, StatusListFollowsClearsAndRefills) {
    auto* list = Find<QListWidget>("StatusLog");
    main_->SetStatusMessage("same", smDone, {});
    main_->SetStatusMessage("same", smDone, {});
    main_->ClearStatus1Click();
    EXPECT_EQ(list->count(), 0);
    for (int i = 0; i < 3; ++i)
        main_->SetStatusMessage("same", smDone, {});
    EXPECT_EQ(list->count(), 3);
    // A refill that happens to end like the old list still replaces it.
    main_->StatusLog.Items = {"other", "same", "same", "same"};
    ++main_->StatusLogResets;
    window_->LogChanged();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "other");
}

TEST_F(Window, FuseFrameViewFollowsTheFrame) {
    int built = 0;
    window_->SetFuseFrameViewFactory([&](TMain&, QWidget* holder) -> QWidget* {
        ++built;
        return new QLabel("frame view", holder);
    });
    auto* caption = Find<QLabel>("FusesHolderCaption");
    EXPECT_EQ(built, 0); // no frame yet: the caption shows
    main_->FuseFrame = Own(std::make_unique<TBaseFuseForm>());
    window_->TabsChanged(); // a device switch replaces the frame, then reports the tabs
    ASSERT_EQ(built, 1);
    QPointer<QLabel> view;
    for (QLabel* l : window_->findChildren<QLabel*>())
        if (l->text() == "frame view")
            view = l;
    ASSERT_TRUE(view);
    EXPECT_TRUE(caption->isHidden() || !caption->isVisibleTo(window_.get()));
    window_->TabsChanged();
    EXPECT_EQ(built, 1); // same frame, same view

    main_->FuseFrame.reset();
    window_->TabsChanged();
    EXPECT_FALSE(view); // deleted with its frame
    EXPECT_EQ(built, 1);
}

// A desktop style whose combo boxes pop up as a menu of every item.
class MenuPopups : public QProxyStyle {
public:
    MenuPopups() : QProxyStyle(QStyleFactory::create("fusion")) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        return hint == SH_ComboBox_Popup ? 1 : QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// A device list longer than the twenty rows its pop-up shows.
void OfferManyDevices(TMain& main) {
    std::vector<std::string> devices;
    for (int i = 0; i < 130; ++i)
        devices.push_back("Device" + std::to_string(i));
    main.DeviceSelector.SetItems(devices);
    main.DeviceSelector.ItemIndex = 0;
    main.DeviceSelector.Enabled = true;
}

// The application's style for the window built after it; the style before it comes back
// afterwards.
class ScopedApplicationStyle {
public:
    explicit ScopedApplicationStyle(QStyle* style) : before_(QApplication::style()->name()) {
        QApplication::setStyle(style);
    }
    ~ScopedApplicationStyle() { QApplication::setStyle(before_); }

private:
    QString before_;
};

// The menu pop-up style.
class MenuPopupStyle : public ScopedApplicationStyle {
public:
    MenuPopupStyle() : ScopedApplicationStyle(new MenuPopups) {}
};

class WindowUnderMenuPopupStyle : public MenuPopupStyle, public Window {};

TEST_F(WindowUnderMenuPopupStyle, DeviceListPopsUpAsTwentyRows) {
    OfferManyDevices(*main_);
    window_->SelectorsChanged();
    auto* selector = Find<QComboBox>("DeviceSelector");
    ASSERT_EQ(selector->count(), 130);
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_LE(list->viewport()->height(), 20 * row);
    EXPECT_GE(list->viewport()->height(), 19 * row);
    selector->hidePopup();
}

// The program's application style around a desktop style whose combo boxes pop up as a menu
// of every item: the application style gives the device list its rows, so the selector
// needs no style of its own, and the other boxes keep the desktop's pop-up.
class ApplicationStyleAroundMenuPopups : public ScopedApplicationStyle {
public:
    ApplicationStyleAroundMenuPopups()
        : ScopedApplicationStyle(new ApplicationStyle(new MenuPopups)) {}
};

class WindowUnderApplicationStyle : public ApplicationStyleAroundMenuPopups, public Window {};

TEST_F(WindowUnderApplicationStyle, DeviceListPopsUpAsTwentyRowsInTheApplicationStyle) {
    OfferManyDevices(*main_);
    window_->SelectorsChanged();
    auto* selector = Find<QComboBox>("DeviceSelector");
    EXPECT_EQ(selector->style(), QApplication::style());
    QStyleOptionComboBox option;
    option.initFrom(selector);
    EXPECT_EQ(selector->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, selector), 0);
    auto* hardware = Find<QComboBox>("HardwareSelector");
    EXPECT_EQ(hardware->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, hardware), 1);
    ASSERT_EQ(selector->count(), 130);
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const int row = list->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    EXPECT_LE(list->viewport()->height(), 20 * row);
    EXPECT_GE(list->viewport()->height(), 19 * row);
    selector->hidePopup();
}

// A pop-up is built when first asked for: it shows its entries as the model has them then,
// and follows the model from there on.
TEST_F(Window, APopUpBuiltLateShowsItsEntriesAsTheyAreNow) {
    TAction& load = main_->Actions[actions::LoadFlash];
    bool enabled = false;
    load.OnUpdate = [&](TAction& self) { self.Enabled = enabled; };
    main_->UpdateActions();
    QMenu* popup = window_->FlashPopupMenu();
    ASSERT_NE(popup, nullptr);
    auto* entry = popup->findChild<QAction*>(QString::fromStdString("FlashPopup" + load.Name));
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isEnabled());
    const auto item = std::find_if(main_->FlashPopup.Items.begin(), main_->FlashPopup.Items.end(),
                                   [&](const TMenuItem& i) { return i.Action == &load; });
    ASSERT_NE(item, main_->FlashPopup.Items.end());
    enabled = true;
    main_->UpdateActions();
    EXPECT_EQ(entry->isEnabled(), item->IsEnabled());
    EXPECT_EQ(window_->FlashPopupMenu(), popup); // built once
}

TEST_F(Window, ViewerWidgetsGoIntoTheirPages) {
    auto* viewer = new QLabel("viewer");
    QPointer<QLabel> shown = viewer;
    window_->SetFlashViewer(viewer);
    EXPECT_TRUE(Find<QWidget>("FlashTab")->isAncestorOf(viewer));
    EXPECT_EQ(window_->FlashViewer(), viewer);
    ASSERT_NE(window_->FlashPopupMenu(), nullptr);
    QStringList items;
    for (QAction* a : window_->FlashPopupMenu()->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"&Reload", "&Load...", "&Clear Buffer", "&Program", "&Verify",
                                  "R&ead", "E&xit"}));
    window_->SetFlashViewer(nullptr);
    EXPECT_EQ(window_->FlashViewer(), nullptr);
    EXPECT_FALSE(shown); // the page deletes the viewer it let go of
}

TEST_F(Window, UserTabChoiceRunsTheShowHandler) {
    main_->CurrentProject = std::make_unique<TZorvaProject>();
    main_->CurrentProject->SetEEPROMFileName("data.eep");
    Find<QTabWidget>("Tabs")->setCurrentIndex(1); // as a click on the tab does
    EXPECT_EQ(main_->Tabs.ActivePageIndex, 1);
    EXPECT_EQ(window_->windowTitle(), "ZEL-ISP - EEPROM: data.eep");
}

TEST(InformationDialog, CopiesItsTextAndClosesWithOk) {
    QtUIService ui;
    RegisterAppViews(ui);
    TInformationTextForm info(ui);
    const std::vector<std::string> lines{"Programmer: AVR ZEL ISP", "Firmware: 0364"};
    QString shown;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        shown = dialog->findChild<QPlainTextEdit*>("TextBox")->toPlainText();
        dialog->findChild<QPushButton*>("CopyButton")->click();
        dialog->findChild<QPushButton*>("CloseButton")->click();
    });
    EXPECT_EQ(info.ShowLines(lines), TModalResult::mrOk);
    EXPECT_EQ(shown, "Programmer: AVR ZEL ISP\nFirmware: 0364");
    EXPECT_EQ(QApplication::clipboard()->text(), "Programmer: AVR ZEL ISP\r\nFirmware: 0364");
    EXPECT_TRUE(info.TextBoxAllSelected);
}

// A dialog's input runs through the entry its UI service carries (the window model's dispatch),
// so an exception from a handler ends in AppException, not in Qt's event loop.
TEST(InformationDialog, ItsInputGoesThroughTheServicesEntry) {
    QtUIService ui;
    RegisterAppViews(ui);
    std::vector<std::string> senders;
    ui.SetUserEntry([&](const std::function<void()>& input, std::string_view sender) {
        senders.emplace_back(sender);
        input();
    });
    TInformationTextForm info(ui);
    const std::vector<std::string> lines{"Firmware: 0364"};
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("CopyButton")->click();
        dialog->findChild<QPushButton*>("CloseButton")->click();
    });
    EXPECT_EQ(info.ShowLines(lines), TModalResult::mrOk);
    EXPECT_EQ(senders, (std::vector<std::string>{"CopyButton", "CloseButton"}));
}

// The picture buttons run their actions through the model and follow their enabled state; each
// has a picture on a desktop without an icon theme, from the bundled fallbacks.
TEST_F(Window, ToolBarButtonsRunAndFollowTheirActions) {
    auto* bar = Find<QToolBar>("CommandBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(main_->ToolBar.size(), 8u);
    for (const TToolButton& button : main_->ToolBar) {
        SCOPED_TRACE(button.Icon);
        auto* shown =
            bar->findChild<QAction*>(QString::fromStdString("Tool" + button.Action->Name));
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->icon().isNull());
        EXPECT_TRUE(
            QFile::exists(QString::fromStdString(":/icons/toolbar/" + button.Icon + "-24.png")));
        EXPECT_EQ(shown->isEnabled(), button.Action->Enabled);
    }

    TAction& load = main_->Actions[actions::LoadFlash];
    int runs = 0;
    bool enabled = true;
    load.OnExecute = [&] { ++runs; };
    load.OnUpdate = [&](TAction& self) { self.Enabled = enabled; };
    main_->UpdateActions();
    QAction* button = bar->findChild<QAction*>("ToolLoadFlash");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "Load Flash (Ctrl+O)");
    button->trigger();
    EXPECT_EQ(runs, 1);
    enabled = false;
    main_->UpdateActions();
    EXPECT_FALSE(button->isEnabled());
    button->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ApplicationIcon().isNull());
}

TEST_F(Window, StatusBarShowsTheBufferSummaryOfTheModel) {
    auto* summary = Find<QLabel>("BufferSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), "");
    const TDeviceList& catalogue = DeviceCatalogue();
    main_->CurrentProject = std::make_unique<TZorvaProject>();
    main_->CurrentProject->AssignDevice(catalogue.DeviceAt(0));
    main_->CurrentProject->FlashBuffer.SetValue(0, 0x00);
    main_->UpdateActions();
    EXPECT_EQ(summary->text(), QString::fromStdString(main_->BufferSummary.Caption));
    EXPECT_TRUE(summary->text().startsWith("Flash: 1 byte used, CRC-32 "));
    EXPECT_EQ(summary->toolTip(), summary->text());
    // Inside the window at its design size, whatever room the other panels leave it.
    QApplication::processEvents();
    EXPECT_LE(summary->mapTo(window_.get(), QPoint(summary->width(), 0)).x(), window_->width());
    // With room, the whole text.
    window_->resize(900, 522);
    QApplication::processEvents();
    EXPECT_GE(summary->contentsRect().width(),
              summary->fontMetrics().horizontalAdvance(summary->text()));
}

// A question's Enter key gives the safe answer, No.
TEST(QtQuestions, EnterAnswersNo) {
    QtUIService ui;
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(ui.MessageDlg("Lose them?", TMsgDlgType::mtWarning, mbYes | mbNo),
              TModalResult::mrNo);
}

// The save dialog gives a name typed without extension the extension of the entry chosen.
TEST(QtFileDialog, EachEntryBringsItsDefaultExtension) {
    QtUIService ui;
    QStringList suffixes;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        suffixes << dialog->defaultSuffix();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        for (int entry : {3, 10, 0}) { // Motorola EXORciser, Binary, Intel
            types->setCurrentIndex(entry);
            emit types->activated(entry); // as the user's choice does
            emit types->textActivated(types->itemText(entry));
            suffixes << dialog->defaultSuffix();
        }
        dialog->reject();
    });
    TFileDialogRequest request = SaveDialogRequest(TMemoryKind::Flash);
    request.FilterIndex = ftMotorola32;
    EXPECT_FALSE(ui.SaveFileDialog(request));
    EXPECT_EQ(suffixes, (QStringList{"s37", "s19", "bin", "hex"}));
}

TEST(QtFilter, SystemFiltersBecomeQtFilters) {
    EXPECT_EQ(QtFilter("Log file|*.log"), "Log file (*.log)");
    // A name that shows its patterns keeps them as shown.
    EXPECT_EQ(QtFilter("Intel HEX (*.hex *.ihx)|*.hex;*.ihx|ELF (avr-gcc) (*.elf)|*.elf"),
              "Intel HEX (*.hex *.ihx);;ELF (avr-gcc) (*.elf)");
    EXPECT_EQ(QtFilter("Intel Hex|*.hex;*.ihx|All files|*.*"),
              "Intel Hex (*.hex *.ihx);;All files (*.*)");
    EXPECT_EQ(QtFilter(""), "");
}

// The window gives an entry, a tool button or a selector its texts again only when the model's
// changed: every change still reaches the widgets, and changing back does too.
TEST_F(Window, ChangedCaptionsTipsAndItemsReachTheWidgets) {
    TAction& load = main_->Actions[actions::LoadFlash];
    std::function<TMenuItem*(std::vector<TMenuItem>&)> entryOf =
        [&](std::vector<TMenuItem>& items) -> TMenuItem* {
        for (TMenuItem& item : items) {
            if (item.Action == &load)
                return &item;
            if (TMenuItem* inner = entryOf(item.Items))
                return inner;
        }
        return nullptr;
    };
    TMenuItem* entry = entryOf(main_->MainMenu.Items);
    ASSERT_NE(entry, nullptr);
    auto* shownEntry = window_->menuBar()->findChild<QAction*>(QString::fromStdString(entry->Name));
    ASSERT_NE(shownEntry, nullptr);
    auto* button = Find<QToolBar>("CommandBar")->findChild<QAction*>("ToolLoadFlash");
    ASSERT_NE(button, nullptr);
    const auto tool = std::find_if(main_->ToolBar.begin(), main_->ToolBar.end(),
                                   [&](const TToolButton& b) { return b.Action == &load; });
    ASSERT_NE(tool, main_->ToolBar.end());
    // Each text changed alone, then all back: the widgets show the model's texts each time.
    const auto expectShown = [&] {
        EXPECT_EQ(shownEntry->text(), QString::fromStdString(entry->DisplayCaption()));
        EXPECT_EQ(button->text(), QString::fromStdString(tool->Text));
        QString tip = QString::fromStdString(tool->Text);
        if (!load.ShortCut.empty())
            tip += " (" +
                   QKeySequence(QString::fromStdString(load.ShortCut), QKeySequence::PortableText)
                       .toString(QKeySequence::NativeText) +
                   ")";
        EXPECT_EQ(button->toolTip(), tip);
        EXPECT_EQ(button->statusTip(), QString::fromStdString(load.Hint));
    };
    const TMenuItem entryBefore = *entry;
    const TAction loadBefore = load;
    const TToolButton toolBefore = *tool;
    const std::vector<std::function<void()>> changes = {
        [&] { entry->Caption = "Load &Other"; }, [&] { load.Hint = "Another hint"; },
        [&] { load.ShortCut = "Ctrl+Shift+L"; }, [&] { load.ShortCut.clear(); },
        [&] { tool->Text = "Load Other"; }};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        changes[i]();
        main_->UpdateActions();
        expectShown();
        entry->Caption = entryBefore.Caption;
        load.Hint = loadBefore.Hint;
        load.ShortCut = loadBefore.ShortCut;
        tool->Text = toolBefore.Text;
        main_->UpdateActions();
        expectShown();
    }

    // The same number of devices under other names, then the first list again.
    auto* selector = Find<QComboBox>("DeviceSelector");
    for (const std::vector<std::string>& devices :
         {std::vector<std::string>{"One", "Two"}, std::vector<std::string>{"Uno", "Dos"},
          std::vector<std::string>{"One", "Two"}}) {
        main_->DeviceSelector.Items = devices;
        window_->SelectorsChanged();
        ASSERT_EQ(selector->count(), 2);
        EXPECT_EQ(selector->itemText(0).toStdString(), devices[0]);
        EXPECT_EQ(selector->itemText(1).toStdString(), devices[1]);
    }
}

} // namespace
} // namespace zel::gui
