#pragma once
// The one comparison of names without regard to letter case, for every layer: INI and
// registry names, device and hardware names, command-line keywords, file names in the
// program folder. Only ASCII letters fold, as the system's files compare them. Also the
// trimming of blanks around names and values read from files.

#include <iterator>
#include <string>
#include <string_view>

namespace zel {

constexpr char UpCaseAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

constexpr char LowCaseAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

constexpr bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpCaseAscii(a[i]) != UpCaseAscii(b[i]))
            return false;
    return true;
}

// Orders names as the catalogue lists them: letters folded to lower case, then by byte.
constexpr bool LessText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowCaseAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowCaseAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// Orders names as people read them: letters folded to lower case and each run of digits by
// its number, so "ATmega8" comes before "ATmega16" and "ATmega128". Names equal that way
// (leading zeros, letter case) fall back to LessText and then to their bytes.
constexpr bool LessNatural(std::string_view a, std::string_view b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            while (x.size() > 1 && x.front() == '0')
                x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0')
                y.remove_prefix(1);
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
            continue;
        }
        const auto x = static_cast<unsigned char>(LowCaseAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowCaseAscii(b[j]));
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    if (LessText(a, b) || LessText(b, a))
        return LessText(a, b);
    return a < b;
}

inline bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

inline std::string UpperCaseAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = UpCaseAscii(c);
    return result;
}

// The first of items whose Name is the same text as name, or null.
template <class TItems>
auto FindNamed(TItems& items, std::string_view name) -> decltype(&*std::begin(items)) {
    for (auto& item : items)
        if (SameText(item.Name, name))
            return &item;
    return nullptr;
}

inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace zel
