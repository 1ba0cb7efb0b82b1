#include "controls/HexEdit.h"

#include <algorithm>
#include <limits>

namespace zel {

namespace {

constexpr char CtrlC = 3;
constexpr char Backspace = 8;
constexpr char CtrlV = 22;
constexpr char CtrlX = 24;

// 0-15 for '0'-'9' and 'A'-'F', -1 for anything else.
int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

int EditBaseRadix(TEditBase base) {
    switch (base) {
    case TEditBase::ebHex:
        return 16;
    case TEditBase::ebDec:
        return 10;
    case TEditBase::ebOct:
        return 8;
    case TEditBase::ebBin:
        return 2;
    }
    return 16;
}

THexEdit::THexEdit() {
    SetValue(0);
}

void THexEdit::SetNumBase(TEditBase base) {
    const std::uint32_t value = UnsignedValue();
    numBase_ = base;
    if (unsigned32_)
        SetUnsignedValue(value);
    else
        SetValue(static_cast<std::int32_t>(value));
}

void THexEdit::SetUnsigned32(bool on) {
    unsigned32_ = on;
}

void THexEdit::SetMinValue(std::int32_t value) {
    minValue_ = std::max<std::int32_t>(value, 0);
    SetValue(Value());
}

void THexEdit::SetMaxValue(std::int32_t value) {
    maxValue_ = std::max<std::int32_t>(value, 0);
    SetValue(Value());
}

void THexEdit::SetValidate(bool validate) {
    validate_ = validate;
    SetValue(Value());
}

std::int32_t THexEdit::Value() const {
    return static_cast<std::int32_t>(UnsignedValue());
}

std::uint32_t THexEdit::UnsignedValue() const {
    // 32-bit arithmetic like the edit always had; entry filtering keeps texts in range.
    const auto radix = static_cast<std::uint32_t>(EditBaseRadix(numBase_));
    std::uint32_t value = 0;
    for (char c : text_) {
        const int digit = DigitValue(ToUpper(c));
        value = value * radix + static_cast<std::uint32_t>(std::max(digit, 0));
    }
    return value;
}

void THexEdit::SetValue(std::int32_t value) {
    value = std::max<std::int32_t>(value, 0);
    if (validate_) {
        if (value < minValue_)
            value = minValue_;
        if (value > maxValue_)
            value = maxValue_;
    }
    Write(static_cast<std::uint32_t>(value));
}

void THexEdit::SetUnsignedValue(std::uint32_t value) {
    if (validate_)
        value = std::clamp(value, static_cast<std::uint32_t>(minValue_),
                           static_cast<std::uint32_t>(std::max(minValue_, maxValue_)));
    Write(value);
}

void THexEdit::Write(std::uint32_t value) {
    const auto radix = static_cast<std::uint32_t>(EditBaseRadix(numBase_));
    auto rest = value;
    std::string text;
    do {
        text.insert(text.begin(), "0123456789ABCDEF"[rest % radix]);
        rest /= radix;
    } while (rest != 0);
    text_ = std::move(text);
    selStart_ = std::min<int>(selStart_, static_cast<int>(text_.size()));
    selLength_ = std::min<int>(selLength_, static_cast<int>(text_.size()) - selStart_);
    Changed();
}

void THexEdit::SetText(std::string text) {
    text_ = std::move(text);
    SetSelection(selStart_, selLength_);
}

void THexEdit::SetSelection(int start, int length) {
    const int size = static_cast<int>(text_.size());
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
}

bool THexEdit::IsAcceptable(std::string_view text) const {
    const int radix = EditBaseRadix(numBase_);
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= radix)
            return false;
        value = value * radix + digit;
        // A longer text would wrap round in Value and come back as some other number.
        if (value > (unsigned32_ ? std::int64_t{std::numeric_limits<std::uint32_t>::max()}
                                 : std::int64_t{std::numeric_limits<std::int32_t>::max()}))
            return false;
    }
    return !validate_ || (value >= minValue_ && value <= maxValue_);
}

std::string THexEdit::WithSelectionReplaced(std::string_view insert) const {
    std::string result = text_.substr(0, static_cast<std::size_t>(selStart_));
    result += insert;
    result += text_.substr(static_cast<std::size_t>(selStart_ + selLength_));
    return result;
}

bool THexEdit::CutAllowed() const {
    return IsAcceptable(WithSelectionReplaced({}));
}

bool THexEdit::PasteAllowed(const std::optional<std::string>& clipboard) const {
    if (!clipboard || clipboard->empty())
        return false;
    // The paste replaces the selection, so that is the text it leaves.
    return IsAcceptable(WithSelectionReplaced(*clipboard));
}

std::optional<char> THexEdit::KeyPress(char key) {
    switch (key) {
    case CtrlC:
        return key;
    case CtrlX:
        return CutAllowed() ? std::optional<char>(key) : std::nullopt;
    case CtrlV:
        return PasteAllowed(ClipboardText ? ClipboardText() : std::nullopt)
                   ? std::optional<char>(key)
                   : std::nullopt;
    case Backspace: {
        std::string test;
        if (selLength_ > 0)
            test = WithSelectionReplaced({});
        else if (selStart_ > 0)
            test = text_.substr(0, static_cast<std::size_t>(selStart_ - 1)) +
                   text_.substr(static_cast<std::size_t>(selStart_));
        else
            test = text_;
        return IsAcceptable(test) ? std::optional<char>(key) : std::nullopt;
    }
    default:
        break;
    }
    const char upper = ToUpper(key);
    if (DigitValue(upper) < 0)
        return std::nullopt; // other characters, Enter included
    const char insert[1] = {upper};
    if (!IsAcceptable(WithSelectionReplaced(std::string_view(insert, 1))))
        return std::nullopt;
    return upper;
}

bool THexEdit::KeyDown(TControlKey key, bool shift, bool ctrl) {
    switch (key) {
    case TControlKey::Delete:
        if (shift) // cut
            return CutAllowed();
        // Ctrl+Delete removes a whole word, more than the one character tested here.
        if (ctrl)
            return false;
        if (selLength_ > 0)
            return IsAcceptable(WithSelectionReplaced({}));
        if (selStart_ < static_cast<int>(text_.size()))
            return IsAcceptable(text_.substr(0, static_cast<std::size_t>(selStart_)) +
                                text_.substr(static_cast<std::size_t>(selStart_ + 1)));
        return IsAcceptable(text_);
    case TControlKey::Insert:
        if (shift) // paste
            return PasteAllowed(ClipboardText ? ClipboardText() : std::nullopt);
        return true; // Ctrl+Insert copies
    default:
        return true;
    }
}

void THexEdit::FocusEnter() {
    if (AutoSelect) {
        selStart_ = 0;
        selLength_ = static_cast<int>(text_.size());
        Changed();
    }
}

void THexEdit::FocusExit() {
    if (unsigned32_)
        SetUnsignedValue(UnsignedValue());
    else
        SetValue(Value());
}

void THexEdit::Changed() {
    if (OnChange)
        OnChange();
}

} // namespace zel
