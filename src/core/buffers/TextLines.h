#pragma once
// Program files as lists of lines, and the hexadecimal digit helpers every format shares.
// The helpers work from tables: they run once per character of files of a megabyte.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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

constexpr bool AllHexDigits(std::string_view text) {
    std::uint8_t marks = 0;
    for (char c : text)
        marks |= hexdetail::DigitValue(c);
    return (marks & hexdetail::NotHex) == 0;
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

} // namespace zel
