// The fuse review's view on the offscreen platform: the marked change and its warning are
// on screen, and only the Yes button answers Yes.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "common/QtApplicationEnvironment.h"
#include "fuses/FuseReviewForm.h"
#include "gui/app/QtUIService.h"
#include "gui/fuses/FuseReviewView.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel {
namespace {

// At twice the scale, as on a HiDPI screen: set before the application is made.
const auto* const environment = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return testing::AddGlobalTestEnvironment(
        new test::TQtApplicationEnvironment("test_gui_fuse_review"));
}();

TFuseReview RstdisblReview() {
    TFuseReviewInput input;
    input.Bytes.push_back({TFuseByte::High, "D+0!QPON", "D+0!QPON", "01010001", "11011001"});
    return TFuseReview(input);
}

// Runs `user` on the modal dialog once it is open.
void WhenOpen(std::function<void(QWidget&)> user) {
    QTimer::singleShot(0, [user] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        user(*dialog);
    });
}

TEST(FuseReviewView, ShowsTheMarkedChangeAndAnswersNoByDefault) {
    gui::QtUIService ui;
    gui::RegisterFuseViews(ui);
    const TFuseReview review = RstdisblReview();
    QStringList names;
    QString warnings;
    bool noIsDefault = false;
    WhenOpen([&](QWidget& dialog) {
        auto* changes = dialog.findChild<QTreeWidget*>("Changes");
        ASSERT_NE(changes, nullptr);
        for (int i = 0; i < changes->topLevelItemCount(); ++i)
            names << changes->topLevelItem(i)->text(2);
        warnings = dialog.findChild<QLabel*>("Warnings")->text();
        noIsDefault = dialog.findChild<QPushButton*>("NoButton")->isDefault();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFuseReviewForm::Confirm(ui, review, "Program Fuses"));
    EXPECT_EQ(names, (QStringList{"RSTDISBL", "EESAVE"}));
    EXPECT_TRUE(warnings.contains("RSTDISBL")) << warnings.toStdString();
    EXPECT_FALSE(warnings.contains("EESAVE")) << "an unmarked change has no warning";
    EXPECT_TRUE(noIsDefault);

    WhenOpen([](QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("YesButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(TFuseReviewForm::Confirm(ui, review, "Program Fuses"));
}

// Every bit of three bytes changing, on the platform's screen at scale 2: the dialog stays
// on it with its question and buttons in sight, and the list scrolls instead.
TEST(FuseReviewView, ALongReviewFitsTheScreen) {
    gui::QtUIService ui;
    gui::RegisterFuseViews(ui);
    TFuseReviewInput input;
    input.ClockHelp = "0000 : External Clock\r\n0001 : Internal RC Oscillator";
    input.Bytes.push_back({TFuseByte::Low, "IHSRFCBA", "IHSRFCBA", "11111111", "00000000"});
    input.Bytes.push_back({TFuseByte::High, "D+0!QPON", "D+0!QPON", "11111111", "00000000"});
    input.Bytes.push_back({TFuseByte::Ext, "111dihg1", "111dihg1", "11111111", "00000000"});
    const TFuseReview review(input);
    ASSERT_GT(review.Changes().size(), 15u);
    QRect screen, frame;
    bool buttonInside = false;
    WhenOpen([&](QWidget& dialog) {
        screen = dialog.screen()->availableGeometry();
        frame = dialog.frameGeometry();
        auto* button = dialog.findChild<QPushButton*>("NoButton");
        buttonInside =
            dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size()));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFuseReviewForm::Confirm(ui, review, "Program Fuses"));
    EXPECT_LE(frame.width(), screen.width());
    EXPECT_LE(frame.height(), screen.height());
    EXPECT_TRUE(buttonInside);
}

} // namespace
} // namespace zel
