// Intel HEX: ':' count(2) offset(4) type(2) data(2*count) checksum(2).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"
#include "buffers/WholeText.h"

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

using wholetext::kLittleEndian;

// What the whole-text walk needs of a record: its header and where the next line starts.
struct TRecordHead {
    std::size_t Count = 0;
    std::uint8_t Type = 0;
    std::uint16_t Offset = 0;
    std::size_t Next = 0;
};

// The header of the record whose digits start at body (eight of them, checked before), from
// their digit values (DigitNibbles).
void DecodeHead(const char* body, std::uint64_t nibbles, TRecordHead& head) {
    if constexpr (kLittleEndian) {
        const std::uint32_t four = PackNibbles(nibbles);
        head.Count = four & 0xFF;
        head.Offset = static_cast<std::uint16_t>((four & 0xFF00) | ((four >> 16) & 0xFF));
        head.Type = static_cast<std::uint8_t>(four >> 24);
    } else {
        const std::string_view digits(body, 8);
        head.Count = HexByteAt(digits, 0);
        head.Offset = static_cast<std::uint16_t>(HexValue(digits, 2, 4));
        head.Type = HexByteAt(digits, 6);
    }
}

// The record whose ':' is at data[pos] is a record on a line of its own, of hexadecimal
// digits only, as long as its count says, and with the right checksum when checksum is set
// (the bytes after ':' sum to 0 modulo 256). head then holds its header, and out its data
// bytes (out has room for four bytes more than the count). Kept out of the walk's loop: inlined
// there, it takes the registers of the usual record's vector steps (some 10 instructions more
// a record).
[[gnu::noinline]] bool CheckRecord(const char* data, std::size_t size, std::size_t pos,
                                   bool checksum, TRecordHead& head, std::uint8_t* out) {
    if (size - pos < 11 || data[pos] != ':')
        return false;
    const char* body = data + pos + 1;
    const std::uint64_t first = LoadEight(body);
    if (NonHexDigitMarks(first) != 0)
        return false;
    DecodeHead(body, DigitNibbles(first), head);
    const std::size_t digits = 10 + 2 * head.Count;
    if (digits > size - pos - 1 || !wholetext::EndsLine(data, size, pos + 1 + digits, head.Next))
        return false;
    unsigned sum =
        static_cast<unsigned>(head.Count) + (head.Offset >> 8) + (head.Offset & 0xFF) + head.Type;
    // The digits after the header's eight: the data and the checksum.
    if (!wholetext::DecodeDigits(body + 8, digits - 8, out, sum))
        return false;
    return !checksum || static_cast<std::uint8_t>(sum) == 0;
}

} // namespace

FileTypeCode DetectIntelText(std::string_view text, bool ignoreChecksums, TTextImage* image) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint8_t scratch[wholetext::kScratchBytes];
    std::uint8_t* const bytes = wholetext::ImageRoom(image, size, scratch);
    std::size_t filled = 0;
    std::uint64_t segmentBase = 0; // USBA
    std::uint64_t linearBase = 0;  // ULBA
    FileTypeCode code = 0;
    TRecordHead head;
    for (std::size_t pos = 0; pos < size; pos = head.Next) {
        // Where the record's data bytes start in bytes, and how many bytes it took there.
        std::size_t first = filled;
        std::size_t taken = 0;
        std::uint8_t* out = bytes + filled;
        if (kLittleEndian && size - pos >= 43 && data[pos] == ':' && data[pos + 1] == '1' &&
            data[pos + 2] == '0') {
            // Sixteen data bytes, the usual record: decoded with its header and checksum.
            if (!wholetext::UsualRecord(data + pos + 1, out, !ignoreChecksums, 0) ||
                !wholetext::EndsLine(data, size, pos + 43, head.Next))
                return 0;
            head.Count = 16;
            head.Offset = static_cast<std::uint16_t>(out[1] << 8 | out[2]);
            head.Type = out[3];
            first += 4;
            taken = 21;
        } else {
            if (!CheckRecord(data, size, pos, !ignoreChecksums, head, out))
                return 0;
            taken = head.Count;
        }
        switch (head.Type) {
        case 0x00:
            if (code == 0)
                code = ftIntelIntellex;
            // A record without data stores nothing, wherever it points.
            if (image && head.Count > 0) {
                // Both bases add up and the offset runs on past 64 KiB within one record.
                image->Runs.push_back({linearBase * 65536 + segmentBase * 16 + head.Offset,
                                       static_cast<std::uint32_t>(head.Count),
                                       static_cast<std::uint32_t>(first)});
                filled += taken;
            }
            break;
        case 0x01:
            return code == 0 ? ftIntelIntellex : code;
        case 0x02:
            if (head.Count < 2)
                return 0;
            if (code < ftIntelMCS86)
                code = ftIntelMCS86;
            segmentBase = HexValue(text, pos + 9, 4);
            break;
        case 0x04:
            if (head.Count < 2)
                return 0;
            code = ftIntelHex32;
            linearBase = HexValue(text, pos + 9, 4);
            break;
        case 0x03:
        case 0x05:
            code = ftIntelHex32;
            break;
        default:
            return 0;
        }
    }
    return code;
}

std::string WriteIntel(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 45) + used / 0x10000 * 17);
    // The last used line ends past 64 KiB.
    bool extended = used > 0x10000;
    std::uint32_t upper = 0;
    if (extended)
        AppendExtendedLinear(out, 0);
    // Each 64 KiB window gets its extended linear address record before its first data.
    auto window = [&](std::uint32_t address) {
        if (address >> 16 != upper) {
            upper = address >> 16;
            AppendExtendedLinear(out, static_cast<std::uint16_t>(upper));
        }
    };
    ForEachDataRun(
        buffer, used,
        [&](std::uint32_t address, const std::uint8_t* data, std::uint32_t lines) {
            window(address);
            for (std::uint32_t i = 0; i < lines; ++i, data += 16) {
                // The usual record, its count and type written as they stand.
                const auto offset = static_cast<std::uint16_t>((address + 16 * i) & 0xFFFF);
                const auto high = static_cast<std::uint8_t>(offset >> 8);
                const auto low = static_cast<std::uint8_t>(offset & 0xFF);
                std::uint8_t sum = static_cast<std::uint8_t>(0x10 + high + low);
                char* p = out.Line();
                std::memcpy(p, ":10", 3);
                PutHexByte(p + 3, high);
                PutHexByte(p + 5, low);
                std::memcpy(p + 7, "00", 2);
                p = PutHexSixteen(p + 9, data, sum);
                out.EndLine(PutHexByte(p, static_cast<std::uint8_t>(-sum)));
            }
        },
        [&](std::uint32_t address, std::span<const std::uint8_t> data) {
            window(address);
            AppendRecord(out, 0x00, static_cast<std::uint16_t>(address & 0xFFFF), data);
        });
    out.AppendLine(kEndRecord);
    return out.Take();
}

} // namespace zel::codecs
