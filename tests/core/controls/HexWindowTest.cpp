// The hex viewer's model: key sequences, hit-testing, scrolling, drawing and hints, all without
// a window.
#include "controls/HexWindow.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zel {
namespace {

// Widths chosen unequal, so a formula that takes the wrong one lands in the wrong cell.
THexMetrics TestMetrics() {
    THexMetrics m;
    m.AddressWidth = 60;
    m.AddressHitWidth = 63;
    m.ByteWidth = 21;
    m.DigitsWidth = 14;
    m.CharWidth = 7;
    m.LineHeight = 12;
    return m;
}

// Client height 100: (100 - 4) / 12 - 1 = 7 visible rows, 8 lines shown.
constexpr int TestHeight = 100;

// A table case's name as a test name: its words joined by '_'.
template <class Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Every byte its address's low byte, every status {ps_verified}.
void FillVerified(THexList& buffer, std::uint32_t size) {
    buffer.SetSize(size);
    for (std::uint32_t a = 0; a < size; ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a & 0xFF));
        buffer.SetStatus(a, ps_verified);
    }
}

struct Viewer {
    explicit Viewer(std::uint32_t size) {
        FillVerified(buffer, size);
        hex.SetMetrics(TestMetrics());
        hex.SetClientHeight(TestHeight);
        hex.SetData(&buffer);
        hex.OnRepaint = [this] { ++repaints; };
    }
    // Centre of a byte's hex cell or character cell, on the lines shown now.
    int Row(std::uint32_t address) const { return static_cast<int>(address / 16) - hex.TopLine(); }
    void ClickHex(std::uint32_t address) {
        const THexMetrics m = TestMetrics();
        hex.MouseDown(4 + m.AddressHitWidth + static_cast<int>(address % 16) * m.ByteWidth + 5,
                      4 + Row(address) * m.LineHeight + 5);
    }
    void ClickAscii(std::uint32_t address) {
        const THexMetrics m = TestMetrics();
        hex.MouseDown(4 + m.AddressHitWidth + 16 * m.ByteWidth +
                          static_cast<int>(address % 16) * m.CharWidth + 3,
                      4 + Row(address) * m.LineHeight + 5);
    }

    THexList buffer;
    THexWindow hex;
    int repaints = 0;
};

struct Step {
    enum Kind { Key, Char, Click, ClickAscii, CtrlOn, CtrlOff, FocusOut } kind;
    TControlKey key = TControlKey::Other;
    char ch = 0;
    std::uint32_t address = 0;
};
Step K(TControlKey k) {
    return {Step::Key, k};
}
Step C(char c) {
    return {Step::Char, TControlKey::Other, c};
}
Step Click(std::uint32_t a) {
    return {Step::Click, TControlKey::Other, 0, a};
}
Step ClickA(std::uint32_t a) {
    return {Step::ClickAscii, TControlKey::Other, 0, a};
}
const Step CtrlOn{Step::CtrlOn};
const Step CtrlOff{Step::CtrlOff};
const Step FocusOut{Step::FocusOut};

struct Stored {
    std::uint32_t address;
    std::uint8_t value; // stored with status {ps_normal}
};

struct KeyCase {
    const char* name;
    std::uint32_t start; // cursor before the steps, no entry open
    std::vector<Step> steps;
    std::uint32_t cursor;
    int topLine;
    bool editing;
    std::string editText;
    bool ascii;
    std::vector<Stored> stored; // every byte that changed
};

using TK = TControlKey;

const std::vector<KeyCase> KeyCases = {
    {"two hex digits store the byte and advance",
     0x10,
     {C('1'), C('f')},
     0x11,
     0,
     false,
     "",
     false,
     {{0x10, 0x1F}}},
    {"a character in the character column stores its code",
     0x20,
     {K(TK::SwitchColumn), C('A')},
     0x21,
     0,
     false,
     "",
     true,
     {{0x20, 0x41}}},
    {"a click in the character column, then a character",
     0,
     {ClickA(0x22), C('%')},
     0x23,
     0,
     false,
     "",
     true,
     {{0x22, 0x25}}},
    {"click, Backspace and 7 change only the low digit",
     0,
     {Click(0x3C), K(TK::Backspace), C('7')},
     0x3D,
     0,
     false,
     "",
     false,
     {{0x3C, 0x37}}},
    {"Escape after one digit leaves the byte",
     0x05,
     {C('5'), K(TK::Escape)},
     0x05,
     0,
     false,
     "",
     false,
     {}},
    {"Ctrl+End goes to the last byte and makes its line the first",
     0x05,
     {CtrlOn, K(TK::End), CtrlOff},
     0x1FF,
     31,
     false,
     "",
     false,
     {}},
    {"moving off a clicked byte re-stores it with status normal",
     0,
     {Click(0x12), K(TK::Right)},
     0x13,
     0,
     false,
     "",
     false,
     {{0x12, 0x12}}},
    {"moving in the character column commits nothing",
     0,
     {ClickA(0x12), K(TK::Right)},
     0x13,
     0,
     true,
     "",
     true,
     {}},
    {"typing over an opened cell replaces both digits",
     0,
     {Click(0x40), C('a'), C('B')},
     0x41,
     0,
     false,
     "",
     false,
     {{0x40, 0xAB}}},
    {"one digit then a move leaves the byte and opens the next",
     0,
     {Click(0x30), C('4'), K(TK::Right)},
     0x31,
     0,
     true,
     "31",
     false,
     {}},
    {"non-hex characters are ignored in the hex column",
     0x03,
     {C('g'), C('Z'), C(' ')},
     0x03,
     0,
     false,
     "",
     false,
     {}},
    {"Enter commits the opened cell's two digits",
     0,
     {Click(0x21), K(TK::Enter)},
     0x21,
     0,
     false,
     "",
     false,
     {{0x21, 0x21}}},
    {"Enter with one digit does nothing",
     0,
     {Click(0x21), C('9'), K(TK::Enter)},
     0x21,
     0,
     true,
     "9",
     false,
     {}},
    {"the column key switches columns and drops the digit typed",
     0,
     {Click(0x30), C('4'), K(TK::SwitchColumn)},
     0x30,
     0,
     true,
     "",
     true,
     {}},
    {"a character at the last byte stays there",
     0x1FF,
     {K(TK::SwitchColumn), C('z')},
     0x1FF,
     31,
     false,
     "",
     true,
     {{0x1FF, 'z'}}},
    {"Left at 0 stays at 0", 0, {K(TK::Left)}, 0, 0, false, "", false, {}},
    {"Right at the last byte stays and scrolls to it",
     0x1FF,
     {K(TK::Right)},
     0x1FF,
     31,
     false,
     "",
     false,
     {}},
    {"End and Home go to the ends of the line", 0x25, {K(TK::End)}, 0x2F, 0, false, "", false, {}},
    {"Home", 0x25, {K(TK::Home)}, 0x20, 0, false, "", false, {}},
    {"Ctrl+Home goes to 0", 0x05, {CtrlOn, K(TK::End), K(TK::Home)}, 0, 0, false, "", false, {}},
    {"Page Down moves by the visible rows", 0x05, {K(TK::PageDown)}, 0x75, 7, false, "", false, {}},
    {"Page Up stops at 0", 0x25, {K(TK::PageUp)}, 0, 0, false, "", false, {}},
    {"Ctrl+Page Down goes to the last visible row",
     0x05,
     {CtrlOn, K(TK::PageDown)},
     0x70,
     0,
     false,
     "",
     false,
     {}},
    {"Ctrl+Page Up goes to the first line shown",
     0x05,
     {CtrlOn, K(TK::End), K(TK::PageUp)},
     0x1F0,
     31,
     false,
     "",
     false,
     {}},
    {"Down onto the last row's first byte keeps the first line",
     0x60,
     {K(TK::Down)},
     0x70,
     0,
     false,
     "",
     false,
     {}},
    {"Down past the last row's first byte brings that line to the top",
     0x65,
     {K(TK::Down)},
     0x75,
     7,
     false,
     "",
     false,
     {}},
    {"Up from the first line goes to 0", 0x05, {K(TK::Up)}, 0, 0, false, "", false, {}},
    {"Ctrl+Down scrolls a line and pulls the cursor along",
     0x05,
     {CtrlOn, K(TK::Down)},
     0x10,
     1,
     false,
     "",
     false,
     {}},
    {"Ctrl+Up at the top changes nothing",
     0x05,
     {CtrlOn, K(TK::Up)},
     0x05,
     0,
     false,
     "",
     false,
     {}},
    {"Ctrl is forgotten when the focus goes",
     0x20,
     {CtrlOn, FocusOut, K(TK::Up)},
     0x10,
     0,
     false,
     "",
     false,
     {}},
    {"Backspace without an entry changes nothing",
     0x07,
     {K(TK::Backspace)},
     0x07,
     0,
     false,
     "",
     false,
     {}},
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class HexWindowKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(HexWindowKeys, KeySequence) {
    const KeyCase& c = GetParam();
    Viewer v(512);
    v.hex.SetCursor(c.start);
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Key:
            v.hex.KeyDown(s.key);
            break;
        case Step::Char:
            v.hex.KeyPress(static_cast<std::uint8_t>(s.ch));
            break;
        case Step::Click:
            v.ClickHex(s.address);
            break;
        case Step::ClickAscii:
            v.ClickAscii(s.address);
            break;
        case Step::CtrlOn:
            v.hex.KeyDown(TControlKey::Control);
            break;
        case Step::CtrlOff:
            v.hex.KeyUp(TControlKey::Control);
            break;
        case Step::FocusOut:
            v.hex.FocusExit();
            break;
        }
    }
    EXPECT_EQ(v.hex.CursorAddress(), c.cursor);
    EXPECT_EQ(v.hex.TopLine(), c.topLine);
    EXPECT_EQ(v.hex.Editing(), c.editing);
    EXPECT_EQ(v.hex.EditText(), c.editText);
    EXPECT_EQ(v.hex.AsciiMode(), c.ascii);

    THexList expected;
    FillVerified(expected, 512);
    for (const Stored& s : c.stored) {
        expected.SetValue(s.address, s.value);
        expected.SetStatus(s.address, ps_normal);
    }
    for (std::uint32_t a = 0; a < 512; ++a) {
        ASSERT_EQ(v.buffer.GetValue(a), expected.GetValue(a)) << "value at " << a;
        ASSERT_EQ(v.buffer.GetStatus(a), expected.GetStatus(a)) << "status at " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HexWindowKeys, testing::ValuesIn(KeyCases), CaseName<KeyCase>);

// Tab and Ctrl+Tab take the focus out of the viewer (to the next control, or to the page
// control); either drops the entry in progress. The columns switch on a key of their own.
TEST(HexWindow, TabLeavesTheViewerAndTheColumnsSwitchOnTheirOwnKey) {
    Viewer v(64);
    v.ClickHex(0x08);
    v.hex.KeyPress('3');
    v.hex.KeyDown(TControlKey::Control);
    EXPECT_EQ(v.hex.KeyDown(TControlKey::Tab), THexKeyResult::FocusParent);
    EXPECT_FALSE(v.hex.Editing());
    EXPECT_EQ(v.hex.EditText(), "");
    EXPECT_FALSE(v.hex.AsciiMode());
    EXPECT_EQ(v.buffer.GetValue(0x08), 0x08);
    v.hex.KeyUp(TControlKey::Control);

    v.hex.KeyPress('4');
    EXPECT_EQ(v.hex.KeyDown(TControlKey::Tab), THexKeyResult::FocusNext);
    EXPECT_FALSE(v.hex.Editing());
    EXPECT_FALSE(v.hex.AsciiMode());
    EXPECT_EQ(v.buffer.GetValue(0x08), 0x08);

    v.hex.KeyPress('5');
    EXPECT_EQ(v.hex.KeyDown(TControlKey::SwitchColumn), THexKeyResult::None);
    EXPECT_TRUE(v.hex.AsciiMode());
    EXPECT_EQ(v.hex.EditText(), "");
    EXPECT_EQ(v.buffer.GetValue(0x08), 0x08);
    v.hex.KeyDown(TControlKey::SwitchColumn);
    EXPECT_FALSE(v.hex.AsciiMode());

    // Without a buffer the focus still gets out.
    THexWindow empty;
    EXPECT_EQ(empty.KeyDown(TControlKey::Tab), THexKeyResult::FocusNext);
    EXPECT_EQ(empty.KeyDown(TControlKey::SwitchColumn), THexKeyResult::None);
    EXPECT_FALSE(empty.AsciiMode());
}

TEST(HexWindow, WithoutBufferKeysAndClicksDoNothingAndPlaceholdersShow) {
    THexWindow hex;
    hex.SetMetrics(TestMetrics());
    hex.SetClientHeight(TestHeight);
    hex.KeyDown(TControlKey::Down);
    hex.KeyPress('5');
    hex.MouseDown(100, 30);
    EXPECT_EQ(hex.CursorAddress(), 0u);
    EXPECT_FALSE(hex.Editing());
    EXPECT_EQ(hex.EditText(), "");
    EXPECT_FALSE(hex.MouseMove(100, 30, false));
    EXPECT_EQ(hex.Hint, "Test");

    const THexPicture picture = hex.Draw();
    ASSERT_EQ(picture.Texts.size(), 8u);
    const std::string tail = " XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX 0123456789ABCDEF";
    EXPECT_EQ(picture.Texts[0].Text, "XXXXXX00" + tail);
    EXPECT_EQ(picture.Texts[7].Text, "XXXXXX07" + tail);
    EXPECT_EQ(picture.Texts[7].Y, 4 + 7 * 12);
    EXPECT_FALSE(picture.Frame);
}

TEST(HexWindow, EmptyBufferTakesKeysWithoutTouchingIt) {
    Viewer v(0);
    v.hex.MouseDown(80, 10);
    v.hex.KeyPress('1');
    v.hex.KeyPress('2');
    v.hex.KeyDown(TControlKey::SwitchColumn);
    v.hex.KeyPress('a');
    v.hex.KeyDown(TControlKey::Enter);
    v.hex.KeyDown(TControlKey::End);
    EXPECT_EQ(v.hex.CursorAddress(), 0u);
    EXPECT_TRUE(v.hex.Draw().Texts.empty());
}

TEST(HexWindow, CursorLeftBeyondAShrunkBufferIsNeitherDrawnNorWritten) {
    Viewer v(64);
    v.hex.SetCursor(0x30);
    v.buffer.SetSize(16); // resized behind the viewer's back
    v.hex.KeyPress('A');
    v.hex.KeyPress('B');
    const THexPicture picture = v.hex.Draw();
    EXPECT_EQ(picture.Texts.size(), 1u + 16u + 1u); // one line, no cursor
    EXPECT_EQ(v.buffer.Size(), 16u);
}

TEST(HexWindow, ScrollRangeFollowsABufferResizedBehindTheViewer) {
    Viewer v(512);
    v.hex.ScrollTo(TScrollCode::Bottom, 0, false);
    ASSERT_EQ(v.hex.ScrollBar().Position, 32);
    v.buffer.SetSize(128); // a device with less memory selected, same buffer
    EXPECT_EQ(v.hex.ScrollBar().Max, 8);
    EXPECT_EQ(v.hex.ScrollBar().Position, 8);
    v.hex.ScrollTo(TScrollCode::LineUp, 0, false);
    EXPECT_EQ(v.hex.TopLine(), 7);
    EXPECT_LT(v.hex.CursorAddress(), 128u);
}

TEST(HexWindow, ClearBufferDropsThePendingEntry) {
    Viewer v(64);
    v.ClickHex(0x05);
    v.hex.KeyPress('3');
    v.hex.ClearBuffer();
    EXPECT_FALSE(v.hex.Editing());
    EXPECT_EQ(v.hex.EditText(), "");
    for (std::uint32_t a = 0; a < 64; ++a) {
        ASSERT_EQ(v.buffer.GetValue(a), 0xFF);
        ASSERT_EQ(v.buffer.GetStatus(a), ps_normal);
    }
    v.hex.KeyPress('4'); // a fresh entry, not the dropped one completed
    EXPECT_EQ(v.hex.EditText(), "4");
    EXPECT_EQ(v.buffer.GetValue(0x05), 0xFF);
}

TEST(HexWindow, AttachingABufferResetsTheView) {
    Viewer v(512);
    v.hex.KeyDown(TControlKey::Control);
    v.hex.KeyDown(TControlKey::End);
    v.ClickHex(0x1F3);
    ASSERT_EQ(v.hex.TopLine(), 31);
    THexList other;
    other.SetSize(4096);
    v.hex.SetData(&other);
    EXPECT_EQ(v.hex.CursorAddress(), 0u);
    EXPECT_EQ(v.hex.TopLine(), 0);
    EXPECT_FALSE(v.hex.Editing());
    EXPECT_EQ(v.hex.EditText(), "");
    EXPECT_EQ(v.hex.ScrollBar().Max, 256);
    EXPECT_EQ(v.hex.ScrollBar().Position, 0);
    EXPECT_EQ(v.hex.ScrollBar().Page, 16);
}

struct ScrollCase {
    const char* name;
    std::uint32_t cursor;
    TScrollCode code;
    int position;
    bool keep;
    int barPosition;
    int topLine;
    std::uint32_t cursorAfter;
};

const std::vector<ScrollCase> ScrollCases = {
    {"line down pulls the cursor to the first line", 0x05, TScrollCode::LineDown, 0, false, 1, 1,
     0x10},
    {"page down moves by the visible rows", 0x05, TScrollCode::PageDown, 0, false, 7, 7, 0x70},
    {"bottom is size over 16, cursor clamped to the last byte", 0x05, TScrollCode::Bottom, 0, false,
     32, 32, 0x1FF},
    {"thumb beyond the end is clamped", 0x05, TScrollCode::ThumbPosition, 100, false, 32, 32,
     0x1FF},
    {"thumb before the start is clamped", 0x05, TScrollCode::ThumbPosition, -3, false, 0, 0, 0x05},
    {"dragging the thumb does nothing", 0x05, TScrollCode::ThumbTrack, 10, false, 0, 0, 0x05},
    {"keeping the first line moves only the bar", 0x05, TScrollCode::LineDown, 0, true, 1, 0, 0x05},
    {"a cursor below the view comes up to the last row", 0x1F5, TScrollCode::LineDown, 0, false, 1,
     1, 0x80},
    {"line up at the top stays", 0x05, TScrollCode::LineUp, 0, false, 0, 0, 0x05},
    {"top", 0x05, TScrollCode::Top, 0, false, 0, 0, 0x05},
};

void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class HexWindowScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(HexWindowScroll, ScrollTo) {
    const ScrollCase& c = GetParam();
    Viewer v(512);
    v.hex.SetCursor(c.cursor);
    v.hex.ScrollTo(c.code, c.position, c.keep);
    EXPECT_EQ(v.hex.ScrollBar().Position, c.barPosition);
    EXPECT_EQ(v.hex.TopLine(), c.topLine);
    EXPECT_EQ(v.hex.CursorAddress(), c.cursorAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, HexWindowScroll, testing::ValuesIn(ScrollCases),
                         CaseName<ScrollCase>);

TEST(HexWindow, ScrollingWithTheBarThenAKeyBringsTheCursorBack) {
    Viewer v(512);
    v.hex.SetCursor(0x23);
    v.hex.ScrollTo(TScrollCode::ThumbPosition, 20, false); // cursor pulled to 0x140
    ASSERT_EQ(v.hex.CursorAddress(), 0x140u);
    v.hex.KeyDown(TControlKey::Left);
    EXPECT_EQ(v.hex.CursorAddress(), 0x13Fu);
    EXPECT_EQ(v.hex.TopLine(), 0x13);
    EXPECT_EQ(v.hex.ScrollBar().Position, 0x13);
}

struct HitCase {
    int x;
    int y;
    int topLine;
    THexColumn column;
    std::optional<std::int64_t> address;
};

TEST(HexWindow, HitTestingFollowsTheLayout) {
    // Hex column from x = 4 + 63, cells 21 wide; character column from 4 + 63 + 16 * 21 = 403,
    // cells 7 wide; rows 12 high from y = 4.
    const std::vector<HitCase> cases = {
        {67, 5, 0, THexColumn::Hex, 0},      // first pixel of the first cell
        {66, 20, 0, THexColumn::None, {}},   // still in the address column
        {70, 4, 0, THexColumn::None, {}},    // top margin
        {87, 15, 0, THexColumn::Hex, 0},     // last pixel of byte 0, last pixel of row 0
        {88, 15, 0, THexColumn::Hex, 1},     // next cell
        {88, 16, 0, THexColumn::Hex, 17},    // next row
        {402, 29, 0, THexColumn::Hex, 47},   // byte 15 of row 2
        {403, 29, 0, THexColumn::Ascii, 32}, // character 0 of row 2
        {514, 5, 0, THexColumn::Ascii, 15},  // character 15
        {515, 5, 0, THexColumn::Ascii, {}},  // right of the characters
        {67, 5, 2, THexColumn::Hex, 32},     // lines scrolled
        {410, 2, 0, THexColumn::Ascii, 1},   // the character column has no top margin test
    };
    Viewer v(512);
    for (const HitCase& c : cases) {
        v.hex.ScrollTo(TScrollCode::ThumbPosition, c.topLine, false);
        const THexHit hit = v.hex.HitTest(c.x, c.y);
        EXPECT_EQ(hit.Column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(hit.Address, c.address) << c.x << "," << c.y;
    }
}

TEST(HexWindow, ClicksOutsideTheBytesOpenTheCursorCell) {
    Viewer v(64);
    v.hex.SetCursor(0x21);
    v.hex.MouseDown(515, 30); // right of the characters: character column, cursor stays
    EXPECT_TRUE(v.hex.AsciiMode());
    EXPECT_TRUE(v.hex.Editing());
    EXPECT_EQ(v.hex.CursorAddress(), 0x21u);
    v.hex.MouseDown(20, 30); // address column: column and cursor stay
    EXPECT_TRUE(v.hex.AsciiMode());
    EXPECT_EQ(v.hex.CursorAddress(), 0x21u);
    v.hex.MouseDown(70, 4 + 7 * 12 + 100); // below the lines shown: clamped into the buffer
    EXPECT_FALSE(v.hex.AsciiMode());
    EXPECT_EQ(v.hex.CursorAddress(), 0x3Fu);
    EXPECT_EQ(v.hex.EditText(), "3F");
}

TEST(HexWindow, HintFollowsTheByteUnderThePointer) {
    Viewer v(512);
    // byte 0x41 ('A') is in row 4, column 1.
    const int hexX = 67 + 21 + 3;
    const int asciiX = 403 + 7 + 3;
    const int y = 4 + 4 * 12 + 3;
    EXPECT_TRUE(v.hex.MouseMove(hexX, y, false));
    EXPECT_EQ(v.hex.Hint, "Address : 0x00000041\rHex Data: 0x41\rDec Data: 65\r"
                          "Bin Data: 0100 0001\rAs Ascii: A");
    EXPECT_FALSE(v.hex.MouseMove(hexX + 2, y, false)); // same byte
    EXPECT_FALSE(v.hex.MouseMove(asciiX, y, false));   // same byte, other column
    EXPECT_EQ(v.hex.Hint, "Address : 0x00000041\r\nHex Data: 0x41\rDec Data: 65\r"
                          "Bin Data: 0100 0001\rAs Ascii: A");
    EXPECT_TRUE(v.hex.MouseMove(asciiX + 7, y, false)); // byte 0x42
    const std::string before = v.hex.Hint;
    EXPECT_FALSE(v.hex.MouseMove(hexX, y + 12, true)); // busy cursor shown
    EXPECT_FALSE(v.hex.MouseMove(20, y, false));       // address column
    EXPECT_EQ(v.hex.Hint, before);

    Viewer small(20); // two lines; the third is outside the buffer
    EXPECT_FALSE(small.hex.MouseMove(hexX, 4 + 2 * 12 + 3, false));
    EXPECT_EQ(small.hex.Hint, "Test");
    EXPECT_TRUE(small.hex.MouseMove(67 + 3 * 21, 4 + 12 + 3, false)); // 0x13
    EXPECT_EQ(small.hex.Hint, "Address : 0x00000013\rHex Data: 0x13\rDec Data: 19\r"
                              "Bin Data: 0001 0011\rAs Ascii: \x13");
}

TEST(HexWindow, HintLinesSplitAtTheBreaksAndKeepTheByteForItsSign) {
    struct Case {
        std::string hint;
        std::vector<std::string> lines;
        std::optional<std::uint8_t> sign;
    };
    const Case cases[] = {
        {"Address : 0x00000041\rHex Data: 0x41\rDec Data: 65\rBin Data: 0100 0001\rAs Ascii: A",
         {"Address : 0x00000041", "Hex Data: 0x41", "Dec Data: 65", "Bin Data: 0100 0001",
          "As Ascii: "},
         'A'},
        // Over the character column the first break is CR LF; a byte that is itself a line
        // break or NUL is the sign, not a break.
        {"Address : 0x0000000D\r\nHex Data: 0x0D\rAs Ascii: \r",
         {"Address : 0x0000000D", "Hex Data: 0x0D", "As Ascii: "},
         0x0D},
        {std::string("As Ascii: \0", 11), {"As Ascii: "}, 0x00},
        {"Test", {"Test"}, std::nullopt},
        {"\rsecond", {"", "second"}, std::nullopt},
    };
    for (const Case& c : cases) {
        THexWindow hex;
        hex.Hint = c.hint;
        const THexHintLines hint = hex.HintLines();
        EXPECT_EQ(hint.Lines, c.lines) << c.hint;
        EXPECT_EQ(hint.Sign, c.sign) << c.hint;
    }
    // The hint of a real byte under the pointer, as the viewer shows it.
    Viewer v(512);
    ASSERT_TRUE(v.hex.MouseMove(403 + 7 + 3, 4 + 4 * 12 + 3, false)); // 0x41, character column
    EXPECT_EQ(v.hex.HintLines().Lines.front(), "Address : 0x00000041");
    EXPECT_EQ(v.hex.HintLines().Sign, 0x41);
}

TEST(HexWindow, WheelScrollsThreeLinesANotchAndKeepsTheRest) {
    struct Turn {
        int delta;
        int topLine; // after the turn, from line 10
    };
    struct Case {
        const char* name;
        std::vector<Turn> turns;
    };
    const Case cases[] = {
        {"a notch down", {{-120, 13}}},
        {"a notch up", {{120, 7}}},
        {"half notches add up", {{-60, 11}, {-60, 13}}},
        {"fine steps below a line wait", {{-20, 10}, {-20, 11}, {-39, 11}, {-1, 12}}},
        {"back and forth cancel", {{-30, 10}, {30, 10}, {-30, 10}}},
        {"up at the top stays", {{1200, 0}, {-40, 1}}},
    };
    for (const Case& c : cases) {
        Viewer v(512);
        v.hex.ScrollTo(TScrollCode::ThumbPosition, 10, false);
        ASSERT_EQ(v.hex.TopLine(), 10);
        for (const Turn& t : c.turns) {
            v.hex.Wheel(t.delta);
            EXPECT_EQ(v.hex.TopLine(), t.topLine) << c.name << ", turn " << t.delta;
        }
    }
}

const THexText* FindText(const THexPicture& picture, int x, int y) {
    for (const THexText& t : picture.Texts)
        if (t.X == x && t.Y == y)
            return &t;
    return nullptr;
}

TEST(HexWindow, DrawingColoursBytesByStatus) {
    Viewer v(20);
    v.buffer.SetStatus(0, ps_failed);
    v.buffer.SetStatus(1, ps_verified);
    v.buffer.SetStatus(2, TProgStatus(ps_failed) | ps_verified);
    v.buffer.SetStatus(3, ps_normal);
    v.buffer.SetStatus(4, ps_read);
    v.buffer.SetStatus(5, ps_programmed);
    v.hex.ScrollTo(TScrollCode::Top, 0, false);
    v.hex.SetCursor(19); // cursor drawn on its own, so the table below reads the plain cells
    const THexPicture picture = v.hex.Draw();
    EXPECT_EQ(picture.Width, 4 + 60 + 16 * 21 + 16 * 7 + 4);
    EXPECT_EQ(picture.Height, TestHeight);

    const THexColour expected[] = {THexColour::Error, THexColour::Pass, THexColour::Error,
                                   THexColour::Data,  THexColour::Data, THexColour::Data};
    for (int i = 0; i < 6; ++i) {
        const THexText* t = FindText(picture, 4 + 60 + i * 21, 4);
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->Colour, expected[i]) << i;
        EXPECT_EQ(t->Text, std::string("0") + "0123456789ABCDEF"[i]);
    }
    const THexText* label = FindText(picture, 4, 4 + 12);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Text, "00000010");
    EXPECT_EQ(label->Colour, THexColour::Label);

    // Second line: 4 bytes, and a character column of exactly those 4 raw values.
    const THexText* chars = FindText(picture, 4 + 60 + 16 * 21, 4 + 12);
    ASSERT_TRUE(chars);
    EXPECT_EQ(chars->Text, std::string("\x10\x11\x12\x13", 4));
    EXPECT_TRUE(chars->Cells);
    EXPECT_EQ(chars->Colour, THexColour::Ascii);
    EXPECT_FALSE(FindText(picture, 4 + 60 + 4 * 21, 4 + 12));
    EXPECT_FALSE(FindText(picture, 4, 4 + 2 * 12));

    // An edit gives the failed byte status normal, so its colour goes.
    v.ClickHex(0);
    v.hex.KeyPress('0');
    v.hex.KeyPress('0');
    v.hex.SetCursor(19);
    EXPECT_EQ(FindText(v.hex.Draw(), 4 + 60, 4)->Colour, THexColour::Data);
}

TEST(HexWindow, DrawingCostsOnlyTheLinesShown) {
    Viewer v(256 * 1024);
    v.hex.ScrollTo(TScrollCode::ThumbPosition, 1000, false);
    const THexPicture picture = v.hex.Draw();
    int labels = 0;
    for (const THexText& t : picture.Texts)
        labels += t.Colour == THexColour::Label;
    EXPECT_EQ(labels, 8);
    EXPECT_EQ(picture.Texts.front().Text, "00003E80");
    EXPECT_EQ(picture.Texts.size(), 8u * 18u + 1u); // 8 lines and the cursor
}

TEST(HexWindow, CursorIsDrawnForEachMode) {
    Viewer v(64);
    v.hex.SetCursor(0x13);
    THexPicture picture = v.hex.Draw();
    THexText cursor = picture.Texts.back();
    EXPECT_EQ(cursor.X, 4 + 60 + 3 * 21);
    EXPECT_EQ(cursor.Y, 4 + 12);
    EXPECT_EQ(cursor.Text, "13");
    EXPECT_EQ(cursor.Colour, THexColour::CursorText);
    EXPECT_EQ(cursor.Back, THexColour::CursorBack);
    EXPECT_FALSE(picture.Frame);

    v.hex.KeyPress('c'); // entry open with one digit
    picture = v.hex.Draw();
    cursor = picture.Texts.back();
    EXPECT_EQ(cursor.Text, "C");
    EXPECT_EQ(cursor.Colour, THexColour::HighlightText);
    EXPECT_EQ(cursor.Back, THexColour::Highlight);
    ASSERT_TRUE(picture.Frame);
    EXPECT_EQ(picture.Frame->X, 4 + 60 + 3 * 21);
    EXPECT_EQ(picture.Frame->Y, 4 + 12);
    EXPECT_EQ(picture.Frame->Width, 14 + 1);
    EXPECT_EQ(picture.Frame->Height, 12 + 1);

    v.hex.KeyDown(TControlKey::SwitchColumn);
    picture = v.hex.Draw();
    cursor = picture.Texts.back();
    EXPECT_EQ(cursor.X, 4 + 60 + 16 * 21 + 3 * 7);
    EXPECT_EQ(cursor.Text, "\x13");
    EXPECT_EQ(cursor.Back, THexColour::CursorBack);
    EXPECT_FALSE(picture.Frame);
}

TEST(HexWindow, ClickedCellShowsTheByteDigitsUntilTyping) {
    Viewer v(64);
    v.repaints = 0;
    v.ClickHex(0x2A);
    EXPECT_GT(v.repaints, 0);
    EXPECT_TRUE(v.hex.Editing());
    EXPECT_EQ(v.hex.EditText(), "2A");
    EXPECT_EQ(v.hex.Draw().Texts.back().Text, "2A");
}

// The character column in printable ASCII: a dot for every byte outside 32..126, in the column,
// the cursor and the hint; typing takes printable ASCII only. Code page 437 shows every byte.
TEST(HexWindow, AsciiCharacterSetShowsDotsAndTakesPrintableOnly) {
    Viewer v(64); // bytes 0x00..0x3F
    v.buffer.SetValue(0x20, 0x7E);
    v.buffer.SetValue(0x21, 0x7F);
    v.buffer.SetValue(0x22, 0xB0);
    const int asciiX = 4 + 60 + 16 * 21;
    auto column = [&](int line) { return FindText(v.hex.Draw(), asciiX, 4 + line * 12)->Text; };
    EXPECT_EQ(column(2).substr(0, 4), "\x7E\x7F\xB0\x23");

    v.repaints = 0;
    v.hex.SetCharSet(THexCharSet::Ascii);
    EXPECT_EQ(v.repaints, 1);
    EXPECT_EQ(column(0), std::string(16, '.'));
    EXPECT_EQ(column(2).substr(0, 4), "~..#");
    EXPECT_EQ(column(3), "0123456789:;<=>?");

    v.ClickAscii(0x01);
    EXPECT_EQ(v.hex.Draw().Texts.back().Text, ".");
    v.hex.MouseMove(asciiX + 3, 4 + 5, false);
    EXPECT_EQ(v.hex.HintLines().Sign, '.');

    v.hex.KeyPress(0xE9); // no ASCII sign: nothing stored, the cursor stays
    EXPECT_EQ(v.buffer.GetValue(0x01), 0x01);
    EXPECT_EQ(v.hex.CursorAddress(), 0x01u);
    EXPECT_FALSE(v.buffer.Modified);
    v.hex.KeyPress('A');
    EXPECT_EQ(v.buffer.GetValue(0x01), 'A');
    EXPECT_EQ(v.hex.CursorAddress(), 0x02u);

    v.hex.SetCharSet(THexCharSet::Oem);
    v.hex.KeyPress(0xE9);
    EXPECT_EQ(v.buffer.GetValue(0x02), 0xE9);
}

// An entry that changes a byte marks the buffer modified and says so once; storing the value a
// byte already has (a click and a move away) is no edit.
TEST(HexWindow, OnlyChangedBytesAreEdits) {
    Viewer v(64);
    int edits = 0;
    v.hex.OnEdit = [&] { ++edits; };
    v.ClickHex(0x05);
    v.hex.SetCursor(0x06); // the opened cell re-stores 05
    v.hex.KeyPress('0');
    v.hex.KeyPress('6'); // 06 over 06
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(v.buffer.Modified);

    v.hex.KeyPress('f');
    v.hex.KeyPress('f');
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(v.buffer.Modified);
    v.hex.ClearBuffer();
    EXPECT_FALSE(v.buffer.Modified);
}

} // namespace
} // namespace zel
