// The window program's layouts on a real screen size: the window at its default size, every
// fuse frame inside it, every dialog on the screen with its buttons, and long texts cut
// with an ellipsis. The program runs twice: on a 1920x1080 screen, and at scale factor 2 on
// a 1280x800 screen (640x400 device-independent pixels), where the pages scroll instead.
// With ZEL_SCREENSHOT_DIR set, the screenshots of the README are written there.
#include "app/MainForm.h"
#include "app/WindowPlacement.h"
#include "common/AnsweringUIService.h"
#include "common/QtApplicationEnvironment.h"
#include "common/TempFolder.h"
#include "devices/DeviceObj.h"
#include "fuses/BaseFuseFrame.h"
#include "gui/QtMessagePump.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowViews.h"
#include "gui/app/QtUIService.h"
#include "gui/controls/ElidedText.h"
#include "gui/controls/HexWindowView.h"
#include "gui/tools/SerialNumberView.h"
#include "session/Session.h"
#include "session/SessionOptions.h"
#include "settings/ISPSettings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace zel::gui {
namespace {

// The screen of the run, ZEL_TEST_SCREEN=WxH[@SCALE] (default 1920x1080), set up before the
// QApplication: the offscreen platform with a screen of that size, and the scale factor.
void UseTestScreen() {
    const char* given = std::getenv("ZEL_TEST_SCREEN");
    const std::string screen = given && *given ? given : "1920x1080";
    const auto at = screen.find('@');
    const std::string size = screen.substr(0, at);
    const std::string platform =
        "offscreen:configfile=" + std::string(ZEL_SCREENS_DIR) + "/screen-" + size + ".json";
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    if (at != std::string::npos)
        ::setenv("QT_SCALE_FACTOR", screen.substr(at + 1).c_str(), 1);
}

// The screen is chosen before the QApplication that the environment makes.
const auto* const environment = [] {
    UseTestScreen();
    return ::testing::AddGlobalTestEnvironment(
        new test::TQtApplicationEnvironment("test_gui_layout"));
}();

// The small screen of the run at scale factor 2: there the pages may scroll.
bool SmallScreen() {
    const QSize screen = QApplication::primaryScreen()->availableGeometry().size();
    return screen.width() < 800 || screen.height() < 600;
}

std::string Name(const QWidget* w) {
    std::string name = w->metaObject()->className();
    name += " ";
    name += w->objectName().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        name += " \"" + label->text().toStdString() + "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        name += " \"" + button->text().toStdString() + "\"";
    return name;
}

// The part of w that shows inside top: its rectangle cut by every parent's up to top.
QRect VisibleRect(const QWidget* w, const QWidget* top) {
    QRect shown(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        shown &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    return shown & top->rect();
}

QScrollArea* ScrollAreaOf(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->widget() && area->widget()->isAncestorOf(w))
            return area;
    return nullptr;
}

bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QListWidget*>(w) ||
           qobject_cast<const QProgressBar*>(w);
}

// Scrolls the area so w shows whole where it can. (QScrollArea::ensureWidgetVisible takes a
// combo box's text field for the whole box.)
void ScrollTo(QScrollArea* area, QWidget* w) {
    const QRect rect(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
    const QSize room = area->viewport()->size();
    for (auto [bar, start, length, span] :
         {std::tuple{area->horizontalScrollBar(), rect.left(), rect.width(), room.width()},
          std::tuple{area->verticalScrollBar(), rect.top(), rect.height(), room.height()}}) {
        if (start < bar->value())
            bar->setValue(start);
        else if (start + length > bar->value() + span)
            bar->setValue(start + length - span);
    }
    QApplication::processEvents();
}

// Every control under top that is shown, scrolled into view where it lies in a scroll area,
// must show whole (a list: a useful part of it), and no text of a label, check box or radio
// button may be cut. Returns the faults, one line each.
std::vector<std::string> UnreachableControls(QWidget* top) {
    std::vector<std::string> faults;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!IsControl(w) || !w->isVisibleTo(top) || w->size().isEmpty())
            continue;
        if (QScrollArea* area = ScrollAreaOf(w))
            ScrollTo(area, w);
        const QRect shown = VisibleRect(w, top);
        const QSize whole = w->size();
        if (qobject_cast<QListWidget*>(w)) {
            if (shown.width() < std::min(whole.width(), 120) ||
                shown.height() < std::min(whole.height(), 40))
                faults.push_back(Name(w) + " hardly shows");
        } else if (shown.size() != whole) {
            faults.push_back(Name(w) + " shows " + std::to_string(shown.width()) + "x" +
                             std::to_string(shown.height()) + " of " +
                             std::to_string(whole.width()) + "x" + std::to_string(whole.height()));
        }
        const bool cuts = qobject_cast<ElidedLabel*>(w) != nullptr;
        if (auto* label = qobject_cast<QLabel*>(w); label && !cuts && !label->text().isEmpty()) {
            const QSize need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                                 : label->minimumSizeHint();
            if (label->width() < need.width() || label->height() < need.height())
                faults.push_back(Name(w) + " is cut");
        }
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            if (w->width() < w->sizeHint().width() || w->height() < w->minimumSizeHint().height())
                faults.push_back(Name(w) + " is cut");
    }
    // Tabs beyond their bar's end (side tabs of the fuse frame).
    for (QTabBar* bar : top->findChildren<QTabBar*>()) {
        if (!bar->isVisibleTo(top))
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
                faults.push_back("tab \"" + bar->tabText(i).toStdString() + "\" is off its bar");
    }
    return faults;
}

// The screen's room for a window; every window must lie inside it.
bool OnScreen(const QWidget& window) {
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += "\n  " + line;
    return text;
}

session::TSessionOptions Options() {
    const std::vector<std::string> args = {"--simulate=chip=ATmega2560", "--device", "ATmega2560"};
    return session::ParseSessionOptions(args);
}

AnsweringUIService WindowViews() {
    AnsweringUIService ui;
    RegisterWindowDialogs(ui);
    return ui;
}

class Layout : public ::testing::Test {
protected:
    Layout() : session_(Options(), ui_, config_.Path().string(), "1.0.0") {
        InstallQtMessagePump(session_.Context().MessagePump);
        window_ = std::make_unique<MainWindow>(session_.Main());
        ui_.SetParent(window_.get());
        ui_.SetUserEntry([this](const std::function<void()>& input, std::string_view sender) {
            Main().Dispatch(input, sender);
        });
        views_ = std::make_unique<MainWindowViews>(*window_);
        window_->show();
        started_ =
            QTest::qWaitFor([this] { return !Main().StatusLog.Items.empty() && !Main().Busy; });
    }
    ~Layout() override {
        views_.reset();
        ui_.SetParent(nullptr);
        window_.reset();
    }

    TMain& Main() { return session_.Main(); }
    template <class W> W* Find(const char* name) {
        W* w = window_->findChild<W*>(name);
        if (!w)
            ADD_FAILURE() << "no widget " << name;
        return w;
    }
    QWidget* FusePage() { return Find<QWidget>("FuseSheet"); }
    // Selects the device as the selector does, without connecting to the simulated chip.
    void Select(const std::string& device) {
        Main().Dispatch(
            [&] {
                session_.Window().Commands.StartUp.SwitchDevice(device,
                                                                Main().HardwareSelector.Text());
                Main().EndOp("Selected " + device, " ");
            },
            "test");
        QApplication::processEvents();
    }
    void ShowFuses() {
        Find<QTabWidget>("Tabs")->setCurrentWidget(FusePage());
        QApplication::processEvents();
    }
    // Picks the last clock source in the fuse frame, as the user does, so Program Fuses has
    // a change to review (a crystal while the chip runs on its RC oscillator).
    void PickLastClockSource() {
        ShowFuses();
        auto* clock = FusePage()->findChild<QComboBox*>("ClockSource");
        ASSERT_NE(clock, nullptr);
        clock->setCurrentIndex(clock->count() - 1);
        emit clock->activated(clock->count() - 1);
        QApplication::processEvents();
    }
    // The faults of the fuse frame on every page of its own tabs.
    std::vector<std::string> FuseFrameFaults() {
        ShowFuses();
        std::vector<std::string> faults;
        QWidget* page = FusePage();
        const QList<QTabWidget*> inner = page->findChildren<QTabWidget*>();
        const int pages = inner.empty() ? 1 : inner.front()->count();
        for (int i = 0; i < pages; ++i) {
            if (!inner.empty())
                inner.front()->setCurrentIndex(i);
            QApplication::processEvents();
            for (const auto& fault : UnreachableControls(page))
                faults.push_back(fault);
            // On a screen of normal size the whole frame shows, nothing scrolls.
            if (!SmallScreen())
                for (QScrollArea* area : page->findChildren<QScrollArea*>())
                    if (area->isVisibleTo(page) && (area->verticalScrollBar()->maximum() > 0 ||
                                                    area->horizontalScrollBar()->maximum() > 0))
                        faults.push_back("the frame scrolls in a window of " +
                                         std::to_string(window_->width()) + "x" +
                                         std::to_string(window_->height()));
        }
        return faults;
    }

    test::TTempFolder config_;
    AnsweringUIService ui_ = WindowViews();
    session::TSession session_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MainWindowViews> views_;
    bool started_ = false;
};

TEST_F(Layout, TheWindowOpensOnTheScreenShowingTheViewerAndTheStatusLine) {
    ASSERT_TRUE(started_);
    EXPECT_TRUE(OnScreen(*window_));
    EXPECT_GE(window_->width(), 400);
    const auto faults = UnreachableControls(window_.get());
    EXPECT_TRUE(faults.empty()) << Join(faults);

    HexWindowView& viewer = views_->FlashViewer();
    const QRect shown = VisibleRect(&viewer, window_.get());
    if (!SmallScreen()) {
        // Every column of the viewer, the status line and the tool bar, without scrolling.
        EXPECT_GE(shown.width(), viewer.sizeHint().width());
        for (const char* name : {"StatusPanel0", "ProgressBar", "Reset", "ResetButton"}) {
            QWidget* w = Find<QWidget>(name);
            EXPECT_EQ(VisibleRect(w, window_.get()).size(), w->size()) << name;
        }
        EXPECT_GE(Find<QWidget>("StatusPanel0")->width(), 450);
    } else {
        // The viewer scrolls sideways to its last column.
        QScrollArea* area = ScrollAreaOf(&viewer);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->horizontalScrollBar()->maximum() + area->viewport()->width(),
                  viewer.width());
        EXPECT_GE(viewer.width(), viewer.sizeHint().width());
    }
}

TEST_F(Layout, EveryFuseFrameFitsTheWindow) {
    ASSERT_TRUE(started_);
    // The catalogue's devices, each frame class with each set of fuse bytes once.
    std::set<std::string> seen;
    int checked = 0;
    const std::vector<std::string> devices = Main().DeviceSelector.Items;
    for (const std::string& device : devices) {
        Select(device);
        ASSERT_TRUE(Main().FuseFrame) << device;
        const TBaseFuseForm& frame = *Main().FuseFrame;
        const std::string kind = std::string(frame.ClassName()) + frame.LowMap + "/" +
                                 frame.HighMap + "/" + frame.ExtMap + "/" + frame.LockMap;
        if (!seen.insert(kind).second)
            continue;
        ++checked;
        const auto faults = FuseFrameFaults();
        EXPECT_TRUE(faults.empty()) << device << Join(faults);
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Layout, TheDeviceListOpensWithAtMostTwentyRowsInNaturalOrder) {
    ASSERT_TRUE(started_);
    auto* selector = Find<QComboBox>("DeviceSelector");
    ASSERT_GT(selector->count(), 100);
    EXPECT_LT(selector->findText("ATmega8"), selector->findText("ATmega16"));
    EXPECT_LT(selector->findText("ATmega16"), selector->findText("ATmega128"));
    selector->showPopup();
    QAbstractItemView* list = selector->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const int rows = list->viewport()->height() / list->sizeHintForRow(0);
    EXPECT_LE(rows, 20);
    if (!SmallScreen()) {
        EXPECT_GE(rows, 15);
    }
    selector->hidePopup();
}

// The largest device's frame at the default size: no text of it is cut.
TEST_F(Layout, TheLargestFrameShowsWholeAtTheDefaultSize) {
    ASSERT_TRUE(started_);
    if (SmallScreen())
        GTEST_SKIP() << "on a small screen the frame scrolls and cuts";
    Select("ATmega2560");
    ShowFuses();
    auto* pages = FusePage()->findChild<QTabWidget*>("Tabs");
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        for (auto* combo : FusePage()->findChildren<ElidedComboBox*>()) {
            if (combo->isVisibleTo(FusePage())) {
                EXPECT_FALSE(combo->IsElided())
                    << Name(combo) << " " << combo->currentText().toStdString();
            }
        }
        for (auto* list : FusePage()->findChildren<QListWidget*>()) {
            if (list->isVisibleTo(FusePage())) {
                EXPECT_GE(list->width(), list->sizeHint().width()) << Name(list);
            }
        }
    }
}

// A narrow window cuts the long items of the fuse frame's check list; each cut one shows its
// whole text as its tool-tip, an item that fits has none.
TEST_F(Layout, ACutCheckListItemShowsItsWholeTextAsToolTip) {
    ASSERT_TRUE(started_);
    Select("ATmega2560");
    window_->resize(window_->minimumSize());
    ShowFuses();
    auto* pages = FusePage()->findChild<QTabWidget*>("Tabs");
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(pages->findChild<QWidget*>("FusesTab"));
    QApplication::processEvents();
    auto* list = FusePage()->findChild<QListWidget*>("GeneralOptions");
    ASSERT_NE(list, nullptr);
    QListWidgetItem* longest = nullptr;
    QListWidgetItem* shortest = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (!longest || item->text().size() > longest->text().size())
            longest = item;
        if (!shortest || item->text().size() < shortest->text().size())
            shortest = item;
    }
    ASSERT_NE(longest, nullptr);
    ASSERT_GT(list->fontMetrics().horizontalAdvance(longest->text()), list->viewport()->width());
    auto tipOver = [list](QListWidgetItem* item) {
        QToolTip::hideText(); // it fades: wait until the last one is gone
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(the last tool-tip stayed)");
        const QPoint at = list->visualItemRect(item).center();
        QHelpEvent request(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &request);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipOver(longest), longest->text());
    EXPECT_EQ(tipOver(shortest), QString());
}

TEST_F(Layout, TheWindowStaysUsableAt800x600) {
    ASSERT_TRUE(started_);
    if (SmallScreen())
        GTEST_SKIP() << "the screen is smaller than 800x600";
    window_->resize(800 - 2, 600 - 30); // room for the window's frame
    QApplication::processEvents();
    for (const char* device : {"ATmega2560", "ATmega163", "ATtiny12"}) {
        Select(device);
        const auto faults = FuseFrameFaults();
        EXPECT_TRUE(faults.empty()) << device << Join(faults);
    }
}

// Each dialog the window opens lies on the screen with all its buttons showing.
TEST_F(Layout, EveryDialogFitsTheScreen) {
    ASSERT_TRUE(started_);
    std::vector<std::string> opened;
    auto check = [&](QDialog& dialog) {
        QApplication::processEvents();
        opened.push_back(dialog.objectName().toStdString());
        EXPECT_TRUE(OnScreen(dialog)) << Name(&dialog);
        const auto faults = UnreachableControls(&dialog);
        EXPECT_TRUE(faults.empty()) << Name(&dialog) << Join(faults);
        dialog.reject();
    };
    for (const char* entry : {"ProgrammerStatus1", "ProgrammerOptions1", "ViewCheckSum1",
                              "AutoProgramOptions1", "ImportOldProjects1", "calibrc1", "About1"}) {
        QAction* action = window_->menuBar()->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        if (!action->isEnabled()) {
            ADD_FAILURE() << entry << " is disabled";
            continue;
        }
        ui_.DialogSteps.push_back(check);
        action->trigger();
        ui_.DialogSteps.clear();
    }
    // The review before a fuse write.
    PickLastClockSource();
    ui_.DialogSteps.push_back(check);
    window_->menuBar()->findChild<QAction*>("ProgramFuses1")->trigger();
    ui_.DialogSteps.clear();
    EXPECT_EQ(opened.size(), 8u) << Join(opened);
    EXPECT_EQ(opened.back(), "FuseReviewView");
}

// The window's message boxes, the longest of them: on the screen, every button showing.
TEST_F(Layout, MessageBoxesFitTheScreen) {
    ASSERT_TRUE(started_);
    QtUIService boxes;
    boxes.SetParent(window_.get());
    const char* texts[] = {
        "Are you sure you want to program the RSTDISABLE FUSE?\r\n\r\nIf you continue you will "
        "not be able to program the device again in serial \r\nprogramming mode.",
        "Cannot read /home/user/.config/zel-isp/registry.reg: Permission denied\r\nThe program "
        "runs on its default settings and leaves that file as it is.",
    };
    for (const char* text : texts) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QApplication::processEvents();
            checked = true;
            EXPECT_TRUE(OnScreen(*box)) << text;
            const auto faults = UnreachableControls(box);
            EXPECT_TRUE(faults.empty()) << text << Join(faults);
            box->reject();
        });
        boxes.MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo);
        EXPECT_TRUE(checked) << text;
    }
}

// "Serial Numbers" is a tool window beside the main window: it too lies on the screen whole.
TEST_F(Layout, TheSerialNumberWindowFitsTheScreen) {
    ASSERT_TRUE(started_);
    SerialNumberView serialNumbers(
        session_.Window().Commands.Tools.SerialNumberForm,
        [this](const std::function<void()>& input, std::string_view sender) {
            Main().Dispatch(input, sender);
        },
        window_.get());
    QAction* entry = window_->menuBar()->findChild<QAction*>("SerialNumbers1");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(serialNumbers.isVisible());
    EXPECT_TRUE(OnScreen(serialNumbers));
    const auto faults = UnreachableControls(&serialNumbers);
    EXPECT_TRUE(faults.empty()) << Join(faults);
}

} // namespace
} // namespace zel::gui

namespace zel::gui {
namespace {

// The README's pictures, from the real window on the simulated ATmega2560: the Flash page
// with the example firmware loaded and programmed, the fuse frame after a read, and the
// review of a fuse write. Written
// to ZEL_SCREENSHOT_DIR (the `screenshots` target: docs/screenshots), else beside the test.
class Screenshots : public Layout {
protected:
    static std::filesystem::path Folder() {
        const char* dir = std::getenv("ZEL_SCREENSHOT_DIR");
        std::filesystem::path folder = dir && *dir ? dir : "screenshots";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The picture of w, saved as name; it must show something, in w's own size.
    void Save(QWidget& w, const char* name) {
        QApplication::processEvents();
        const QImage image = w.grab().toImage();
        EXPECT_EQ(image.size(), w.size() * w.devicePixelRatio());
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 4u) << name << " is blank";
        const std::string path = (Folder() / name).string();
        EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
    }
    void Click(const char* entry) {
        QAction* action = window_->menuBar()->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        ASSERT_TRUE(action->isEnabled()) << entry;
        action->trigger();
        QApplication::processEvents();
    }
};

TEST_F(Screenshots, MainWindowAndFuseFrame) {
    ASSERT_TRUE(started_);
    if (SmallScreen())
        GTEST_SKIP() << "the pictures are made at the default size";
    ui_.Script.OpenAnswers.push_back(TFileDialogResult{ZEL_BLINK_HEX, 1});
    Click("LoadFlash1");
    Click("DeviceErase1");
    Click("ProgramFlash1");
    ASSERT_EQ(Main().StatusText.substr(0, 2), "0|") << Main().StatusText;
    Save(*window_, "main-window.png");

    Click("ReadFuses1");
    ASSERT_EQ(Main().StatusText.substr(0, 2), "0|") << Main().StatusText;
    Save(*window_, "fuse-frame.png");

    // A crystal chosen while the chip runs on its RC oscillator: the review marks it.
    PickLastClockSource();
    bool reviewed = false;
    ui_.DialogSteps.push_back([&](QDialog& dialog) {
        reviewed = true;
        Save(dialog, "fuse-review.png");
        dialog.reject();
    });
    Click("ProgramFuses1");
    EXPECT_TRUE(reviewed);
    EXPECT_EQ(ui_.Dialogs.back(), "FuseReviewView");
}

} // namespace
} // namespace zel::gui
