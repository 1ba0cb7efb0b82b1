#include "controls/HexWindow.h"

#include "buffers/TextLines.h"

#include <algorithm>

namespace zel {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

std::string Hex(std::uint64_t value, int digits) {
    std::string text;
    AppendHex(text, value, digits);
    return text;
}

} // namespace

THexMetrics THexMetrics::FixedPitch(int charWidth, int lineHeight) {
    THexMetrics m;
    m.AddressWidth = 9 * charWidth;
    m.AddressHitWidth = 9 * charWidth;
    m.ByteWidth = 3 * charWidth;
    m.DigitsWidth = 2 * charWidth;
    m.CharWidth = charWidth;
    m.LineHeight = lineHeight;
    return m;
}

void THexWindow::SetData(THexList* data) {
    data_ = data;
    ResetView();
}

void THexWindow::SetMetrics(const THexMetrics& metrics) {
    metrics_ = metrics;
    metrics_.LineHeight = std::max(metrics_.LineHeight, 1);
    metrics_.ByteWidth = std::max(metrics_.ByteWidth, 1);
    metrics_.CharWidth = std::max(metrics_.CharWidth, 1);
}

void THexWindow::SetClientHeight(int height) {
    clientHeight_ = std::max(height, 0);
}

int THexWindow::VisibleRows() const {
    return (clientHeight_ - HexMargin) / metrics_.LineHeight - 1;
}

THexScrollBar THexWindow::ScrollBar() const {
    THexScrollBar bar = scrollBar_;
    bar.Max = static_cast<int>(Size() / HexBytesPerLine);
    bar.Position = std::min(bar.Position, bar.Max);
    return bar;
}

void THexWindow::ResetView() {
    cursorAddress_ = 0;
    topLine_ = 0;
    editing_ = false;
    editText_.clear();
    hintAddress_.reset();
    scrollBar_ = THexScrollBar{};
    Repaint();
}

void THexWindow::ClearBuffer() {
    if (data_)
        data_->Clear();
    editing_ = false;
    editText_.clear();
    Repaint();
}

void THexWindow::StoreByte(std::uint8_t value) {
    // Storing the value a byte already has (a click and a move away) is no edit.
    const bool changed = data_->GetValue(cursorAddress_) != value;
    data_->SetValue(cursorAddress_, value);
    data_->SetStatus(cursorAddress_, ps_normal);
    if (!changed)
        return;
    data_->Modified = true;
    if (OnEdit)
        OnEdit();
}

void THexWindow::SetCharSet(THexCharSet charSet) {
    if (charSet_ == charSet)
        return;
    charSet_ = charSet;
    Repaint();
}

std::uint8_t THexWindow::ShownCode(std::uint8_t value) const {
    if (charSet_ == THexCharSet::Ascii && (value < 0x20 || value > 0x7E))
        return '.';
    return value;
}

void THexWindow::SetCursor(std::int64_t address) {
    const std::int64_t last = std::max<std::int64_t>(static_cast<std::int64_t>(Size()) - 1, 0);
    const auto target = static_cast<std::uint32_t>(std::clamp<std::int64_t>(address, 0, last));
    // Setting the cursor to where it is keeps an open entry: Backspace and the other
    // editing keys pass through here without moving.
    if (target == cursorAddress_)
        return;
    if (editing_ && !asciiMode_ && editText_.size() == 2 && CursorInBuffer()) {
        editing_ = false;
        StoreByte(HexByteAt(editText_, 0));
    }
    editText_.clear();
    cursorAddress_ = target;
}

void THexWindow::ScrollTo(TScrollCode code, int position, bool keepFirstLine) {
    const int bottom = static_cast<int>(Size() / HexBytesPerLine);
    std::int64_t pos = std::min(scrollBar_.Position, bottom); // the buffer may have shrunk
    switch (code) {
    case TScrollCode::LineUp:
        pos -= 1;
        break;
    case TScrollCode::LineDown:
        pos += 1;
        break;
    case TScrollCode::PageUp:
        pos -= VisibleRows();
        break;
    case TScrollCode::PageDown:
        pos += VisibleRows();
        break;
    case TScrollCode::ThumbPosition:
        pos = position;
        break;
    case TScrollCode::ThumbTrack:
        return; // dragging: nothing until the thumb is released
    case TScrollCode::Top:
        pos = 0;
        break;
    case TScrollCode::Bottom:
        pos = bottom;
        break;
    }
    scrollBar_.Position = static_cast<int>(std::clamp<std::int64_t>(pos, 0, bottom));
    if (!keepFirstLine) {
        topLine_ = scrollBar_.Position;
        const std::int64_t line = cursorAddress_ / HexBytesPerLine;
        const std::int64_t lastShown = static_cast<std::int64_t>(topLine_) + VisibleRows();
        if (line < topLine_)
            SetCursor(static_cast<std::int64_t>(topLine_) * HexBytesPerLine);
        else if (line >= lastShown)
            SetCursor(lastShown * HexBytesPerLine);
    }
    Repaint();
}

void THexWindow::Repaint() {
    // An open hex cell shows the byte's own digits until the first digit is typed.
    if (editing_ && !asciiMode_ && editText_.empty() && CursorInBuffer())
        editText_ = Hex(data_->GetValue(cursorAddress_), 2);
    if (OnRepaint)
        OnRepaint();
}

void THexWindow::FocusEnter() {
    Repaint();
}

// The key-up of Ctrl goes to whoever has the focus then; forget it here so Ctrl does not
// stick after Ctrl+Tab or a click elsewhere.
void THexWindow::FocusExit() {
    ctrlDown_ = false;
}

THexKeyResult THexWindow::KeyDown(TControlKey key) {
    if (!data_) {
        // Without a buffer nothing changes, but the focus still gets out.
        if (key != TControlKey::Tab)
            return THexKeyResult::None;
        return ctrlDown_ ? THexKeyResult::FocusParent : THexKeyResult::FocusNext;
    }
    const std::int64_t cursor = cursorAddress_;
    const std::int64_t top = topLine_;
    const std::int64_t page = static_cast<std::int64_t>(VisibleRows()) * HexBytesPerLine;
    THexKeyResult result = THexKeyResult::None;
    switch (key) {
    case TControlKey::Backspace:
        if (editing_) {
            if (asciiMode_)
                editText_.clear();
            else if (!editText_.empty())
                editText_.pop_back();
        }
        break;
    case TControlKey::Tab:
        // Tab leaves the viewer like any other control, so the keyboard alone gets in and
        // out of it; the entry in progress is dropped either way.
        editing_ = false;
        editText_.clear();
        result = ctrlDown_ ? THexKeyResult::FocusParent : THexKeyResult::FocusNext;
        break;
    case TControlKey::SwitchColumn:
        editText_.clear();
        asciiMode_ = !asciiMode_;
        break;
    case TControlKey::Enter:
        if (editing_ && editText_.size() == 2 && CursorInBuffer()) {
            editing_ = false;
            StoreByte(HexByteAt(editText_, 0));
            editText_.clear();
        }
        break;
    case TControlKey::Escape:
        if (editing_) {
            editing_ = false;
            editText_.clear();
        }
        break;
    case TControlKey::PageUp:
        SetCursor(ctrlDown_ ? top * HexBytesPerLine : cursor - page);
        break;
    case TControlKey::PageDown:
        SetCursor(ctrlDown_ ? (top + VisibleRows()) * HexBytesPerLine : cursor + page);
        break;
    case TControlKey::End:
        SetCursor(ctrlDown_ ? static_cast<std::int64_t>(Size()) - 1 : (cursor | 0x0F));
        break;
    case TControlKey::Home:
        SetCursor(ctrlDown_ ? 0 : (cursor & ~std::int64_t{0x0F}));
        break;
    case TControlKey::Left:
        SetCursor(cursor - 1);
        break;
    case TControlKey::Right:
        SetCursor(cursor + 1);
        break;
    case TControlKey::Up:
        if (ctrlDown_)
            ScrollTo(TScrollCode::ThumbPosition, topLine_ - 1, false);
        else
            SetCursor(cursor - HexBytesPerLine);
        break;
    case TControlKey::Down:
        if (ctrlDown_)
            ScrollTo(TScrollCode::ThumbPosition, topLine_ + 1, false);
        else
            SetCursor(cursor + HexBytesPerLine);
        break;
    case TControlKey::Control:
        ctrlDown_ = true;
        break;
    default:
        return THexKeyResult::None;
    }
    AfterKey();
    return result;
}

void THexWindow::AfterKey() {
    const std::int64_t cursor = cursorAddress_;
    const std::int64_t top = topLine_;
    if (cursor < top * HexBytesPerLine || cursor > (top + VisibleRows()) * HexBytesPerLine)
        topLine_ = static_cast<int>(cursor / HexBytesPerLine);
    SetCursor(cursorAddress_);
    // The scroll bar follows the cursor's line; the first line stays where it is now.
    ScrollTo(TScrollCode::ThumbPosition, static_cast<int>(cursorAddress_ / HexBytesPerLine), true);
}

void THexWindow::KeyUp(TControlKey key) {
    if (key == TControlKey::Control)
        ctrlDown_ = false;
}

void THexWindow::KeyPress(std::uint8_t code) {
    if (!data_ || code < 32 || !CursorInBuffer())
        return;
    if (asciiMode_) {
        if (charSet_ == THexCharSet::Ascii && code > 0x7E)
            return;
        editing_ = false;
        StoreByte(code);
        editText_.clear();
        SetCursor(static_cast<std::int64_t>(cursorAddress_) + 1);
        Repaint();
        return;
    }
    const int digit = HexDigit(static_cast<char>(code));
    if (digit < 0)
        return;
    const char upper = HexDigits[digit];
    if (editText_.empty()) {
        editing_ = true;
        editText_ = std::string(1, upper);
    } else if (editText_.size() == 2) {
        editText_ = std::string(1, upper);
    } else {
        editText_ += upper;
        editing_ = false;
        StoreByte(HexByteAt(editText_, 0));
        editText_.clear();
        SetCursor(static_cast<std::int64_t>(cursorAddress_) + 1);
    }
    Repaint();
}

THexHit THexWindow::HitTest(int x, int y) const {
    const THexMetrics& m = metrics_;
    // Integer division truncating towards zero, as the column and row formulas always had.
    const int c = (x - HexMargin - m.AddressHitWidth) / m.ByteWidth;
    const int r = (y - HexMargin) / m.LineHeight;
    const std::int64_t lineStart =
        (static_cast<std::int64_t>(topLine_) + r) * static_cast<std::int64_t>(HexBytesPerLine);
    THexHit hit;
    if (x >= HexMargin + m.AddressHitWidth && c <= 15 && y > HexMargin) {
        hit.Column = THexColumn::Hex;
        hit.Address = lineStart + c;
    } else if (c > 15) {
        hit.Column = THexColumn::Ascii;
        const int k = (x - HexMargin - m.AddressHitWidth - 16 * m.ByteWidth) / m.CharWidth;
        if (k < 16)
            hit.Address = lineStart + k;
    }
    return hit;
}

void THexWindow::MouseDown(int x, int y) {
    if (!data_)
        return;
    editing_ = false;
    editText_.clear();
    const THexHit hit = HitTest(x, y);
    if (hit.Column == THexColumn::Hex) {
        SetCursor(*hit.Address);
        asciiMode_ = false;
    } else if (hit.Column == THexColumn::Ascii) {
        asciiMode_ = true;
        if (hit.Address)
            SetCursor(*hit.Address);
    }
    editing_ = true;
    Repaint();
}

bool THexWindow::MouseMove(int x, int y, bool busyCursor) {
    if (busyCursor || !data_)
        return false;
    const THexHit hit = HitTest(x, y);
    if (!hit.Address || *hit.Address < 0 || *hit.Address >= Size())
        return false;
    Hint = HintText(static_cast<std::uint32_t>(*hit.Address), hit.Column == THexColumn::Ascii);
    const bool moved = hintAddress_ != hit.Address;
    hintAddress_ = hit.Address;
    return moved;
}

THexHintLines THexWindow::HintLines() const {
    static constexpr std::string_view AsciiLabel = "As Ascii: ";
    THexHintLines hint;
    std::string_view text = Hint;
    const std::size_t at = text.rfind(AsciiLabel);
    if (at != std::string_view::npos && text.size() == at + AsciiLabel.size() + 1) {
        hint.Sign = static_cast<std::uint8_t>(text.back());
        text.remove_suffix(1);
    }
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            hint.Lines.push_back(std::move(line));
            line.clear();
        } else if (c != '\n') {
            line += c;
        }
    }
    hint.Lines.push_back(std::move(line));
    return hint;
}

void THexWindow::Wheel(int angleDelta) {
    constexpr int step = WheelNotch / WheelLinesPerNotch;
    wheelRemainder_ += angleDelta;
    while (wheelRemainder_ >= step) {
        ScrollTo(TScrollCode::LineUp, 0, false);
        wheelRemainder_ -= step;
    }
    while (wheelRemainder_ <= -step) {
        ScrollTo(TScrollCode::LineDown, 0, false);
        wheelRemainder_ += step;
    }
}

std::string THexWindow::HintText(std::uint32_t address, bool asciiColumn) const {
    const std::uint8_t value = data_->GetValue(address);
    std::string bits;
    for (int b = 7; b >= 0; --b) {
        bits += ((value >> b) & 1) ? '1' : '0';
        if (b == 4)
            bits += ' ';
    }
    std::string hint = "Address : 0x" + Hex(address, 8) + (asciiColumn ? "\r\n" : "\r");
    hint += "Hex Data: 0x" + Hex(value, 2) + "\r";
    hint += "Dec Data: " + std::to_string(value) + "\r";
    hint += "Bin Data: " + bits + "\r";
    hint += "As Ascii: ";
    hint += static_cast<char>(ShownCode(value));
    return hint;
}

int THexWindow::PictureWidth() const {
    const THexMetrics& m = metrics_;
    return HexMargin + m.AddressWidth + HexBytesPerLine * (m.ByteWidth + m.CharWidth) + HexMargin;
}

THexPicture THexWindow::Draw() const {
    const THexMetrics& m = metrics_;
    const int hexX = HexMargin + m.AddressWidth;
    const int asciiX = hexX + HexBytesPerLine * m.ByteWidth;
    const int rows = VisibleRows() + 1;

    THexPicture picture;
    picture.Width = PictureWidth();
    picture.Height = clientHeight_;
    if (rows <= 0)
        return picture;

    if (!data_) {
        std::string tail;
        for (int i = 0; i < HexBytesPerLine; ++i)
            tail += " XX";
        tail += " 0123456789ABCDEF";
        for (int n = 0; n < rows; ++n)
            picture.Texts.push_back({HexMargin, HexMargin + n * m.LineHeight,
                                     picture.Width - HexMargin, "XXXXXX" + Hex(n, 2) + tail,
                                     THexColour::Data, std::nullopt, false});
        return picture;
    }

    const std::uint32_t size = data_->Size();
    const auto values = data_->Values();
    picture.Texts.reserve(static_cast<std::size_t>(rows) * (HexBytesPerLine + 2) + 1);
    for (int n = 0; n < rows; ++n) {
        const std::uint64_t start = (static_cast<std::uint64_t>(topLine_) + n) * HexBytesPerLine;
        if (start >= size)
            break;
        const int y = HexMargin + n * m.LineHeight;
        picture.Texts.push_back(
            {HexMargin, y, m.AddressWidth, Hex(start, 8), THexColour::Label, std::nullopt, false});
        const auto count = static_cast<int>(std::min<std::uint64_t>(HexBytesPerLine, size - start));
        std::string chars;
        for (int i = 0; i < count; ++i) {
            const auto address = static_cast<std::uint32_t>(start + static_cast<std::uint64_t>(i));
            const TProgStatus status = data_->GetStatus(address);
            const THexColour colour = status.Contains(ps_failed)     ? THexColour::Error
                                      : status.Contains(ps_verified) ? THexColour::Pass
                                                                     : THexColour::Data;
            picture.Texts.push_back({hexX + i * m.ByteWidth, y, m.DigitsWidth,
                                     Hex(values[address], 2), colour, std::nullopt, false});
            chars += static_cast<char>(ShownCode(values[address]));
        }
        picture.Texts.push_back({asciiX, y, count * m.CharWidth, std::move(chars),
                                 THexColour::Ascii, std::nullopt, true});
    }

    if (!CursorInBuffer())
        return picture;
    const std::int64_t row = static_cast<std::int64_t>(cursorAddress_ / HexBytesPerLine) - topLine_;
    if (row < 0 || row >= rows)
        return picture;
    const int y = HexMargin + static_cast<int>(row) * m.LineHeight;
    const int column = static_cast<int>(cursorAddress_ % HexBytesPerLine);
    const std::uint8_t value = values[cursorAddress_];
    if (asciiMode_) {
        picture.Texts.push_back({asciiX + column * m.CharWidth, y, m.CharWidth,
                                 std::string(1, static_cast<char>(ShownCode(value))),
                                 THexColour::CursorText, THexColour::CursorBack, true});
    } else if (!editing_) {
        picture.Texts.push_back({hexX + column * m.ByteWidth, y, m.DigitsWidth, Hex(value, 2),
                                 THexColour::CursorText, THexColour::CursorBack, false});
    } else {
        const int x = hexX + column * m.ByteWidth;
        picture.Texts.push_back({x, y, m.DigitsWidth, editText_.empty() ? Hex(value, 2) : editText_,
                                 THexColour::HighlightText, THexColour::Highlight, false});
        picture.Frame = THexRect{x, y, m.DigitsWidth + 1, m.LineHeight + 1};
    }
    return picture;
}

} // namespace zel
