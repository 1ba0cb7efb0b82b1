#pragma once
// The floor of a double without a call into the C maths library. Built for the x86-64
// baseline (no SSE4.1 rounding instruction), std::floor is such a call, and the first one
// maps the 64 KiB run of libm's code around it: for the window, one floor on its start-up
// path was that much resident code. Exact for every value whose floor fits an int64
// (coordinates, clock counts), as the callers' conversions already required.

#include <cstdint>

namespace zel {

constexpr double Floor(double v) {
    const auto whole = static_cast<double>(static_cast<std::int64_t>(v));
    return whole > v ? whole - 1 : whole;
}

} // namespace zel
