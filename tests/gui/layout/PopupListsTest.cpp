// The window started as the program starts it (the application style, a simulated ATmega8):
// no combo box has made its open list before the list is first opened, the fuse page
// included; opened, a list shows every item and chooses one.
#include "app/MainForm.h"
#include "common/AnsweringUIService.h"
#include "common/TempFolder.h"
#include "gui/QtMessagePump.h"
#include "gui/app/ApplicationStyle.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowViews.h"
#include "session/Session.h"
#include "session/SessionOptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zel::gui {
namespace {

// Starts one QApplication with the application style for the whole run; each test then builds its
// own session, main window and views on it through the Started fixture. A combo box's open list is
// detected by looking for its container among the box's children, without asking the box itself.
// The tests must check started_ first, since the fixture's constructor only records whether the
// session became idle in time.
class ProgramApplication : public ::testing::Environment {
public:
    void SetUp() override {
        app_ = std::make_unique<QApplication>(argc_, argv_);
        InstallApplicationStyle();
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to argc and argv, so these are members declared before app_
    // and outlive it.
    int argc_ = 1;
    char name_[16] = "test_gui_popups";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation, before the tests run; GoogleTest owns the object and
// deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new ProgramApplication);

// The container is a private Qt class, so it is matched by class name; it derives from QFrame,
// which makes the cast valid. Calling view() here instead would create the very list being looked
// for.
QFrame* PopupOf(const QComboBox& box) {
    for (QObject* child : box.children())
        if (child->inherits("QComboBoxPrivateContainer"))
            return static_cast<QFrame*>(child);
    return nullptr;
}

// The names of the boxes under top that have made their open lists.
std::vector<std::string> BoxesWithPopups(const QWidget& top) {
    std::vector<std::string> names;
    for (const QComboBox* box : top.findChildren<QComboBox*>())
        if (PopupOf(*box))
            names.push_back(box->objectName().toStdString());
    return names;
}

class Started : public ::testing::Test {
protected:
    Started()
        : session_(session::ParseSessionOptions(
                       std::vector<std::string>{"--simulate", "--device", "ATmega8"}),
                   ui_, config_.Path().string(), "1.0.0") {
        InstallQtMessagePump(session_.Context().MessagePump);
        RegisterWindowDialogs(ui_);
        window_ = std::make_unique<MainWindow>(session_.Main());
        ui_.SetParent(window_.get());
        ui_.SetUserEntry([this](const std::function<void()>& input, std::string_view sender) {
            session_.Main().Dispatch(input, sender);
        });
        views_ = std::make_unique<MainWindowViews>(*window_);
        window_->show();
        started_ = QTest::qWaitFor(
            [this] { return !session_.Main().StatusLog.Items.empty() && !session_.Main().Busy; });
    }
    ~Started() override {
        // The views were built on the window, so they go first, and ui_ drops its parent pointer
        // before the window it points to is destroyed.
        views_.reset();
        ui_.SetParent(nullptr);
        window_.reset();
    }

    QComboBox* Box(const char* name) {
        auto* box = window_->findChild<QComboBox*>(name);
        if (!box)
            ADD_FAILURE() << "no box " << name;
        return box;
    }

    // Declaration order matters: session_ is constructed from config_ and ui_, so both must come
    // before it and are destroyed after it.
    test::TTempFolder config_;
    AnsweringUIService ui_;
    session::TSession session_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<MainWindowViews> views_;
    bool started_ = false;
};

TEST_F(Started, NoBoxMakesItsOpenListBeforeItIsOpened) {
    ASSERT_TRUE(started_);
    QApplication::processEvents();
    EXPECT_EQ(BoxesWithPopups(*window_), std::vector<std::string>{});
    // The fuse page, built at the device switch, shown.
    auto* tabs = window_->findChild<QTabWidget*>("Tabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window_->findChild<QWidget*>("FuseSheet"));
    QApplication::processEvents();
    ASSERT_NE(Box("ClockSource"), nullptr);
    // Without a visible box the next check would prove nothing about a shown fuse page.
    EXPECT_TRUE(Box("ClockSource")->isVisible());
    EXPECT_EQ(BoxesWithPopups(*window_), std::vector<std::string>{});
}

TEST_F(Started, AnOpenedListShowsEveryItemAndChoosesOne) {
    ASSERT_TRUE(started_);
    auto* tabs = window_->findChild<QTabWidget*>("Tabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(window_->findChild<QWidget*>("FuseSheet"));
    QApplication::processEvents();

    for (const char* name : {"HardwareSelector", "ClockSource"}) {
        SCOPED_TRACE(name);
        QComboBox* box = Box(name);
        ASSERT_NE(box, nullptr);
        ASSERT_GT(box->count(), 1);
        box->showPopup();
        QFrame* popup = PopupOf(*box);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_GE(popup->width(), box->width());
        // view() is harmless here, because the list already exists.
        EXPECT_EQ(box->view()->model()->rowCount(), box->count());
        if (std::string(name) == "HardwareSelector") {
            box->hidePopup();
            continue;
        }
        // A clock source chosen from the list is the user's choice, and stays after the fuse
        // frame has taken it.
        int chosen = -1;
        // activated reports a choice made by the user, not a change made by code, so chosen stays
        // -1 unless the click really lands on an item.
        QObject::connect(box, &QComboBox::activated, box, [&](int index) { chosen = index; });
        const int last = box->count() - 1;
        // With 5 items, last is 4. A row outside the viewport has a rectangle outside it too, so
        // the list scrolls before the click position is taken.
        box->view()->scrollTo(box->model()->index(last, 0));
        const QRect item = box->view()->visualRect(box->model()->index(last, 0));
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, item.center());
        // The list may close a little after the click, so up to a second is allowed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 1000));
        EXPECT_EQ(chosen, last);
        QApplication::processEvents();
        EXPECT_EQ(box->currentIndex(), last);
    }
}

} // namespace
} // namespace zel::gui
