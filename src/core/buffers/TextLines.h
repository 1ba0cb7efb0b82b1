#pragma once
// Program files as lists of lines, and the hexadecimal digit helpers every format shares.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Splits text at CR, LF or CR LF. A last line without an end counts; no trailing empty line.
// The views point into text.
std::vector<std::string_view> SplitLines(std::string_view text);

// Value of one hexadecimal digit (either case), or -1.
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr bool AllHexDigits(std::string_view text) {
    for (char c : text)
        if (HexDigit(c) < 0)
            return false;
    return true;
}

// Value of count digits at pos; the caller has checked that they exist and are hexadecimal.
constexpr std::uint64_t HexValue(std::string_view text, std::size_t pos, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 4) | static_cast<std::uint64_t>(HexDigit(text[pos + i]));
    return value;
}

constexpr std::uint8_t HexByteAt(std::string_view text, std::size_t pos) {
    return static_cast<std::uint8_t>(HexValue(text, pos, 2));
}

// Appends value as digits upper-case hexadecimal digits.
void AppendHex(std::string& out, std::uint64_t value, int digits);

} // namespace zel
