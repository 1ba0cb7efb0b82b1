// Atmel Generic: "AAAAAA:HHLL" (16-bit: word address, high byte first) or "AAAA:DD" (8-bit).

#include <cstdint>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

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
