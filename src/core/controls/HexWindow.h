#pragma once
// THexWindow: the model of the hex viewer. It shows one memory image (THexList) as a hex dump of
// sixteen bytes a line with an address column and a character column, colours each byte by its
// status, and lets the user overwrite bytes in hex or as characters. It never draws: Draw()
// describes the picture of the lines shown, and the Qt view paints that description.

#include "buffers/HexList.h"
#include "controls/ControlKeys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zel {

// Text widths and line height of the viewer's font, measured by the view.
struct THexMetrics {
    int AddressWidth = 72;    // W("AAAAAAAA "): address column and its gap
    int AddressHitWidth = 72; // W("AAAAAAAAA"): what the mouse counts as the address column
    int ByteWidth = 24;       // W("AAA"): one hex byte and its gap
    int DigitsWidth = 16;     // W("AA")
    int CharWidth = 8;        // W("A")
    int LineHeight = 12;      // H: height of "A"

    // All widths from one character width, as in a fixed-pitch font.
    static THexMetrics FixedPitch(int charWidth, int lineHeight);
};

inline constexpr int HexMargin = 4; // left and top margin (two margins of 2)
inline constexpr int HexBytesPerLine = 16;
inline constexpr int HexScrollPage = 16;
// A wheel notch is 120 units of the wheel's angle and scrolls this many lines.
inline constexpr int WheelNotch = 120;
inline constexpr int WheelLinesPerNotch = 3;

// What a piece of the picture is painted in; the view maps roles to its colours.
enum class THexColour {
    Label,         // address column
    Data,          // hex bytes without verify result, placeholder lines
    Ascii,         // character column
    Error,         // bytes whose status contains ps_failed
    Pass,          // bytes whose status contains ps_verified
    CursorText,    // white
    CursorBack,    // black
    HighlightText, // the system's highlight text colour
    Highlight,     // the system's highlight colour
    Frame,         // black frame round the cell being edited
};

struct THexText {
    int X = 0;
    int Y = 0;        // top of the text cell
    int Width = 0;    // of the cell behind the text, from the metrics
    std::string Text; // in the character column, the byte values themselves
    THexColour Colour = THexColour::Data;
    std::optional<THexColour> Back; // cell filled behind the text
    bool Cells = false;             // character i drawn at X + i * CharWidth (the character column)

    friend bool operator==(const THexText&, const THexText&) = default;
};

struct THexRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const THexRect&, const THexRect&) = default;
};

// One repaint: the texts of the lines shown and the cursor, in drawing order.
struct THexPicture {
    int Width = 0; // address column, 16 bytes and 16 characters plus the margins
    int Height = 0;
    std::vector<THexText> Texts;
    std::optional<THexRect> Frame; // black frame round the cell being edited

    // Equal pictures look the same: the view repaints only when the picture changed.
    friend bool operator==(const THexPicture&, const THexPicture&) = default;
};

enum class TScrollCode {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition,
    ThumbTrack,
    Top,
    Bottom
};

struct THexScrollBar {
    int Min = 0;
    int Max = 0; // Size / 16
    int Page = HexScrollPage;
    int Position = 0;
};

enum class THexColumn { None, Hex, Ascii };

// What the character column shows: every byte as its sign of the PC's character set (code
// page 437, control codes included), or printable ASCII with a dot for every other byte.
enum class THexCharSet { Oem, Ascii };

// Where a pointer position falls: the column, and the byte address under it when it is over a
// byte cell (the address may lie outside the buffer).
struct THexHit {
    THexColumn Column = THexColumn::None;
    std::optional<std::int64_t> Address;
};

// The hint as lines to show: Hint split at its line breaks (CR, CR LF over the character
// column). A byte's hint ends with "As Ascii: " and the byte itself, which the view shows as
// its sign in the viewer's character set; Sign holds it, and the last line stops before it.
struct THexHintLines {
    std::vector<std::string> Lines;
    std::optional<std::uint8_t> Sign;
};

// What the view must do after a key besides repainting.
enum class THexKeyResult {
    None,
    FocusParent, // Ctrl+Tab: focus the parent and hand it the same key
    FocusNext,   // Tab (or Shift+Tab): the focus moves on to the next (previous) control
};

class THexWindow {
public:
    THexWindow() = default;
    THexWindow(const THexWindow&) = delete;
    THexWindow& operator=(const THexWindow&) = delete;

    // The buffer shown, not owned; attaching (or detaching with nullptr) resets the view.
    THexList* Data() const { return data_; }
    void SetData(THexList* data);

    bool ReadOnly = false; // kept for the owner; entries do not consult it
    std::string Hint = "Test";

    // The character column's set; setting it repaints. With Ascii, typing takes printable
    // ASCII (32..126) only.
    THexCharSet CharSet() const { return charSet_; }
    void SetCharSet(THexCharSet charSet);
    // The code the character column shows for a byte: the byte itself, or '.' for a byte
    // outside printable ASCII when the set is Ascii.
    std::uint8_t ShownCode(std::uint8_t value) const;

    void SetMetrics(const THexMetrics& metrics);
    const THexMetrics& Metrics() const { return metrics_; }
    void SetClientHeight(int height);
    int ClientHeight() const { return clientHeight_; }
    // (client height - 4) / H - 1; VisibleRows + 1 lines are shown.
    int VisibleRows() const;

    std::uint32_t CursorAddress() const { return cursorAddress_; }
    int TopLine() const { return topLine_; }
    bool AsciiMode() const { return asciiMode_; }
    bool Editing() const { return editing_; }
    // Hex digits of an entry in progress: empty (no digit), one digit or two digits.
    const std::string& EditText() const { return editText_; }
    bool CtrlDown() const { return ctrlDown_; }
    // Range 0 ... Size / 16 of the buffer as it is now (it may be resized behind the viewer).
    THexScrollBar ScrollBar() const;

    // Cursor and first line to the top, no entry open, scroll bar back to 0.
    void ResetView();
    // Clears the attached buffer (0xFF, {ps_normal}) and drops a pending entry.
    void ClearBuffer();
    // Moves the cursor (clamped to the buffer) to another address, committing a pending
    // two-digit hex entry first; the address it already has changes nothing.
    void SetCursor(std::int64_t address);
    // Scroll-bar movement; position is used by ThumbPosition. Unless keepFirstLine, the first
    // line follows the scroll bar and the cursor is pulled into view.
    void ScrollTo(TScrollCode code, int position, bool keepFirstLine);
    // The wheel turned by angleDelta (positive: away from the user, up): a line for every
    // WheelNotch / WheelLinesPerNotch units, the rest kept for the next turn.
    void Wheel(int angleDelta);
    // Brings the open cell up to date and asks the view to repaint.
    void Repaint();

    void FocusEnter();
    void FocusExit();

    THexKeyResult KeyDown(TControlKey key);
    void KeyUp(TControlKey key);
    // A typed character (code 32 and above).
    void KeyPress(std::uint8_t code);
    // Left button down at a point of the control.
    void MouseDown(int x, int y);
    // Pointer moved; busyCursor while the application shows its busy cursor. True when the
    // address under the pointer changed, so the hint shown must follow the pointer.
    bool MouseMove(int x, int y, bool busyCursor);

    THexHit HitTest(int x, int y) const;
    // The picture of the lines shown; costs only as many lines as are visible.
    THexPicture Draw() const;
    // Address column, 16 bytes and 16 characters plus the margins.
    int PictureWidth() const;
    // Hint text for the byte at address (inside the buffer), over the hex or character column.
    std::string HintText(std::uint32_t address, bool asciiColumn) const;
    THexHintLines HintLines() const;

    // Told whenever the control should be repainted.
    std::function<void()> OnRepaint;
    // Told after an entry changed a byte's value (the buffer is then Modified).
    std::function<void()> OnEdit;

private:
    std::uint32_t Size() const { return data_ ? data_->Size() : 0; }
    bool CursorInBuffer() const { return data_ && cursorAddress_ < data_->Size(); }
    void StoreByte(std::uint8_t value);
    void AfterKey();

    THexList* data_ = nullptr;
    THexMetrics metrics_;
    int clientHeight_ = 100;
    std::uint32_t cursorAddress_ = 0;
    int topLine_ = 0;
    bool asciiMode_ = false;
    bool editing_ = false;
    std::string editText_;
    bool ctrlDown_ = false;
    THexScrollBar scrollBar_;
    std::optional<std::int64_t> hintAddress_;
    int wheelRemainder_ = 0;
    THexCharSet charSet_ = THexCharSet::Oem;
};

} // namespace zel
