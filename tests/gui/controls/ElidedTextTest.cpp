// Labels and drop-down lists that cut a long text with an ellipsis and show it whole as the
// tool-tip, and only then.
#include "gui/controls/ElidedText.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace zel::gui {
namespace {

const QString Long = "HINT: If the device signatures are incorrect please check the device "
                     "selected, lockbits or speed in setup screen";

// What a tool-tip request over w shows.
QString ToolTipShown(QWidget& w) {
    QToolTip::hideText(); // it fades: wait until the last one is gone
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tool-tip stayed)");
    QHelpEvent request(QEvent::ToolTip, QPoint(5, 5), w.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&w, &request);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(ElidedLabel, CutsALongTextAndShowsItWholeAsTheToolTip) {
    ElidedLabel label;
    label.setText(Long);
    label.setToolTip("the hint line");
    label.resize(150, 20);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_TRUE(label.IsElided());
    EXPECT_TRUE(label.ShownText().endsWith(QChar(0x2026))) << label.ShownText().toStdString();
    EXPECT_TRUE(Long.startsWith(label.ShownText().chopped(1)));
    EXPECT_EQ(label.text(), Long); // the whole text stays the label's text
    EXPECT_EQ(label.ToolTipText(), Long);
    EXPECT_EQ(ToolTipShown(label), Long);
    // Its minimum never asks for the whole text, so it cannot widen the window.
    EXPECT_LT(label.minimumSizeHint().width(), 60);

    label.resize(label.fontMetrics().horizontalAdvance(Long) + 20, 20);
    EXPECT_FALSE(label.IsElided());
    EXPECT_EQ(label.ShownText(), Long);
    EXPECT_EQ(label.ToolTipText(), "the hint line"); // its own tool-tip again
}

TEST(ElidedComboBox, CutsTheChosenItemAndGivesEachItemItsWholeText) {
    ElidedComboBox combo;
    combo.addItems(
        {"0000 : External Clock", "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz"});
    combo.setCurrentIndex(1);
    combo.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo.setMinimumContentsLength(8);
    combo.resize(140, combo.sizeHint().height());
    combo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
    EXPECT_TRUE(combo.IsElided());
    EXPECT_TRUE(combo.ShownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(combo.ToolTipText(), combo.currentText());
    EXPECT_EQ(ToolTipShown(combo), combo.currentText());
    EXPECT_EQ(combo.itemData(1, Qt::ToolTipRole).toString(), combo.itemText(1));

    combo.setCurrentIndex(0);
    combo.resize(600, combo.height());
    EXPECT_FALSE(combo.IsElided());
    EXPECT_EQ(combo.ToolTipText(), QString());
    EXPECT_EQ(ToolTipShown(combo), QString());
}

} // namespace
} // namespace zel::gui
