#include "tools/TestData.h"

#include "buffers/HexList.h"

#include <algorithm>

namespace zel {

std::uint8_t TRandomBytes::Next() {
    seed_ = seed_ * 134775813u + 1u;
    const auto value = static_cast<std::uint8_t>((std::uint64_t(seed_) * 255u) >> 32);
    return value == 0x00 || value == 0xFF ? 0xA5 : value;
}

std::uint32_t FillRandom(THexList& buffer, TRandomBytes& random, std::uint32_t count) {
    count = std::min(count, buffer.Size());
    for (std::uint32_t address = 0; address < count; ++address)
        buffer.SetValue(address, random.Next());
    return count;
}

std::uint32_t FillPaged(THexList& flash, std::uint32_t pageSize, std::uint32_t flashSize) {
    if (pageSize == 0)
        return 0;
    const std::uint64_t pages = flashSize / pageSize;
    std::uint32_t written = 0;
    for (std::uint64_t i = 0; i < pages; ++i) {
        const std::uint64_t first = i * pageSize + i;
        if (first >= flash.Size())
            break;
        flash.SetValue(static_cast<std::uint32_t>(first), static_cast<std::uint8_t>(i));
        ++written;
        const std::uint64_t second = i * pageSize + (pageSize - 1) - i;
        if (second >= flash.Size())
            break;
        auto marker = static_cast<std::uint8_t>(~(i + 1) & 0xDF);
        if (i % 2 == 1)
            marker |= 0x80;
        flash.SetValue(static_cast<std::uint32_t>(second), marker);
        ++written;
    }
    return written;
}

std::uint32_t FillPagesCount(std::int64_t number, std::uint32_t pageSize, std::uint32_t flashSize) {
    if (number <= 0)
        return 0;
    // Beyond the Flash size it is all of Flash, so the product only needs to reach past it.
    const std::int64_t limit = flashSize;
    std::int64_t n = std::min(number, limit);
    if (pageSize != 0)
        n = std::min(n * static_cast<std::int64_t>(pageSize), limit);
    return static_cast<std::uint32_t>(n);
}

} // namespace zel
