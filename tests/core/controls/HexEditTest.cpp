// The numeric edit's model: which keystrokes, cuts and pastes it lets through, and how it
// writes and normalises its value.
#include "controls/HexEdit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zel {
namespace {

struct EditSetup {
    TEditBase base = TEditBase::ebHex;
    bool validate = false;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::string text;
    int selStart = 0;
    int selLength = 0;
    std::optional<std::string> clipboard;
};

void Apply(THexEdit& edit, const EditSetup& s) {
    edit.SetNumBase(s.base);
    edit.SetMinValue(s.min);
    edit.SetMaxValue(s.max);
    edit.SetValidate(s.validate);
    edit.SetText(s.text);
    edit.SetSelection(s.selStart, s.selLength);
    edit.ClipboardText = [clip = s.clipboard] { return clip; };
}

constexpr char Backspace = 8;
constexpr char CtrlC = 3;
constexpr char CtrlV = 22;
constexpr char CtrlX = 24;
constexpr char CtrlZ = 26;

struct PressCase {
    const char* what;
    EditSetup setup;
    char key;
    std::optional<char> passed;
};

EditSetup Hex(std::string text, int caret) {
    EditSetup s;
    s.text = std::move(text);
    s.selStart = caret;
    return s;
}
EditSetup In(TEditBase base, std::string text, int caret) {
    EditSetup s = Hex(std::move(text), caret);
    s.base = base;
    return s;
}
EditSetup Bounded(TEditBase base, std::int32_t min, std::int32_t max, std::string text,
                  int selStart, int selLength = 0) {
    EditSetup s = In(base, std::move(text), selStart);
    s.validate = true;
    s.min = min;
    s.max = max;
    s.selLength = selLength;
    return s;
}
EditSetup WithClip(EditSetup s, std::optional<std::string> clip) {
    s.clipboard = std::move(clip);
    return s;
}

using B = TEditBase;

TEST(HexEdit, KeystrokeFilter) {
    const std::vector<PressCase> cases = {
        {"g is no hex digit", Hex("1", 1), 'g', std::nullopt},
        {"lower-case a goes in as A", Hex("1", 1), 'a', 'A'},
        {"F", Hex("1", 1), 'F', 'F'},
        {"8 is no octal digit", In(B::ebOct, "7", 1), '8', std::nullopt},
        {"9 is no octal digit", In(B::ebOct, "7", 1), '9', std::nullopt},
        {"7 is", In(B::ebOct, "7", 1), '7', '7'},
        {"2 is no binary digit", In(B::ebBin, "10", 2), '2', std::nullopt},
        {"1 is", In(B::ebBin, "10", 0), '1', '1'},
        {"A is no decimal digit", In(B::ebDec, "12", 2), 'A', std::nullopt},
        {"a third digit after FF exceeds 255", Bounded(B::ebHex, 0, 255, "FF", 2), 'F',
         std::nullopt},
        {"a digit replacing the selection", Bounded(B::ebHex, 0, 255, "FF", 0, 2), '1', '1'},
        {"a digit before the caret's text", Bounded(B::ebDec, 10, 20, "2", 0), '1', '1'},
        {"a digit making 21 exceeds 20", Bounded(B::ebDec, 10, 20, "2", 1), '1', std::nullopt},
        {"Enter", Hex("1", 1), '\r', std::nullopt},
        {"space", Hex("1", 1), ' ', std::nullopt},
        {"Ctrl+Z", Hex("1", 1), CtrlZ, std::nullopt},
        {"Ctrl+C always", Bounded(B::ebDec, 5, 9, "7", 0, 1), CtrlC, CtrlC},
        {"Backspace", Hex("1A", 2), Backspace, Backspace},
        {"Backspace at the start", Hex("1A", 0), Backspace, Backspace},
        {"Backspace leaving 0 below the minimum", Bounded(B::ebDec, 1, 255, "5", 1), Backspace,
         std::nullopt},
        {"Backspace removing a selection", Bounded(B::ebHex, 16, 255, "1F", 0, 1), Backspace,
         std::nullopt},
        {"Ctrl+X leaving 1 below 16", Bounded(B::ebHex, 16, 255, "1F", 1, 1), CtrlX, std::nullopt},
        {"Ctrl+X without bounds", Hex("1F", 1), CtrlX, CtrlX},
        {"Ctrl+V of digits", WithClip(Hex("", 0), "12"), CtrlV, CtrlV},
        {"Ctrl+V of no digits", WithClip(Hex("", 0), "xy"), CtrlV, std::nullopt},
        {"Ctrl+V of lower-case digits", WithClip(Hex("", 0), "ab"), CtrlV, std::nullopt},
        {"Ctrl+V with no text on the clipboard", WithClip(Hex("1", 1), std::nullopt), CtrlV,
         std::nullopt},
        {"Ctrl+V exceeding the maximum", WithClip(Bounded(B::ebHex, 0, 255, "F", 1), "FF"), CtrlV,
         std::nullopt},
        {"Ctrl+V replacing the selection", WithClip(Bounded(B::ebHex, 0, 255, "FF", 0, 2), "10"),
         CtrlV, CtrlV},
        {"the largest value", In(B::ebDec, "214748364", 9), '7', '7'},
        {"one more would wrap round", In(B::ebDec, "214748364", 9), '8', std::nullopt},
        {"nine hex digits would wrap round", Hex("7FFFFFFF", 8), '0', std::nullopt},
    };
    for (const PressCase& c : cases) {
        THexEdit edit;
        Apply(edit, c.setup);
        EXPECT_EQ(edit.KeyPress(c.key), c.passed) << c.what;
    }
}

struct DownCase {
    const char* what;
    EditSetup setup;
    TControlKey key;
    bool shift;
    bool ctrl;
    bool passed;
};

TEST(HexEdit, EditingKeysFilter) {
    const std::vector<DownCase> cases = {
        {"Delete leaving 5 below 10", Bounded(B::ebDec, 10, 99, "15", 0), TControlKey::Delete,
         false, false, false},
        {"Delete leaving 1 below 10", Bounded(B::ebDec, 10, 99, "15", 1), TControlKey::Delete,
         false, false, false},
        {"Delete without bounds", In(B::ebDec, "15", 0), TControlKey::Delete, false, false, true},
        {"Delete at the end", Bounded(B::ebDec, 10, 99, "15", 2), TControlKey::Delete, false, false,
         true},
        {"Delete of a selection", Bounded(B::ebDec, 10, 99, "155", 2, 1), TControlKey::Delete,
         false, false, true},
        {"Shift+Delete cuts", Bounded(B::ebDec, 10, 99, "15", 1, 1), TControlKey::Delete, true,
         false, false},
        {"Ctrl+Delete removes a word", Hex("15", 0), TControlKey::Delete, false, true, false},
        {"Shift+Insert of digits", WithClip(Hex("1", 1), "3"), TControlKey::Insert, true, false,
         true},
        {"Shift+Insert of no digits", WithClip(Hex("1", 1), "Q"), TControlKey::Insert, true, false,
         false},
        {"Shift+Insert with nothing", WithClip(Hex("1", 1), std::nullopt), TControlKey::Insert,
         true, false, false},
        {"Ctrl+Insert copies", Hex("1", 1), TControlKey::Insert, false, true, true},
        {"Left moves the caret", Hex("1", 1), TControlKey::Left, false, false, true},
    };
    for (const DownCase& c : cases) {
        THexEdit edit;
        Apply(edit, c.setup);
        EXPECT_EQ(edit.KeyDown(c.key, c.shift, c.ctrl), c.passed) << c.what;
    }
}

TEST(HexEdit, ValueIsWrittenInTheRadixAndClamped) {
    THexEdit edit;
    EXPECT_EQ(edit.Text(), "0");
    EXPECT_EQ(edit.Value(), 0);

    edit.SetNumBase(TEditBase::ebBin);
    edit.SetText("101");
    edit.SetNumBase(TEditBase::ebDec);
    EXPECT_EQ(edit.Text(), "5");

    edit.SetValue(-5);
    EXPECT_EQ(edit.Text(), "0");

    edit.SetNumBase(TEditBase::ebHex);
    edit.SetMaxValue(255);
    edit.SetValidate(true);
    edit.SetValue(300);
    EXPECT_EQ(edit.Text(), "FF");
    edit.SetValue(0xAB);
    EXPECT_EQ(edit.Text(), "AB");
    edit.SetNumBase(TEditBase::ebOct);
    EXPECT_EQ(edit.Text(), "253");

    // New bounds clamp the value at once; negative bounds become 0.
    edit.SetMinValue(200);
    EXPECT_EQ(edit.Value(), 200);
    edit.SetMaxValue(-7);
    EXPECT_EQ(edit.MaxValue(), 0);
    edit.SetMinValue(-1);
    EXPECT_EQ(edit.MinValue(), 0);
    EXPECT_EQ(edit.Value(), 0);

    edit.SetValidate(false);
    edit.SetNumBase(TEditBase::ebBin);
    edit.SetValue(0x7FFFFFFF);
    EXPECT_EQ(edit.Text(), std::string(31, '1'));
    EXPECT_EQ(edit.Value(), 0x7FFFFFFF);
}

TEST(HexEdit, TurningValidationOnClampsTheValue) {
    THexEdit edit;
    edit.SetNumBase(TEditBase::ebDec);
    edit.SetMinValue(10);
    edit.SetMaxValue(20);
    edit.SetValue(300);
    EXPECT_EQ(edit.Text(), "300");
    edit.SetValidate(true);
    EXPECT_EQ(edit.Text(), "20");
}

TEST(HexEdit, FocusLeaveNormalisesAndFocusEnterSelects) {
    THexEdit edit;
    int changes = 0;
    edit.OnChange = [&] { ++changes; };
    edit.SetText("00A");
    edit.SetSelection(3, 0);
    edit.FocusExit();
    EXPECT_EQ(edit.Text(), "A");
    EXPECT_EQ(edit.SelStart(), 1);
    EXPECT_GT(changes, 0);

    edit.SetText("1F");
    edit.FocusEnter();
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 2);
    edit.AutoSelect = false;
    edit.SetSelection(1, 0);
    edit.FocusEnter();
    EXPECT_EQ(edit.SelLength(), 0);
}

} // namespace
} // namespace zel
