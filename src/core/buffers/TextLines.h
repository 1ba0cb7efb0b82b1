#pragma once
// Program files as lists of lines, and the hexadecimal digit helpers every format shares.
// The helpers work from tables: they run once per character of files of a megabyte.

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zel {

// Splits text at CR, LF or CR LF. A last line without an end counts; no trailing empty line.
// The views point into text.
std::vector<std::string_view> SplitLines(std::string_view text);

namespace hexdetail {

inline constexpr std::uint8_t NotHex = 0xF0; // the high nibble marks a character that is no digit

constexpr std::array<std::uint8_t, 256> MakeDigitValues() {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (c >= '0' && c <= '9')
            values[c] = static_cast<std::uint8_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
        else
            values[c] = NotHex;
    }
    return values;
}

inline constexpr std::array<std::uint8_t, 256> DigitValues = MakeDigitValues();

constexpr std::uint8_t DigitValue(char c) {
    return DigitValues[static_cast<unsigned char>(c)];
}

// "000102...FEFF": the two upper-case digits of every byte value.
constexpr std::array<char, 512> MakeDigitPairs() {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = digits[b >> 4];
        pairs[2 * b + 1] = digits[b & 0x0F];
    }
    return pairs;
}

inline constexpr std::array<char, 512> DigitPairs = MakeDigitPairs();

} // namespace hexdetail

// Value of one hexadecimal digit (either case), or -1.
constexpr int HexDigit(char c) {
    std::uint8_t value = hexdetail::DigitValue(c);
    return value == hexdetail::NotHex ? -1 : value;
}

// Eight characters from p as one word, in memory order.
inline std::uint64_t LoadEight(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The top bit of each byte of word that is no hexadecimal digit, all eight at once: a byte
// below 80h is compared by adding a constant that carries into its top bit. A byte of 80h
// or more marks itself (its carry may spoil the next byte's answer, not the verdict).
constexpr std::uint64_t NonHexDigitMarks(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = ones * 0x80;
    std::uint64_t folded = word | ones * 0x20; // 'A'..'F' onto 'a'..'f'
    std::uint64_t digit = (word + ones * (0x80 - '0')) & ~(word + ones * (0x80 - '9' - 1));
    std::uint64_t letter = (folded + ones * (0x80 - 'a')) & ~(folded + ones * (0x80 - 'f' - 1));
    return (word | ~(digit | letter)) & tops;
}

constexpr bool AllHexDigits(std::string_view text) {
    if (!std::is_constant_evaluated() && text.size() >= 8) {
        // Eight at a time; the last word overlaps the one before it.
        const char* p = text.data();
        const std::size_t last = text.size() - 8;
        std::uint64_t marks = NonHexDigitMarks(LoadEight(p + last));
        std::size_t i = 0;
        // A long text (a binary image) is given up on at its first block with a non-digit.
        for (; i + 256 <= last; i += 256) {
            for (std::size_t k = 0; k < 256; k += 8)
                marks |= NonHexDigitMarks(LoadEight(p + i + k));
            if (marks != 0)
                return false;
        }
        for (; i < last; i += 8)
            marks |= NonHexDigitMarks(LoadEight(p + i));
        return marks == 0;
    }
    std::uint8_t marks = 0;
    for (char c : text)
        marks |= hexdetail::DigitValue(c);
    return (marks & hexdetail::NotHex) == 0;
}

// The value of each of the eight hexadecimal digits in word (checked before), one per byte.
constexpr std::uint64_t DigitNibbles(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    // Letters have bit 6 set and 1..6 in their low nibble: +9 gives 10..15.
    return (word & ones * 0x0F) + ((word >> 6) & ones) * 9;
}

// The four bytes of eight digit values in memory order (DigitNibbles), first byte lowest, on
// a little-endian machine.
constexpr std::uint32_t PackNibbles(std::uint64_t nibbles) {
    constexpr std::uint64_t evenBytes = 0x00FF00FF00FF00FFu;
    std::uint64_t bytes = ((nibbles & evenBytes) << 4) | ((nibbles >> 8) & evenBytes);
    bytes = (bytes | (bytes >> 8)) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(bytes | (bytes >> 16));
}

// The four bytes written as the eight hexadecimal digits in word (checked before), first
// byte lowest, as they lie in memory on a little-endian machine.
constexpr std::uint32_t DecodeEightDigits(std::uint64_t word) {
    return PackNibbles(DigitNibbles(word));
}

// Value of count digits at pos; the caller has checked that they exist and are hexadecimal.
constexpr std::uint64_t HexValue(std::string_view text, std::size_t pos, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 4) | hexdetail::DigitValue(text[pos + i]);
    return value;
}

constexpr std::uint8_t HexByteAt(std::string_view text, std::size_t pos) {
    return static_cast<std::uint8_t>((hexdetail::DigitValue(text[pos]) << 4) |
                                     hexdetail::DigitValue(text[pos + 1]));
}

// Appends value as digits upper-case hexadecimal digits.
void AppendHex(std::string& out, std::uint64_t value, int digits);

// Writes the two upper-case digits of b at out; gives the position after them.
inline char* PutHexByte(char* out, std::uint8_t b) {
    std::memcpy(out, &hexdetail::DigitPairs[2 * std::size_t{b}], 2);
    return out + 2;
}

// Writes value as digits upper-case hexadecimal digits at out; gives the position after them.
inline char* PutHex(char* out, std::uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[i] = hexdetail::DigitPairs[2 * (value & 0x0F) + 1];
    return out + digits;
}

// Sum of the eight bytes of eight, modulo 256.
constexpr std::uint8_t ByteSum(std::uint64_t eight) {
    constexpr std::uint64_t evenBytes = 0x00FF00FF00FF00FFu;
    std::uint64_t pairs = (eight & evenBytes) + ((eight >> 8) & evenBytes);
    return static_cast<std::uint8_t>((pairs * 0x0001000100010001u) >> 48);
}

namespace hexdetail {

// Sixteen bytes at a time, in the machine's vector registers (GCC's and Clang's vector types;
// SSE2 on every x86-64).
typedef std::uint8_t TBytes16 __attribute__((vector_size(16)));
typedef std::int8_t TSignedBytes16 __attribute__((vector_size(16)));
typedef std::uint16_t TFields16 __attribute__((vector_size(16)));

} // namespace hexdetail

// Writes the digits of the 16 bytes at data (a full record) at out and adds the bytes to sum;
// gives the position after them.
inline char* PutHexSixteen(char* out, const std::uint8_t* data, std::uint8_t& sum) {
    using hexdetail::TBytes16;
    using hexdetail::TFields16;
    TBytes16 bytes;
    std::memcpy(&bytes, data, sizeof bytes);
    // The bytes added in pairs into eight 16-bit fields, then the fields in the top one.
    const auto& pairs = reinterpret_cast<const TFields16&>(bytes);
    const TFields16 fields = (pairs & 0xFF) + (pairs >> 8);
    std::uint64_t halves[2];
    std::memcpy(halves, &fields, sizeof halves);
    sum = static_cast<std::uint8_t>(sum + (((halves[0] + halves[1]) * 0x0001000100010001u) >> 48));
    const TBytes16 highs = bytes >> 4;
    const TBytes16 lows = bytes & 0x0F;
    // Each byte's high digit, then its low one.
    const TBytes16 first = __builtin_shufflevector(highs, lows, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20,
                                                   5, 21, 6, 22, 7, 23);
    const TBytes16 second = __builtin_shufflevector(highs, lows, 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                    28, 13, 29, 14, 30, 15, 31);
    // '0'..'9', and 'A'..'F' seven characters on.
    auto digits = [](TBytes16 nibbles) {
        // Compared as signed lanes: the machine has that comparison (the values are below 16).
        const auto letter = reinterpret_cast<const hexdetail::TSignedBytes16&>(nibbles) > 9;
        return nibbles + '0' + (reinterpret_cast<const TBytes16&>(letter) & 7);
    };
    const TBytes16 text[2] = {digits(first), digits(second)};
    std::memcpy(out, text, sizeof text);
    return out + 32;
}

// Writes the digits of data at out and adds its bytes to sum; gives the position after them.
inline char* PutHexBytes(char* out, std::span<const std::uint8_t> data, std::uint8_t& sum) {
    if (data.size() == 16)
        return PutHexSixteen(out, data.data(), sum);
    for (std::uint8_t b : data) {
        out = PutHexByte(out, b);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return out;
}

} // namespace zel
