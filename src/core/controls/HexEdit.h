#pragma once
// THexEdit: the model of a single-line edit box for a non-negative integer in a chosen number
// base. The edit control asks it before letting a keystroke, a cut or a paste through, so the
// text always stays a number in that base (within the bounds when Validate is set).

#include "controls/ControlKeys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zel {

enum class TEditBase { ebHex, ebDec, ebOct, ebBin };

// Radix of a base: 16, 10, 8 or 2.
int EditBaseRadix(TEditBase base);

class THexEdit {
public:
    THexEdit(); // Value 0

    TEditBase NumBase() const { return numBase_; }
    void SetNumBase(TEditBase base); // keeps the value, rewrites it in the new radix
    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t value); // negative becomes 0; then the value is rewritten
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t value);
    bool Validate() const { return validate_; }
    void SetValidate(bool validate);

    // The text read as a number in the radix (32-bit arithmetic); an empty text gives 0.
    std::int32_t Value() const;
    // A box for unsigned 32-bit numbers (serial numbers) takes texts up to FFFFFFFF instead
    // of 7FFFFFFF; read and write it with the unsigned pair below.
    bool Unsigned32() const { return unsigned32_; }
    void SetUnsigned32(bool on);
    std::uint32_t UnsignedValue() const;
    void SetUnsignedValue(std::uint32_t value); // clamped to the bounds with Validate
    // Negative becomes 0, clamped to the bounds with Validate; written in upper case without
    // leading zeros.
    void SetValue(std::int32_t value);

    // Text and selection of the edit control. The view copies them in before asking and
    // after the edit control has applied a key; SetText does no filtering.
    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSelection(int start, int length);

    bool AutoSelect = true;

    // Every character a digit of the radix ('0'-'9', 'A'-'F'), the value within the bounds when
    // Validate is set, and within the range of Value.
    bool IsAcceptable(std::string_view text) const;

    // A character typed into the box (control characters included: Backspace is 8, Ctrl+C 3,
    // Ctrl+V 22, Ctrl+X 24). Gives the character to pass on to the edit control (letters
    // in upper case), or nothing when the keystroke is swallowed.
    std::optional<char> KeyPress(char key);
    // A key that edits without producing a character (Delete, Shift+Delete, Shift+Insert,
    // Ctrl+Insert). Returns false when the keystroke is swallowed; keys that do not edit
    // pass.
    bool KeyDown(TControlKey key, bool shift, bool ctrl);

    // The same tests for cut, paste and delete from the edit control's own menu or the mouse.
    bool CutAllowed() const; // the text with the selection removed
    bool PasteAllowed(const std::optional<std::string>& clipboard) const;

    // The text a paste would insert; nothing when the clipboard holds no text.
    std::function<std::optional<std::string>()> ClipboardText;
    // Told whenever the model changes Text or the selection itself.
    std::function<void()> OnChange;

    void FocusEnter(); // with AutoSelect, selects the whole text
    void FocusExit();  // rewrites the value, normalising the text

private:
    std::string WithSelectionReplaced(std::string_view insert) const;
    void Write(std::uint32_t value);
    void Changed();

    TEditBase numBase_ = TEditBase::ebHex;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    bool validate_ = false;
    bool unsigned32_ = false;
    std::string text_;
    int selStart_ = 0;
    int selLength_ = 0;
};

} // namespace zel
