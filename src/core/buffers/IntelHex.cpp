// Intel HEX: ':' count(2) offset(4) type(2) data(2*count) checksum(2).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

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

// The record's line ends at data[end] with CR LF, LF or CR, or with the text: head.Next
// becomes the start of the next line.
bool EndsLine(const char* data, std::size_t size, std::size_t end, TRecordHead& head) {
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
    head.Next = end;
    return true;
}

// Sum modulo 256 of the bytes whose digit values nibbleSums holds by byte, in memory order
// (no byte's sum above 255).
constexpr std::uint8_t NibbleByteSum(std::uint64_t nibbleSums) {
    constexpr std::uint64_t evenBytes = 0x00FF00FF00FF00FFu;
    // A pair's first (high) digit lies in the lower byte on a little-endian machine.
    const std::uint64_t first =
        kLittleEndian ? nibbleSums & evenBytes : (nibbleSums >> 8) & evenBytes;
    const std::uint64_t second =
        kLittleEndian ? (nibbleSums >> 8) & evenBytes : nibbleSums & evenBytes;
    // 16 * high + low in each 16-bit field, then the four fields added in the top one.
    const std::uint64_t fields = (first << 4) + second;
    return static_cast<std::uint8_t>((fields * 0x0001000100010001u) >> 48);
}

// Sixteen characters at a time, in the machine's vector registers (GCC's and Clang's vector
// types; SSE2 on every x86-64).
typedef std::uint8_t TChars16 __attribute__((vector_size(16)));
typedef std::uint16_t TFields16 __attribute__((vector_size(16)));

TChars16 LoadSixteen(const char* p) {
    TChars16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The usual record, ':10' and 40 more digits: checks its 42 digits after the ':' at body and
// decodes them into the 21 bytes at out (count, offset, type, 16 data bytes, checksum), on a
// little-endian machine; out has room for 29. False when one is no hexadecimal digit, or when
// checksum is set and the bytes do not sum to 0 modulo 256.
bool UsualRecord(const char* body, std::uint8_t* out, bool checksum) {
    // Digits 0-15, 16-31 and 26-41: the last part overlaps the one before by three bytes.
    const TChars16 parts[3] = {LoadSixteen(body), LoadSixteen(body + 16), LoadSixteen(body + 26)};
    TFields16 bytes[3];
    auto valid = ~TChars16{} == ~TChars16{}; // every lane true
    for (int i = 0; i < 3; ++i) {
        const TChars16 c = parts[i];
        const auto isDigit = static_cast<TChars16>(c - '0') < 10;
        const auto isLetter = static_cast<TChars16>((c | 0x20) - 'a') < 6;
        valid &= isDigit | isLetter;
        // A digit's value: its low four bits, plus 9 for a letter.
        const TChars16 nibbles = (c & 0x0F) + (reinterpret_cast<const TChars16&>(isLetter) & 9);
        // Each pair as one 16-bit field, its first (high) digit in the low byte.
        const TFields16 pairs = reinterpret_cast<const TFields16&>(nibbles);
        bytes[i] = ((pairs & 0xFF) << 4) | (pairs >> 8);
    }
    std::uint64_t validWords[2];
    std::memcpy(validWords, &valid, sizeof validWords);
    if ((validWords[0] & validWords[1]) != ~std::uint64_t{0})
        return false;
    const auto& low = reinterpret_cast<const TChars16(&)[3]>(bytes);
    const TChars16 first = __builtin_shufflevector(low[0], low[1], 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                                   18, 20, 22, 24, 26, 28, 30);
    // The last part's eight bytes, then eight that only fill the room after the record.
    const TChars16 last = __builtin_shufflevector(low[2], low[0], 0, 2, 4, 6, 8, 10, 12, 14, 16, 18,
                                                  20, 22, 24, 26, 28, 30);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + 13, &last, sizeof last);
    if (!checksum)
        return true;
    // The 21 byte values in eight fields (the overlap counted once), then the fields added in
    // the top one.
    const TFields16 fields =
        bytes[0] + bytes[1] +
        (bytes[2] & TFields16{0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    std::uint64_t halves[2];
    std::memcpy(halves, &fields, sizeof halves);
    return static_cast<std::uint8_t>(((halves[0] + halves[1]) * 0x0001000100010001u) >> 48) == 0;
}

// The record whose ':' is at data[pos] is a record on a line of its own, of hexadecimal
// digits only, as long as its count says, and with the right checksum when checksum is set
// (the bytes after ':' sum to 0 modulo 256). head then holds its header, and out its data
// bytes (out has room for four bytes more than the count).
bool CheckRecord(const char* data, std::size_t size, std::size_t pos, bool checksum,
                 TRecordHead& head, std::uint8_t* out) {
    if (size - pos < 11 || data[pos] != ':')
        return false;
    const char* body = data + pos + 1;
    const std::uint64_t first = LoadEight(body);
    if (NonHexDigitMarks(first) != 0)
        return false;
    std::uint64_t nibbleSums = DigitNibbles(first);
    DecodeHead(body, nibbleSums, head);
    const std::size_t digits = 10 + 2 * head.Count;
    if (digits > size - pos - 1 || !EndsLine(data, size, pos + 1 + digits, head))
        return false;
    std::uint64_t marks = 0;
    unsigned sum = 0;
    // The words after the header's: checked, summed and decoded, four bytes each.
    auto addWord = [&](std::size_t at) {
        const std::uint64_t word = LoadEight(body + at);
        marks |= NonHexDigitMarks(word);
        const std::uint64_t nibbles = DigitNibbles(word);
        nibbleSums += nibbles;
        const std::uint32_t four = PackNibbles(nibbles);
        std::memcpy(out + (at - 8) / 2, &four, sizeof four);
    };
    // Whole words, then the last zero to three digit pairs.
    const std::size_t wordEnd = kLittleEndian ? digits & ~std::size_t{7} : 8;
    for (std::size_t at = 8, words = 1; at < wordEnd; at += 8, ++words) {
        // A byte of the sums takes the values of 17 words without overflowing.
        if (words % 16 == 0) {
            sum += NibbleByteSum(nibbleSums);
            nibbleSums = 0;
        }
        addWord(at);
    }
    sum += NibbleByteSum(nibbleSums);
    for (std::size_t at = wordEnd; at < digits; at += 2) {
        const std::uint8_t high = hexdetail::DigitValue(body[at]);
        const std::uint8_t low = hexdetail::DigitValue(body[at + 1]);
        marks |= high | low;
        const auto byte = static_cast<std::uint8_t>(high << 4 | low);
        out[(at - 8) / 2] = byte;
        sum += byte;
    }
    constexpr std::uint64_t ones = 0x0101010101010101u;
    if ((marks & (ones * 0x80 | hexdetail::NotHex)) != 0)
        return false;
    return !checksum || static_cast<std::uint8_t>(sum) == 0;
}

} // namespace

FileTypeCode DetectIntelText(std::string_view text, bool ignoreChecksums, TIntelImage* image) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    // Where the records' bytes go: the image, or one record's room when only detecting.
    std::uint8_t scratch[256 + 32];
    std::uint8_t* bytes = scratch;
    std::size_t filled = 0;
    if (image) {
        // A record has at least 11 characters and its line end, and two digits a byte.
        image->Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size / 2 + 32);
        image->Runs.clear();
        image->Runs.reserve(size / 12 + 1);
        bytes = image->Bytes.get();
    }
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
            if (!UsualRecord(data + pos + 1, out, !ignoreChecksums) ||
                !EndsLine(data, size, pos + 43, head))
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

void StoreIntelImage(const TIntelImage& image, THexList& buffer) {
    const std::span<std::uint8_t> values = buffer.Values();
    const std::uint8_t* bytes = image.Bytes.get();
    for (const TIntelImage::TRun& run : image.Runs) {
        const std::uint8_t* from = bytes + run.First;
        if (run.Address <= values.size() && run.Count <= values.size() - run.Address) {
            std::uint8_t* to = values.data() + run.Address;
            if (run.Count == 16)
                std::memcpy(to, from, 16);
            else
                std::memcpy(to, from, run.Count);
            continue;
        }
        // The bytes before the first one outside the buffer are stored; that one raises.
        for (std::uint32_t i = 0; i < run.Count; ++i)
            StoreByte(buffer, run.Address + i, from[i]);
    }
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
