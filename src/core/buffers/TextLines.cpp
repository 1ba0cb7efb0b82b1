#include "buffers/TextLines.h"

#include <algorithm>

namespace zel {

namespace {

const char* FindOrEnd(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty())
        return lines;
    // Program files have lines of some 40 characters; the guess only saves regrowing.
    lines.reserve(text.size() / 32 + 1);
    const char* p = text.data();
    const char* const end = p + text.size();
    // The next CR and the next LF at or after p; each search runs over the text once.
    const char* nextCR = FindOrEnd(p, end, '\r');
    const char* nextLF = FindOrEnd(p, end, '\n');
    while (p < end) {
        const char* lineEnd = std::min(nextCR, nextLF);
        lines.emplace_back(p, static_cast<std::size_t>(lineEnd - p));
        if (lineEnd == end)
            break;
        const char* next = lineEnd + 1;
        if (*lineEnd == '\r' && next < end && *next == '\n')
            ++next;
        if (nextCR < next)
            nextCR = FindOrEnd(next, end, '\r');
        if (nextLF < next)
            nextLF = FindOrEnd(next, end, '\n');
        p = next;
    }
    return lines;
}

void AppendHex(std::string& out, std::uint64_t value, int digits) {
    char text[16];
    out.append(text, PutHex(text, value, digits));
}

} // namespace zel
