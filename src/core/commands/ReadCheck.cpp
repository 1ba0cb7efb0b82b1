#include "commands/ReadCheck.h"

#include <algorithm>
#include <cstdio>

namespace zel {

namespace {
constexpr std::size_t NamedAddresses = 8;

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%04Xh", static_cast<unsigned>(address));
    return text;
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(value));
    return text;
}
} // namespace

std::vector<std::uint32_t> ReadDifferences(std::span<const std::uint8_t> first,
                                           std::span<const std::uint8_t> second) {
    std::vector<std::uint32_t> differences;
    const std::size_t size = std::min(first.size(), second.size());
    for (std::size_t a = 0; a < size; ++a)
        if (first[a] != second[a])
            differences.push_back(static_cast<std::uint32_t>(a));
    return differences;
}

std::string ReadCheckFailure(std::string_view memory, std::span<const std::uint32_t> addresses) {
    std::string line = std::string(memory) + ": Read Check Failed at ";
    const std::size_t named = std::min(addresses.size(), NamedAddresses);
    for (std::size_t i = 0; i < named; ++i)
        line += (i ? ", " : "") + hexAddress(addresses[i]);
    if (addresses.size() > named)
        line += " and " + std::to_string(addresses.size() - named) + " more";
    line += " (" + std::to_string(addresses.size()) +
            (addresses.size() == 1 ? " byte differs" : " bytes differ") + " between two reads)";
    return line;
}

std::string ReadCheckFailure(std::string_view operation, std::string_view what, std::uint8_t first,
                             std::uint8_t second) {
    return std::string(operation) + ": Read Check Failed: " + std::string(what) + " read " +
           hexByte(first) + ", then " + hexByte(second);
}

} // namespace zel
