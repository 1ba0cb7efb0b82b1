// Intel HEX: ':' count(2) offset(4) type(2) data(2*count) checksum(2).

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

void AppendRecord(std::string& out, std::uint8_t type, std::uint16_t offset,
                  std::span<const std::uint8_t> data) {
    auto count = static_cast<std::uint8_t>(data.size());
    std::uint8_t sum = static_cast<std::uint8_t>(count + (offset >> 8) + (offset & 0xFF) + type);
    char line[MaxLineLength + 2 * 256];
    char* p = line;
    *p++ = ':';
    p = PutHexByte(p, count);
    p = PutHex(p, offset, 4);
    p = PutHexByte(p, type);
    p = PutHexBytes(p, data, sum);
    p = PutHexByte(p, static_cast<std::uint8_t>(-sum));
    AppendLine(out, line, p);
}

void AppendExtendedLinear(std::string& out, std::uint16_t upper) {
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
            StoreHexBytes(buffer, linearBase * 65536 + segmentBase * 16 + offset, body, 8, count);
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

std::string WriteIntel(const THexList& buffer) {
    std::string out;
    const std::uint32_t used = buffer.UsedLength();
    out.reserve(TextEstimate(used, 45) + used / 0x10000 * 17);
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
    out += kEndRecord;
    out += CRLF;
    return out;
}

} // namespace zel::codecs
