// Tektronix ('/' records, 16-bit addresses) and Extended Tektronix ('%' records).

#include <cstdint>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel::codecs {

namespace {

constexpr std::string_view kExtendedEnd = "%0E81E800000000";
constexpr std::string_view kTektronixEnd = "/00000000";

// Sum of the values of the hexadecimal digits (not of bytes).
std::uint8_t NibbleSum(std::string_view digits) {
    unsigned sum = 0;
    for (char c : digits)
        sum += static_cast<unsigned>(HexDigit(c));
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t NibbleSum(std::uint64_t value, int digits) {
    unsigned sum = 0;
    for (int i = 0; i < digits; ++i, value >>= 4)
        sum += static_cast<unsigned>(value & 0x0F);
    return static_cast<std::uint8_t>(sum);
}

std::uint8_t NibbleSum(std::span<const std::uint8_t> data) {
    unsigned sum = 0;
    for (std::uint8_t b : data)
        sum += (b >> 4) + (b & 0x0F);
    return static_cast<std::uint8_t>(sum);
}

} // namespace

// Extended Tektronix: '%' length(2) type(1) checksum(2) address-length(1) address data.

FileTypeCode DetectExtendedTektronix(std::span<const std::string_view> lines, bool ignoreChecksums,
                                     TBadRecord& bad) {
    FileTypeCode code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        if (line[0] != '%')
            return Reject(bad, i, kNoRecordMark);
        if (line.size() < 6)
            return Reject(bad, i, kCutShort);
        char type = line[3];
        if (type == '3')
            continue; // symbol record
        if (type != '6' && type != '8')
            return Reject(bad, i, kUnknownType);
        std::string_view body = line.substr(1);
        if (!AllHexDigits(body))
            return Reject(bad, i, kNotHex);
        if (HexValue(body, 0, 2) != body.size())
            return Reject(bad, i, kWrongLength);
        // The address length digit and its address must lie on the line.
        if (body.size() < 6 || body.size() < 6 + static_cast<std::size_t>(HexDigit(body[5])))
            return Reject(bad, i, kWrongLength);
        if (!ignoreChecksums) {
            std::uint8_t sum =
                static_cast<std::uint8_t>(NibbleSum(body.substr(0, 3)) + NibbleSum(body.substr(5)));
            if (sum != HexByteAt(body, 3))
                return Reject(bad, i, kBadChecksum);
        }
        code = ftExtendedTektronix;
        if (type == '8')
            return code;
    }
    return code;
}

void ReadExtendedTektronix(std::span<const std::string_view> lines, FileTypeCode,
                           THexList& buffer) {
    THexStore store(buffer);
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        char type = line[3];
        if (type == '8')
            return;
        if (type != '6')
            continue;
        std::size_t addressDigits = static_cast<std::size_t>(HexDigit(line[6]));
        std::uint64_t address = HexValue(line, 7, addressDigits);
        std::size_t first = 7 + addressDigits;
        store.Bytes(address, line, first, (line.size() - first) / 2);
    }
}

std::string WriteExtendedTektronix(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 49));
    ForEachDataLine(buffer, used, [&](std::uint32_t address, std::span<const std::uint8_t> data) {
        // Five address digits cover 1 MiB; wider addresses get eight.
        int addressDigits = address > 0xFFFFF ? 8 : 5;
        std::size_t length = 2 * data.size() + 6 + static_cast<std::size_t>(addressDigits);
        char* line = out.Line();
        // '%', length, type and checksum come first; the body after them is summed first.
        char* body = line + 6;
        char* p = PutHex(body, static_cast<unsigned>(addressDigits), 1);
        p = PutHex(p, address, addressDigits);
        std::uint8_t byteSum = 0; // not part of these records
        p = PutHexBytes(p, data, byteSum);
        std::uint8_t sum = static_cast<std::uint8_t>(
            NibbleSum(length, 2) + 6 + NibbleSum(static_cast<std::uint64_t>(addressDigits), 1) +
            NibbleSum(address, addressDigits) + NibbleSum(data));
        line[0] = '%';
        PutHexByte(line + 1, static_cast<std::uint8_t>(length));
        line[3] = '6';
        PutHexByte(line + 4, sum);
        out.EndLine(p);
    });
    out.AppendLine(kExtendedEnd);
    return out.Take();
}

// Tektronix: '/' address(4) count(2) header-checksum(2) data(2*count) data-checksum(2).

FileTypeCode DetectTektronix(std::span<const std::string_view> lines, bool ignoreChecksums,
                             TBadRecord& bad) {
    FileTypeCode code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        if (line[0] != '/')
            return Reject(bad, i, kNoRecordMark);
        if (line.size() < 9)
            return Reject(bad, i, kCutShort);
        std::string_view body = line.substr(1);
        if (!AllHexDigits(body))
            return Reject(bad, i, kNotHex);
        if (body.size() % 2 != 0)
            return Reject(bad, i, kOddDigits);
        if (NibbleSum(body.substr(0, 6)) != HexByteAt(body, 6))
            return Reject(bad, i, kBadHeaderChecksum); // counted whatever ignoreChecksums says
        std::size_t count = HexByteAt(body, 4);
        if (count == 0 && body.size() == 8)
            return ftTektronix;
        if (body.size() / 2 != count + 5)
            return Reject(bad, i, kWrongLength);
        if (!ignoreChecksums &&
            NibbleSum(body.substr(8, 2 * count)) != HexByteAt(body, 8 + 2 * count))
            return Reject(bad, i, kBadChecksum);
        code = ftTektronix;
    }
    return code;
}

void ReadTektronix(std::span<const std::string_view> lines, FileTypeCode, THexList& buffer) {
    THexStore store(buffer);
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        std::uint64_t address = HexValue(line, 1, 4);
        std::size_t count = HexByteAt(line, 5);
        if (count == 0)
            return;
        store.Bytes(address, line, 9, count);
    }
}

std::string WriteTektronix(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 47));
    ForEachDataLine(buffer, used, [&](std::uint32_t address, std::span<const std::uint8_t> data) {
        if (address + data.size() - 1 > 0xFFFF)
            throw EFormatRange("Tektronix records address 64 KiB only");
        auto count = static_cast<std::uint8_t>(data.size());
        char* p = out.Line();
        *p++ = '/';
        p = PutHex(p, address, 4);
        p = PutHexByte(p, count);
        p = PutHexByte(p, static_cast<std::uint8_t>(NibbleSum(address, 4) + NibbleSum(count, 2)));
        std::uint8_t byteSum = 0; // not part of these records
        p = PutHexBytes(p, data, byteSum);
        p = PutHexByte(p, NibbleSum(data));
        out.EndLine(p);
    });
    out.AppendLine(kTektronixEnd);
    return out.Take();
}

} // namespace zel::codecs
