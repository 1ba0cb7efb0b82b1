#pragma once
// Reads that can be trusted: a read from the chip is taken a second time and the two are
// compared before the read counts, so a byte the link garbled fails the read instead of
// ending up in the buffer and a saved file.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// The addresses where the two reads differ (over the shorter of the two).
std::vector<std::uint32_t> ReadDifferences(std::span<const std::uint8_t> first,
                                           std::span<const std::uint8_t> second);

// The failure line of a memory read whose two reads differ at `addresses` (not empty):
// "Flash: Read Check Failed at 0012h, 0340h (2 bytes differ between two reads)"; the first
// eight addresses are named.
std::string ReadCheckFailure(std::string_view memory, std::span<const std::uint32_t> addresses);

// The failure line of a byte (a fuse or lock byte) read twice with two answers:
// "Fuses: Read Check Failed: High Fuse read D9h, then 59h".
std::string ReadCheckFailure(std::string_view operation, std::string_view what, std::uint8_t first,
                             std::uint8_t second);

} // namespace zel
