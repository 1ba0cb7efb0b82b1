// The numeric edit box: keys typed into the real QLineEdit, the clipboard, and the focus.
#include "gui/controls/HexEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace zel::gui {
namespace {

class HexEditViewTest : public testing::Test {
protected:
    void SetUp() override { edit.setText(QString()); }
    HexEditView edit;
};

TEST(HexEditView, StartsAtZero) {
    HexEditView edit;
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.Model().Value(), 0);
}

TEST_F(HexEditViewTest, HexKeysAreFilteredAndUpperCased) {
    QTest::keyClicks(&edit, "1ga2");
    EXPECT_EQ(edit.text(), "1A2");
    EXPECT_EQ(edit.Model().Text(), "1A2");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1A");
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier); // undo is not let through
    EXPECT_EQ(edit.text(), "1A");
}

TEST_F(HexEditViewTest, OctalRefusesEightAndNine) {
    edit.Model().SetNumBase(TEditBase::ebOct);
    edit.setText(QString());
    QTest::keyClicks(&edit, "7895");
    EXPECT_EQ(edit.text(), "75");
}

TEST_F(HexEditViewTest, BoundsRefuseAThirdDigitAfterFF) {
    THexEdit& model = edit.Model();
    model.SetMaxValue(255);
    model.SetValidate(true);
    edit.setText(QString());
    QTest::keyClicks(&edit, "FFF");
    EXPECT_EQ(edit.text(), "FF");
    model.SetValue(300);
    EXPECT_EQ(edit.text(), "FF");
}

TEST_F(HexEditViewTest, PasteGoesThroughTheModel) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    edit.setText("1");
    edit.setCursorPosition(1);
    clipboard->setText("zz");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1");
    clipboard->setText("2B");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12B");
    clipboard->setText("C");
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), "12BC");
}

TEST_F(HexEditViewTest, CutIsRefusedWhenItLeavesAValueBelowTheMinimum) {
    THexEdit& model = edit.Model();
    model.SetNumBase(TEditBase::ebDec);
    model.SetMinValue(10);
    model.SetMaxValue(99);
    model.SetValidate(true);
    model.SetValue(15);
    edit.setSelection(1, 1);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "15");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "15");
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "15");
}

TEST_F(HexEditViewTest, EnterIsSwallowed) {
    QSignalSpy returns(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 0);
}

TEST(HexEditView, ShowsAModelOwnedByAForm) {
    THexEdit serial; // as a form's view-model would hold it
    serial.SetNumBase(TEditBase::ebDec);
    HexEditView view(serial);
    serial.SetValue(1234);
    EXPECT_EQ(view.text(), "1234");
    view.setCursorPosition(4);
    QTest::keyClicks(&view, "5x");
    EXPECT_EQ(serial.Text(), "12345");
    EXPECT_EQ(serial.Value(), 12345);
}

TEST(HexEditView, LeavingTheFieldNormalisesTheText) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window); // owned by the window
    HexEditView first;
    HexEditView second;
    layout->addWidget(&first);
    layout->addWidget(&second);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first.setFocus();
    ASSERT_TRUE(first.hasFocus());
    first.setText(QString());
    QSignalSpy edited(&first, &HexEditView::valueEdited);
    QTest::keyClicks(&first, "00A");
    EXPECT_EQ(first.text(), "00A");
    second.setFocus();
    EXPECT_EQ(first.text(), "A");
    EXPECT_EQ(first.Model().Value(), 10);
    EXPECT_GE(edited.count(), 1);
    // Back in the field, the whole text is selected.
    first.setFocus();
    EXPECT_EQ(first.selectedText(), "A");
    layout->removeWidget(&first);
    layout->removeWidget(&second);
    first.setParent(nullptr);
    second.setParent(nullptr);
}

} // namespace
} // namespace zel::gui
