// Atmel Generic: "AAAAAA:HHLL" (16-bit: word address, high byte first) or "AAAA:DD" (8-bit).

#include <cstdint>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"
#include "buffers/WholeText.h"

namespace zel::codecs {

namespace {

enum class TLineKind { None, Word, Byte };

TLineKind KindOf(std::string_view line) {
    if (line.size() == 11 && line[6] == ':')
        return TLineKind::Word;
    if (line.size() == 7 && line[4] == ':')
        return TLineKind::Byte;
    return TLineKind::None;
}

// A line of separator address digits, ':' and length - separator - 1 value digits (checked
// before: the ':'): false when one is no hexadecimal digit. value gets the value's bytes in
// address order (a word's low byte first).
bool CheckLine(const char* line, std::size_t separator, std::size_t length, std::uint32_t& address,
               std::uint8_t* value) {
    std::uint8_t marks = 0;
    for (std::size_t i = 0; i < separator; ++i) {
        const std::uint8_t digit = hexdetail::DigitValue(line[i]);
        marks |= digit;
        address = address << 4 | digit;
    }
    for (std::size_t at = length - 2, k = 0; at > separator; at -= 2, ++k) {
        const std::uint8_t high = hexdetail::DigitValue(line[at]);
        const std::uint8_t low = hexdetail::DigitValue(line[at + 1]);
        marks |= high | low;
        value[k] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return (marks & hexdetail::NotHex) == 0;
}

} // namespace

FileTypeCode DetectAtmelGeneric(std::span<const std::string_view> lines, bool, TBadRecord& bad) {
    TLineKind kind = TLineKind::None;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        TLineKind lineKind = KindOf(line);
        if (lineKind == TLineKind::None)
            return Reject(bad, i, kWrongLength);
        if (kind == TLineKind::None)
            kind = lineKind;
        else if (lineKind != kind)
            return Reject(bad, i, kMixedLines);
        // Digits around the one separator; a second ':' would leave the reader no number.
        std::size_t separator = kind == TLineKind::Word ? 6 : 4;
        if (!AllHexDigits(line.substr(0, separator)) || !AllHexDigits(line.substr(separator + 1)))
            return Reject(bad, i, kNotHex);
    }
    return kind == TLineKind::Byte ? ftAtmelGeneric8 : ftAtmelGeneric16;
}

void ReadAtmelGeneric(std::span<const std::string_view> lines, FileTypeCode code,
                      THexList& buffer) {
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        if (code == ftAtmelGeneric8) {
            StoreByte(buffer, HexValue(line, 0, 4), HexByteAt(line, 5));
        } else {
            std::uint64_t word = HexValue(line, 0, 6);
            StoreByte(buffer, 2 * word + 1, HexByteAt(line, 7));
            StoreByte(buffer, 2 * word, HexByteAt(line, 9));
        }
    }
}

namespace {

// DetectAtmelGenericText for lines of one kind: words ("AAAAAA:HHLL") or bytes ("AAAA:DD").
template <bool words> bool WalkLines(const char* data, std::size_t size, TTextImage* image) {
    constexpr std::size_t separator = words ? 6 : 4;
    constexpr std::size_t length = words ? 11 : 7;
    constexpr std::size_t count = words ? 2 : 1;
    std::uint8_t scratch[wholetext::kScratchBytes];
    std::uint8_t* const bytes = wholetext::ImageRoom(image, size, scratch);
    std::size_t filled = 0;
    // The run the lines add to while each goes on where the one before ended.
    constexpr std::uint64_t noRun = ~std::uint64_t{0};
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = noRun;
    std::size_t runFirst = 0;
    auto endRun = [&] {
        if (runEnd != noRun)
            image->Runs.push_back({runStart, static_cast<std::uint32_t>(runEnd - runStart),
                                   static_cast<std::uint32_t>(runFirst)});
    };
    for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
        const char* line = data + pos;
        if (size - pos < length || line[separator] != ':' ||
            !wholetext::EndsLine(data, size, pos + length, next))
            return false;
        std::uint32_t address = 0;
        std::uint8_t* const value = bytes + filled;
        if (!CheckLine(line, separator, length, address, value))
            return false;
        if (!image)
            continue;
        const std::uint64_t first = words ? 2 * std::uint64_t{address} : address;
        if (first != runEnd) {
            endRun();
            runStart = first;
            runEnd = first;
            runFirst = filled;
        }
        runEnd += count;
        filled += count;
    }
    if (image) {
        endRun();
        image->HighByteFirst = words;
    }
    return true;
}

} // namespace

FileTypeCode DetectAtmelGenericText(std::string_view text, TTextImage* image) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    if (image)
        image->Runs.clear();
    // The first line's kind is every line's: its ':' after six digits (a word) or four (a byte).
    if (size >= 11 && data[6] == ':')
        return WalkLines<true>(data, size, image) ? ftAtmelGeneric16 : 0;
    if (size >= 7 && data[4] == ':')
        return WalkLines<false>(data, size, image) ? ftAtmelGeneric8 : 0;
    return 0;
}

std::string WriteAtmelGeneric16(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    if (used == 0)
        return {};
    auto values = buffer.Values();
    auto at = [&](std::uint64_t a) { return a < values.size() ? values[a] : EmptyValue; };
    if (used > 2 * 0x1000000u)
        throw EFormatRange("Atmel Generic 16-bit lines address 32 MiB only");
    // Words up to the end of the last used 16-byte line (the bytes past used are all empty).
    auto lastWord = static_cast<std::uint64_t>((used - 1) | 0x0Fu) / 2;
    TTextOut out(static_cast<std::size_t>(used) / 2 * 13);
    for (std::uint64_t w = 0; w <= lastWord; ++w) {
        std::uint8_t low = at(2 * w);
        std::uint8_t high = at(2 * w + 1);
        if (low == EmptyValue && high == EmptyValue)
            continue;
        char* p = PutHex(out.Line(), w, 6);
        *p++ = ':';
        p = PutHexByte(p, high);
        p = PutHexByte(p, low);
        out.EndLine(p);
    }
    return out.Take();
}

std::string WriteAtmelGeneric8(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    if (used > 0x10000)
        throw EFormatRange("Atmel Generic 8-bit lines address 64 KiB only");
    auto values = buffer.Values();
    TTextOut out(static_cast<std::size_t>(used) * 9);
    for (std::uint32_t a = 0; a < used; ++a) {
        if (values[a] == EmptyValue)
            continue;
        char* p = PutHex(out.Line(), a, 4);
        *p++ = ':';
        p = PutHexByte(p, values[a]);
        out.EndLine(p);
    }
    return out.Take();
}

} // namespace zel::codecs
