#pragma once
// The steps the whole-text readers (Intel HEX, Motorola S-records) share: a record checked,
// summed and decoded straight from the file's text, eight or sixteen digits at a time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel::codecs::wholetext {

inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// One record's room (255 bytes, and what a step writes past them), for a walk that only
// detects.
inline constexpr std::size_t kScratchBytes = 256 + 32;

// Where a walk over a text of size characters puts the records' bytes: image's own room, made
// for the whole text (a record takes two digits a byte and more), or scratch without one.
inline std::uint8_t* ImageRoom(TTextImage* image, std::size_t size, std::uint8_t* scratch) {
    if (!image)
        return scratch;
    image->Bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size / 2 + 32);
    image->Runs.clear();
    image->Runs.reserve(size / 12 + 1);
    return image->Bytes.get();
}

// The record's line ends at data[end] with CR LF, LF or CR, or with the text: next becomes
// the start of the next line.
inline bool EndsLine(const char* data, std::size_t size, std::size_t end, std::size_t& next) {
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
    next = end;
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

// Checks the count digits at digits (an even number) and decodes each pair into a byte of
// out, which has room for four bytes more; their sum is added to sum. False when one is no
// hexadecimal digit.
inline bool DecodeDigits(const char* digits, std::size_t count, std::uint8_t* out, unsigned& sum) {
    std::uint64_t marks = 0;
    std::uint64_t nibbleSums = 0;
    // Whole words of eight digits, four bytes each, then the last zero to three pairs.
    const std::size_t wordEnd = kLittleEndian ? count & ~std::size_t{7} : 0;
    for (std::size_t at = 0, words = 0; at < wordEnd; at += 8, ++words) {
        // A byte of the sums takes the values of 17 words without overflowing.
        if (words % 16 == 0 && words != 0) {
            sum += NibbleByteSum(nibbleSums);
            nibbleSums = 0;
        }
        const std::uint64_t word = LoadEight(digits + at);
        marks |= NonHexDigitMarks(word);
        const std::uint64_t nibbles = DigitNibbles(word);
        nibbleSums += nibbles;
        const std::uint32_t four = PackNibbles(nibbles);
        std::memcpy(out + at / 2, &four, sizeof four);
    }
    sum += NibbleByteSum(nibbleSums);
    for (std::size_t at = wordEnd; at < count; at += 2) {
        const std::uint8_t high = hexdetail::DigitValue(digits[at]);
        const std::uint8_t low = hexdetail::DigitValue(digits[at + 1]);
        marks |= high | low;
        const auto byte = static_cast<std::uint8_t>(high << 4 | low);
        out[at / 2] = byte;
        sum += byte;
    }
    constexpr std::uint64_t ones = 0x0101010101010101u;
    return (marks & (ones * 0x80 | hexdetail::NotHex)) == 0;
}

// Sixteen characters at a time, in the machine's vector registers (GCC's and Clang's vector
// types; SSE2 on every x86-64).
typedef std::uint8_t TChars16 __attribute__((vector_size(16)));
typedef std::uint16_t TFields16 __attribute__((vector_size(16)));

inline TChars16 LoadSixteen(const char* p) {
    TChars16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A record of 21 bytes written as 42 digits (the usual record of 16 data bytes with its
// header and checksum): checks the digits at body and decodes them into the 21 bytes at out,
// on a little-endian machine; out has room for 29. False when one is no hexadecimal digit,
// or when checksum is set and the bytes do not sum to total modulo 256.
inline bool UsualRecord(const char* body, std::uint8_t* out, bool checksum, std::uint8_t total) {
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
    return static_cast<std::uint8_t>(((halves[0] + halves[1]) * 0x0001000100010001u) >> 48) ==
           total;
}

} // namespace zel::codecs::wholetext
