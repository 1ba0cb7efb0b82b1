// Intel HEX: ':' count(2) offset(4) type(2) data(2*count) checksum(2).

#include <algorithm>
#include <cstdint>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel::codecs {

namespace {

constexpr std::string_view kEndRecord = ":00000001FF";

// Checksum of an Intel record body (the digits after ':'): the last byte is the two's
// complement of the sum of the others.
bool ChecksumMatches(std::string_view body) {
    std::size_t bytes = body.size() / 2;
    return static_cast<std::uint8_t>(-SumBeforeChecksum(body)) == HexByteAt(body, 2 * (bytes - 1));
}

// A record of at most 16 data bytes.
void AppendRecord(TTextOut& out, std::uint8_t type, std::uint16_t offset,
                  std::span<const std::uint8_t> data) {
    auto count = static_cast<std::uint8_t>(data.size());
    std::uint8_t sum = static_cast<std::uint8_t>(count + (offset >> 8) + (offset & 0xFF) + type);
    char* p = out.Line();
    *p++ = ':';
    p = PutHexByte(p, count);
    p = PutHex(p, offset, 4);
    p = PutHexByte(p, type);
    p = PutHexBytes(p, data, sum);
    p = PutHexByte(p, static_cast<std::uint8_t>(-sum));
    out.EndLine(p);
}

void AppendExtendedLinear(TTextOut& out, std::uint16_t upper) {
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(upper >> 8),
                                  static_cast<std::uint8_t>(upper & 0xFF)};
    AppendRecord(out, 0x04, 0, data);
}

} // namespace

FileTypeCode DetectIntel(std::span<const std::string_view> lines, bool ignoreChecksums,
                         TBadRecord& bad) {
    FileTypeCode code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        if (line[0] != ':')
            return Reject(bad, i, kNoRecordMark);
        if (line.size() < 11)
            return Reject(bad, i, kCutShort);
        std::string_view body = line.substr(1);
        if (!AllHexDigits(body))
            return Reject(bad, i, kNotHex);
        if (body.size() % 2 != 0)
            return Reject(bad, i, kOddDigits);
        std::size_t count = HexByteAt(body, 0);
        if (body.size() / 2 != count + 5)
            return Reject(bad, i, kWrongLength);
        if (!ignoreChecksums && !ChecksumMatches(body))
            return Reject(bad, i, kBadChecksum);
        switch (HexByteAt(body, 6)) {
        case 0x00:
            if (code == 0)
                code = ftIntelIntellex;
            break;
        case 0x01:
            return code == 0 ? ftIntelIntellex : code;
        case 0x02:
            // The base is the record's first data word; a shorter record cannot carry one.
            if (count < 2)
                return Reject(bad, i, kWrongLength);
            if (code < ftIntelMCS86)
                code = ftIntelMCS86;
            break;
        case 0x04:
            if (count < 2)
                return Reject(bad, i, kWrongLength);
            code = ftIntelHex32;
            break;
        case 0x03:
        case 0x05:
            code = ftIntelHex32;
            break;
        default:
            return Reject(bad, i, kUnknownType);
        }
    }
    return code;
}

void ReadIntel(std::span<const std::string_view> lines, FileTypeCode, THexList& buffer) {
    THexStore store(buffer);
    std::uint64_t segmentBase = 0; // USBA
    std::uint64_t linearBase = 0;  // ULBA
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        std::string_view body = line.substr(1);
        std::size_t count = HexByteAt(body, 0);
        std::uint64_t offset = HexValue(body, 2, 4);
        switch (HexByteAt(body, 6)) {
        case 0x00:
            // Both bases add up and the offset runs on past 64 KiB within one record.
            store.Bytes(linearBase * 65536 + segmentBase * 16 + offset, body, 8, count);
            break;
        case 0x01:
            return;
        case 0x02:
            segmentBase = HexValue(body, 8, 4);
            break;
        case 0x04:
            linearBase = HexValue(body, 8, 4);
            break;
        default:
            break;
        }
    }
}

namespace {

// Calls visit(pos, count) for each record of text, pos at its ':', while visit gives true;
// false when a line is no record of its own that starts with ':' and has the length its count
// gives (its other digits are not checked here). Records end with CR LF, LF or CR; the last
// may end with the text.
template <class Visit> bool ForEachRecord(std::string_view text, Visit&& visit) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        if (size - pos < 11 || data[pos] != ':')
            return false;
        const std::uint8_t high = hexdetail::DigitValue(data[pos + 1]);
        const std::uint8_t low = hexdetail::DigitValue(data[pos + 2]);
        if (((high | low) & hexdetail::NotHex) != 0)
            return false;
        const std::size_t count = static_cast<std::uint8_t>(high << 4 | low);
        std::size_t end = pos + 11 + 2 * count;
        if (end > size)
            return false;
        if (end < size) {
            if (data[end] == '\r') {
                ++end;
                if (end < size && data[end] == '\n')
                    ++end;
            } else if (data[end] == '\n') {
                ++end;
            } else {
                return false;
            }
        }
        if (!visit(pos, count))
            return true;
        pos = end;
    }
    return true;
}

// Sum modulo 256 of the bytes whose digit values nibbleSums holds by byte lane, high digits
// in the even lanes (each lane's sum below 256).
constexpr std::uint8_t LaneByteSum(std::uint64_t nibbleSums) {
    constexpr std::uint64_t evenLanes = 0x00FF00FF00FF00FFu;
    // 16 * high + low in each 16-bit field, then the four fields added in the top one.
    const std::uint64_t fields = ((nibbleSums & evenLanes) << 4) + ((nibbleSums >> 8) & evenLanes);
    return static_cast<std::uint8_t>((fields * 0x0001000100010001u) >> 48);
}

// The digits after a record's ':' (10 + 2 * count of them) are all hexadecimal, and the
// bytes they write sum to 0 modulo 256 when checksum is set (an Intel record's own test).
bool DigitsAndSum(const char* body, std::size_t count, bool checksum) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::size_t digits = 10 + 2 * count;
    const std::size_t wordDigits = digits & ~std::size_t{7};
    std::uint64_t marks = 0;
    unsigned sum = 0;
    std::size_t i = 0;
    while (i < wordDigits) {
        // Digit values by byte lane: a lane takes 16 words' values without overflowing.
        const std::size_t end = std::min(wordDigits, i + 16 * 8);
        std::uint64_t nibbleSums = 0;
        for (; i < end; i += 8) {
            const std::uint64_t word = LoadEight(body + i);
            marks |= NonHexDigitMarks(word);
            // A digit's value: its low four bits, plus 9 for a letter (bit 6 set).
            nibbleSums += (word & ones * 0x0F) + ((word >> 6) & ones) * 9;
        }
        sum += LaneByteSum(nibbleSums);
    }
    // The last zero to three digit pairs.
    auto pair = [&](std::size_t at) {
        const std::uint8_t high = hexdetail::DigitValue(body[at]);
        const std::uint8_t low = hexdetail::DigitValue(body[at + 1]);
        marks |= high | low;
        sum += static_cast<unsigned>(high << 4 | low);
    };
    switch (digits - wordDigits) {
    case 6:
        pair(digits - 6);
        [[fallthrough]];
    case 4:
        pair(digits - 4);
        [[fallthrough]];
    case 2:
        pair(digits - 2);
        break;
    default:
        break;
    }
    if ((marks & (ones * 0x80 | hexdetail::NotHex)) != 0)
        return false;
    return !checksum || static_cast<std::uint8_t>(sum) == 0;
}

} // namespace

FileTypeCode DetectIntelText(std::string_view text, bool ignoreChecksums) {
    FileTypeCode code = 0;
    bool bad = false;
    const bool whole = ForEachRecord(text, [&](std::size_t pos, std::size_t count) {
        if (!DigitsAndSum(text.data() + pos + 1, count, !ignoreChecksums)) {
            bad = true;
            return false;
        }
        switch (HexByteAt(text, pos + 7)) {
        case 0x00:
            if (code == 0)
                code = ftIntelIntellex;
            return true;
        case 0x01:
            if (code == 0)
                code = ftIntelIntellex;
            return false;
        case 0x02:
            if (count < 2)
                break;
            if (code < ftIntelMCS86)
                code = ftIntelMCS86;
            return true;
        case 0x04:
            if (count < 2)
                break;
            code = ftIntelHex32;
            return true;
        case 0x03:
        case 0x05:
            code = ftIntelHex32;
            return true;
        default:
            break;
        }
        bad = true;
        return false;
    });
    return whole && !bad ? code : 0;
}

void ReadIntelText(std::string_view text, THexList& buffer) {
    THexStore store(buffer);
    std::uint64_t segmentBase = 0; // USBA
    std::uint64_t linearBase = 0;  // ULBA
    ForEachRecord(text, [&](std::size_t pos, std::size_t count) {
        switch (HexByteAt(text, pos + 7)) {
        case 0x00:
            store.Bytes(linearBase * 65536 + segmentBase * 16 + HexValue(text, pos + 3, 4), text,
                        pos + 9, count);
            return true;
        case 0x01:
            return false;
        case 0x02:
            segmentBase = HexValue(text, pos + 9, 4);
            return true;
        case 0x04:
            linearBase = HexValue(text, pos + 9, 4);
            return true;
        default:
            return true;
        }
    });
}

std::string WriteIntel(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 45) + used / 0x10000 * 17);
    // The last used line ends past 64 KiB.
    bool extended = used > 0x10000;
    std::uint32_t upper = 0;
    if (extended)
        AppendExtendedLinear(out, 0);
    ForEachDataLine(buffer, used, [&](std::uint32_t address, std::span<const std::uint8_t> data) {
        // Each 64 KiB window gets its extended linear address record before its first data.
        if (address >> 16 != upper) {
            upper = address >> 16;
            AppendExtendedLinear(out, static_cast<std::uint16_t>(upper));
        }
        AppendRecord(out, 0x00, static_cast<std::uint16_t>(address & 0xFFFF), data);
    });
    out.AppendLine(kEndRecord);
    return out.Take();
}

} // namespace zel::codecs
