// Tektronix ('/' records, 16-bit addresses) and Extended Tektronix ('%' records).

#include <cstdint>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"
#include "buffers/WholeText.h"

namespace zel::codecs {

namespace {

// Checks, loads and writes records whose checksums add the values of hexadecimal digits, not of
// bytes. The line-based detectors validate records up to the end record; the readers then index
// the same lines without checks of their own, so they must run only on lines their detector
// accepted. The text detectors check and decode in one pass over the raw text, filling an image
// when given one. The writers lay out each line in place from a buffer and close with a fixed end
// record.
constexpr std::string_view kExtendedEnd = "%0E81E800000000";
// Address 0000, count 00 and header checksum 00, with no data checksum after them: the form both
// detectors take as the end.
constexpr std::string_view kTektronixEnd = "/00000000";

// Sum of the values of the hexadecimal digits (not of bytes).
std::uint8_t NibbleSum(std::string_view digits) {
    unsigned sum = 0;
    for (char c : digits)
        sum += static_cast<unsigned>(HexDigit(c));
    // Sums wrap modulo 256, as the checksum field holds two digits. The digits must be checked
    // before, since HexDigit gives -1 for any other character.
    return static_cast<std::uint8_t>(sum);
}

// Takes the low digits nibbles of value, so leading zeros cost nothing: 2Bh with two digits gives
// 11 + 2 = 13.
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

// The whole-text readers' sums: checks the count digits at digits and adds their values to
// sum, eight a step; false when one is no hexadecimal digit.
bool AddDigitValues(const char* digits, std::size_t count, unsigned& sum) {
    std::uint64_t marks = 0;
    std::uint64_t values = 0;
    std::size_t at = 0;
    // Each word adds at most 15 to a byte of values, and 17 * 15 = 255 is the limit; emptying it
    // every 16 words keeps carries out of the neighbouring byte.
    for (std::size_t words = 0; at + 8 <= count; at += 8, ++words) {
        // A byte of the values takes 17 words without overflowing.
        if (words % 16 == 0 && words != 0) {
            sum += ByteSum(values);
            values = 0;
        }
        const std::uint64_t word = LoadEight(digits + at);
        marks |= NonHexDigitMarks(word);
        values += DigitNibbles(word);
    }
    // ByteSum is itself modulo 256, so sum is right only in its low byte; callers cast it before
    // comparing.
    sum += ByteSum(values);
    for (; at < count; ++at) {
        const std::uint8_t value = hexdetail::DigitValue(digits[at]);
        marks |= value;
        sum += value;
    }
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // The word loop leaves marks in the top bit of any byte, the tail loop in the high nibble of
    // the lowest one; the mask covers both and ignores the tail's valid values 0 to 15.
    return (marks & (ones * 0x80 | hexdetail::NotHex)) == 0;
}

// The byte written as the two digits at p, or NotHex when one is no hexadecimal digit.
unsigned DigitPair(const char* p) {
    const std::uint8_t high = hexdetail::DigitValue(p[0]);
    const std::uint8_t low = hexdetail::DigitValue(p[1]);
    // The failure value is F00h, above any byte, so comparing it with a sum cast to eight bits
    // fails without a separate test.
    return ((high | low) & hexdetail::NotHex) != 0 ? hexdetail::NotHex << 4 : high << 4 | low;
}

// Decodes the count bytes written as digits at p (checked before) into the image.
void AddRun(TTextImage* image, std::uint8_t* bytes, std::size_t& filled, std::uint64_t address,
            const char* p, std::size_t count) {
    if (!image || count == 0)
        return;
    unsigned sum = 0; // not part of these records
    // DecodeDigits may write up to four bytes past the run; the next run overwrites them, and
    // ImageRoom leaves spare room after the last.
    wholetext::DecodeDigits(p, 2 * count, bytes + filled, sum);
    image->Runs.push_back(
        {address, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(filled)});
    filled += count;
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
        // Symbol records are passed over before the digit, length and checksum tests, and do not
        // set code: lines holding nothing else give 0.
        if (type == '3')
            continue; // symbol record
        if (type != '6' && type != '8')
            return Reject(bad, i, kUnknownType);
        std::string_view body = line.substr(1);
        if (!AllHexDigits(body))
            return Reject(bad, i, kNotHex);
        // The length counts the characters after '%', itself included, so a record has at most 255
        // of them.
        if (HexValue(body, 0, 2) != body.size())
            return Reject(bad, i, kWrongLength);
        // The address length digit and its address must lie on the line.
        if (body.size() < 6 || body.size() < 6 + static_cast<std::size_t>(HexDigit(body[5])))
            return Reject(bad, i, kWrongLength);
        if (!ignoreChecksums) {
            // Skips the checksum's own digits at 3 and 4. For the end record 0E81E800000000 that
            // is 0 + 14 + 8, then 8 and zeros: 30, or 1Eh.
            std::uint8_t sum =
                static_cast<std::uint8_t>(NibbleSum(body.substr(0, 3)) + NibbleSum(body.substr(5)));
            if (sum != HexByteAt(body, 3))
                return Reject(bad, i, kBadChecksum);
        }
        code = ftExtendedTektronix;
        // The end record settles the answer; lines after it are not looked at.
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
        // Positions here are one higher than in the detector's body, because line still has its
        // '%'.
        std::size_t addressDigits = static_cast<std::size_t>(HexDigit(line[6]));
        std::uint64_t address = HexValue(line, 7, addressDigits);
        std::size_t first = 7 + addressDigits;
        // The division drops an odd last digit, as the text detector does.
        store.Bytes(address, line, first, (line.size() - first) / 2);
    }
}

// Stricter than the line version: a blank line or a symbol record gives 0. Runs of earlier records
// may already be in image by then, so its content counts only with a nonzero result.
FileTypeCode DetectExtendedTektronixText(std::string_view text, bool ignoreChecksums,
                                         TTextImage* image) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint8_t scratch[wholetext::kScratchBytes];
    std::uint8_t* const bytes = wholetext::ImageRoom(image, size, scratch);
    std::size_t filled = 0;
    FileTypeCode code = 0;
    for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
        // '%', then length characters: the length, the type, the checksum, the address
        // length, the address and the data.
        if (size - pos < 7 || data[pos] != '%')
            return 0;
        const char* body = data + pos + 1;
        const unsigned length = DigitPair(body);
        const char type = body[2];
        // The bound on length comes first, so that EndsLine and the digit sum stay inside the
        // text. EndsLine also sets next, which moves the loop on.
        if (length > size - pos - 1 || length < 6 || (type != '6' && type != '8') ||
            !wholetext::EndsLine(data, size, pos + 1 + length, next))
            return 0;
        unsigned sum = 0;
        // Covers the whole body, so the length, checksum and address digits read through DigitPair
        // and DigitValue are proved hexadecimal here.
        if (!AddDigitValues(body, length, sum))
            return 0;
        const std::size_t addressDigits = hexdetail::DigitValue(body[5]);
        if (length < 6 + addressDigits)
            return 0;
        // The checksum is the sum of every other digit's value.
        const unsigned checksum = DigitPair(body + 3);
        // The sum may have wrapped below these digits; unsigned subtraction wraps too, and the
        // cast below still gives the right value modulo 256.
        sum -= checksum >> 4;
        sum -= checksum & 0x0F;
        if (!ignoreChecksums && static_cast<std::uint8_t>(sum) != checksum)
            return 0;
        code = ftExtendedTektronix;
        if (type == '8')
            return code;
        // An odd last digit is no byte.
        const std::size_t first = 6 + addressDigits;
        AddRun(image, bytes, filled, HexValue({body, length}, 6, addressDigits), body + first,
               (length - first) / 2);
    }
    return code;
}

std::string WriteExtendedTektronix(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 49));
    ForEachDataLine(buffer, used, [&](std::uint32_t address, std::span<const std::uint8_t> data) {
        // Five address digits cover 1 MiB; wider addresses get eight.
        int addressDigits = address > 0xFFFFF ? 8 : 5;
        // Everything after '%': 16 bytes with five address digits give 32 + 6 + 5 = 43, written
        // 2B. It must fit two digits, so eight address digits allow at most 120 data bytes.
        std::size_t length = 2 * data.size() + 6 + static_cast<std::size_t>(addressDigits);
        char* line = out.Line();
        // '%', length, type and checksum come first; the body after them is summed first.
        char* body = line + 6;
        char* p = PutHex(body, static_cast<unsigned>(addressDigits), 1);
        p = PutHex(p, address, addressDigits);
        std::uint8_t byteSum = 0; // not part of these records
        p = PutHexBytes(p, data, byteSum);
        // The 6 is the type digit's value. One byte A5h at 100h has length 0D: 13 + 6 + 5 + 1 + 15
        // = 40, giving the line %0D628500100A5.
        std::uint8_t sum = static_cast<std::uint8_t>(
            NibbleSum(length, 2) + 6 + NibbleSum(static_cast<std::uint64_t>(addressDigits), 1) +
            NibbleSum(address, addressDigits) + NibbleSum(data));
        line[0] = '%';
        PutHexByte(line + 1, static_cast<std::uint8_t>(length));
        line[3] = '6';
        PutHexByte(line + 4, sum);
        out.EndLine(p);
    });
    // Added whatever the buffer holds, so a file without data is still recognized by its end
    // record.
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
        // Six digits sum to at most 90, so this never wraps.
        if (NibbleSum(body.substr(0, 6)) != HexByteAt(body, 6))
            return Reject(bad, i, kBadHeaderChecksum); // counted whatever ignoreChecksums says
        std::size_t count = HexByteAt(body, 4);
        // Only the bare header ends the file here. A count of zero followed by a data checksum
        // goes through the tests below as an ordinary record.
        if (count == 0 && body.size() == 8)
            return ftTektronix;
        // In digit pairs: two for the address, one each for count and header checksum, the data,
        // one for its checksum. A count of 16 needs 21 pairs, 42 digits.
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
        // Stops at any zero count, also one with a data checksum, although the detector goes on
        // checking the lines after it.
        if (count == 0)
            return;
        store.Bytes(address, line, 9, count);
    }
}

FileTypeCode DetectTektronixText(std::string_view text, bool ignoreChecksums, TTextImage* image) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::uint8_t scratch[wholetext::kScratchBytes];
    std::uint8_t* const bytes = wholetext::ImageRoom(image, size, scratch);
    std::size_t filled = 0;
    FileTypeCode code = 0;
    // The line reader stops at the first record without data.
    bool reading = true;
    for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
        // '/', the address, the count, the header's checksum (counted always), then the data
        // and its checksum.
        if (size - pos < 9 || data[pos] != '/')
            return 0;
        const char* body = data + pos + 1;
        unsigned headSum = 0;
        const unsigned headCheck = DigitPair(body + 6);
        // A header checksum that is not hexadecimal makes headCheck F00h, which no eight-bit sum
        // equals.
        if (!AddDigitValues(body, 6, headSum) || static_cast<std::uint8_t>(headSum) != headCheck)
            return 0;
        const unsigned count = DigitPair(body + 4);
        // If the line does not end right after the header, next is left alone and the record must
        // pass as one with zero data bytes and a checksum.
        if (count == 0 && wholetext::EndsLine(data, size, pos + 9, next))
            return ftTektronix; // the end record
        const std::size_t digits = 10 + 2 * std::size_t{count};
        if (digits > size - pos - 1 || !wholetext::EndsLine(data, size, pos + 1 + digits, next))
            return 0;
        unsigned dataSum = 0;
        const unsigned dataCheck = DigitPair(body + digits - 2);
        // The data checksum's digits lie outside the summed range, so they are tested here, even
        // when checksums are ignored.
        if (!AddDigitValues(body + 8, 2 * std::size_t{count}, dataSum) || dataCheck > 0xFF ||
            (!ignoreChecksums && static_cast<std::uint8_t>(dataSum) != dataCheck))
            return 0;
        code = ftTektronix;
        // Once false it stays false: later records are still checked and can reject the text, but
        // add no runs.
        reading = reading && count != 0;
        if (reading)
            AddRun(image, bytes, filled, HexValue({body, 4}, 0, 4), body + 8, count);
    }
    return code;
}

std::string WriteTektronix(const THexList& buffer) {
    const std::uint32_t used = buffer.UsedLength();
    TTextOut out(TextEstimate(used, 47));
    ForEachDataLine(buffer, used, [&](std::uint32_t address, std::span<const std::uint8_t> data) {
        // Tests the last byte, not the first: 16 bytes at FFF0h end at FFFFh and pass, while at
        // FFF8h they would end at 10007h. The throw abandons the lines built so far.
        if (address + data.size() - 1 > 0xFFFF)
            throw EFormatRange("Tektronix records address 64 KiB only");
        auto count = static_cast<std::uint8_t>(data.size());
        char* p = out.Line();
        *p++ = '/';
        p = PutHex(p, address, 4);
        p = PutHexByte(p, count);
        // For 16 bytes at 0100h the digits 0100 and 10 sum to 2, so the header reads /01001002.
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
