// Motorola S-records: 'S' type(1) count(2) address data checksum, where count is the number
// of bytes after the count field.

#include <cstdint>
#include <type_traits>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"
#include "buffers/WholeText.h"

namespace zel::codecs {

namespace {

constexpr std::string_view kEndRecord = "S9030000FC";

// The last byte is the ones' complement of the sum of count, address and data bytes.
bool ChecksumMatches(std::string_view body) {
    std::size_t bytes = body.size() / 2;
    return static_cast<std::uint8_t>(~SumBeforeChecksum(body)) == HexByteAt(body, 2 * (bytes - 1));
}

std::size_t AddressBytes(char type) {
    switch (type) {
    case '1':
        return 2;
    case '2':
        return 3;
    case '3':
        return 4;
    default:
        return 0;
    }
}

// A record of addressBytes address bytes and at most 16 data bytes.
template <std::size_t addressBytes>
void AppendRecord(TTextOut& out, std::uint32_t address, std::span<const std::uint8_t> data) {
    constexpr char type = '0' + addressBytes - 1;
    auto count = static_cast<std::uint8_t>(data.size() + addressBytes + 1);
    std::uint8_t sum = count;
    char* p = out.Line();
    *p++ = 'S';
    *p++ = type;
    p = PutHexByte(p, count);
    for (std::size_t i = addressBytes; i-- > 0;) {
        auto b = static_cast<std::uint8_t>(address >> (8 * i));
        p = PutHexByte(p, b);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    p = PutHexBytes(p, data, sum);
    out.EndLine(PutHexByte(p, static_cast<std::uint8_t>(~sum)));
}

// Calls write with the address bytes (a std::integral_constant) of a record at address: the
// width only grows, S1 up to 64 KiB, then S2, then S3 past 16 MiB.
template <class Write> void WithAddressWidth(std::uint32_t address, Write&& write) {
    if (address > 0xFFFFFF)
        write(std::integral_constant<std::size_t, 4>{});
    else if (address > 0xFFFF)
        write(std::integral_constant<std::size_t, 3>{});
    else
        write(std::integral_constant<std::size_t, 2>{});
}

// What a record of type does to the code of the records before it (code).
enum class TRecordStep { Next, End, Unknown };

TRecordStep TakeRecord(char type, FileTypeCode& code) {
    switch (type) {
    case '0':
    case '1':
        if (code == 0)
            code = ftMotorolaEXORciser;
        return TRecordStep::Next;
    case '2':
        if (code < ftMotorolaEXORmacs)
            code = ftMotorolaEXORmacs;
        return TRecordStep::Next;
    case '3':
    case '7':
        code = ftMotorola32;
        return TRecordStep::Next;
    case '5':
    case '6':
        // Record counts, written by peers by default; they carry no data.
        return TRecordStep::Next;
    case '8':
        // End of a file with 24-bit addresses (avr-objcopy above 64 KiB).
        if (code < ftMotorolaEXORmacs)
            code = ftMotorolaEXORmacs;
        return TRecordStep::End;
    case '9':
        if (code == 0)
            code = ftMotorolaEXORciser;
        return TRecordStep::End;
    default: // S4
        return TRecordStep::Unknown;
    }
}

// The record whose count digits start at body, with room digits to the text's end: its count,
// when it is at least 3 (the shortest record DetectMotorola takes), its digits are all
// hexadecimal and, when checksum is set, its bytes sum to FFh; else 0. out gets its bytes from
// the count on (it has room for four more). Kept out of the walk's loop, whose usual record
// needs the registers.
[[gnu::noinline]] std::size_t CheckRecord(const char* body, std::size_t room, bool checksum,
                                          std::uint8_t* out) {
    const std::uint8_t high = hexdetail::DigitValue(body[0]);
    const std::uint8_t low = hexdetail::DigitValue(body[1]);
    const auto count = static_cast<std::size_t>(high << 4 | low);
    if (((high | low) & hexdetail::NotHex) != 0 || count < 3 || 2 * count + 2 > room)
        return 0;
    unsigned sum = 0;
    if (!wholetext::DecodeDigits(body, 2 * count + 2, out, sum) ||
        (checksum && static_cast<std::uint8_t>(sum) != 0xFF))
        return 0;
    return count;
}

} // namespace

FileTypeCode DetectMotorola(std::span<const std::string_view> lines, bool ignoreChecksums,
                            TBadRecord& bad) {
    FileTypeCode code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty())
            continue;
        // The mark and the type digit are tested as written: a lower-case 's' is no record.
        if (line[0] != 'S')
            return Reject(bad, i, line[0] == 's' ? kLowerCaseMark : kNoRecordMark);
        if (line.size() < 10)
            return Reject(bad, i, kCutShort);
        if (line[1] < '0' || line[1] > '9')
            return Reject(bad, i, kUnknownType);
        std::string_view body = line.substr(2);
        if (!AllHexDigits(body))
            return Reject(bad, i, kNotHex);
        if (body.size() % 2 != 0)
            return Reject(bad, i, kOddDigits);
        if (body.size() / 2 - 1 != HexByteAt(body, 0))
            return Reject(bad, i, kWrongLength);
        if (!ignoreChecksums && !ChecksumMatches(body))
            return Reject(bad, i, kBadChecksum);
        switch (TakeRecord(line[1], code)) {
        case TRecordStep::Next:
            break;
        case TRecordStep::End:
            return code;
        case TRecordStep::Unknown:
            return Reject(bad, i, kUnknownType);
        }
    }
    return code;
}

void ReadMotorola(std::span<const std::string_view> lines, FileTypeCode, THexList& buffer) {
    THexStore store(buffer);
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        char type = line[1];
        // Detection stops at S8 and S9, so nothing after them has been checked.
        if (type == '8' || type == '9')
            return;
        std::size_t addressBytes = AddressBytes(type);
        if (addressBytes == 0)
            continue;
        std::string_view body = line.substr(2);
        std::size_t count = HexByteAt(body, 0);
        if (count < addressBytes + 1)
            continue; // too short to hold an address: no data
        std::uint64_t address = HexValue(body, 2, 2 * addressBytes);
        std::size_t dataBytes = count - addressBytes - 1;
        store.Bytes(address, body, 2 + 2 * addressBytes, dataBytes);
    }
}

FileTypeCode DetectMotorolaText(std::string_view text, bool ignoreChecksums, TTextImage* image) {
    using wholetext::kLittleEndian;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint8_t scratch[wholetext::kScratchBytes];
    std::uint8_t* const bytes = wholetext::ImageRoom(image, size, scratch);
    std::size_t filled = 0;
    FileTypeCode code = 0;
    for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
        // The mark, the type digit and the count, then at least three bytes (the shortest
        // record DetectMotorola takes), all of them on the record's own line.
        if (size - pos < 10 || data[pos] != 'S' || data[pos + 1] < '0' || data[pos + 1] > '9')
            return 0;
        const char type = data[pos + 1];
        const char* body = data + pos + 2;
        std::uint8_t* out = bytes + filled;
        std::size_t count = 0;
        if (kLittleEndian && type == '2' && body[0] == '1' && body[1] == '4' && size - pos >= 44) {
            // 24-bit address and sixteen data bytes, the usual record past 64 KiB: its 42
            // digits in vector steps.
            if (!wholetext::UsualRecord(body, out, !ignoreChecksums, 0xFF))
                return 0;
            count = 0x14;
        } else {
            count = CheckRecord(body, size - pos - 2, !ignoreChecksums, out);
            if (count == 0)
                return 0;
        }
        if (!wholetext::EndsLine(data, size, pos + 2 * count + 4, next))
            return 0;
        switch (TakeRecord(type, code)) {
        case TRecordStep::Next:
            break;
        case TRecordStep::End:
            return code;
        case TRecordStep::Unknown:
            return 0;
        }
        // A record too short for its address carries no data.
        const std::size_t addressBytes = AddressBytes(type);
        if (image && addressBytes != 0 && count > addressBytes + 1) {
            std::uint64_t address = 0;
            for (std::size_t i = 1; i <= addressBytes; ++i)
                address = address << 8 | out[i];
            image->Runs.push_back({address, static_cast<std::uint32_t>(count - addressBytes - 1),
                                   static_cast<std::uint32_t>(filled + 1 + addressBytes)});
            filled += count + 1;
        }
    }
    return code;
}

std::string WriteMotorola(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 48));
    ForEachDataRun(
        buffer, used,
        [&](std::uint32_t address, const std::uint8_t* data, std::uint32_t lines) {
            // A run lies in one 64 KiB window: its first address sets the width for all of it.
            WithAddressWidth(address, [&](auto width) {
                for (std::uint32_t i = 0; i < lines; ++i)
                    AppendRecord<decltype(width)::value>(out, address + 16 * i,
                                                         {data + 16 * i, 16});
            });
        },
        [&](std::uint32_t address, std::span<const std::uint8_t> bytes) {
            WithAddressWidth(address, [&](auto width) {
                AppendRecord<decltype(width)::value>(out, address, bytes);
            });
        });
    out.AppendLine(kEndRecord);
    return out.Take();
}

} // namespace zel::codecs
