#pragma once
// Generated buffer contents for testing programmers and devices: pseudo-random bytes and the
// paged test pattern. They change values only, never statuses, and do not clear first.

#include <cstdint>

namespace zel {

class THexList;

// The run-time's pseudo-random generator, never seeded: every start of the program draws the
// same sequence. One lives as long as the program, so later fills continue the sequence.
class TRandomBytes {
public:
    // x := x * 134775813 + 1 (mod 2^32), value (x * 255) >> 32 in 0..254; a drawn 0 becomes
    // 0xA5, so no byte is 0x00 or 0xFF.
    std::uint8_t Next();

private:
    std::uint32_t seed_ = 0;
};

// Addresses 0 .. count - 1 (limited to the buffer's size) get the next bytes; returns how
// many were written.
std::uint32_t FillRandom(THexList& buffer, TRandomBytes& random, std::uint32_t count);

// For page i of pageSize bytes (i = 0 .. flashSize / pageSize - 1): address i * P + i := i
// and address i * P + P - 1 - i := NOT (i + 1) AND 0xDF, bit 7 set for odd i. Stops at the
// first address outside the buffer. Returns the number of markers written.
std::uint32_t FillPaged(THexList& flash, std::uint32_t pageSize, std::uint32_t flashSize);

// The Flash byte count "Fill With X Pages of Data" fills for an entered number: pages when
// the device has a page size, bytes otherwise; 0 for a negative number, at most flashSize.
std::uint32_t FillPagesCount(std::int64_t number, std::uint32_t pageSize, std::uint32_t flashSize);

} // namespace zel
