// The fuse review's view on the offscreen platform: the marked change and its warning are
// on screen, and only the Yes button answers Yes.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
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

const auto* const environment =
    testing::AddGlobalTestEnvironment(new test::TQtApplicationEnvironment("test_gui_fuse_review"));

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

} // namespace
} // namespace zel
