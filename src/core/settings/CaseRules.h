#pragma once
// Name comparison without regard to letter case, as the system's INI files and registry
// compare section, ident, key and value names (ASCII letters), and the trimming of blanks
// around names and values read from files.

#include <iterator>
#include <string_view>

namespace zel {

inline char UpCaseAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpCaseAscii(a[i]) != UpCaseAscii(b[i]))
            return false;
    return true;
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
