#include "base/Clock.h"
#include "base/Floor.h"
#include "base/isperrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zel {

TEST(VirtualClock, PollingLetsTimePassSoTimeoutsFire) {
    TVirtualClock clock;
    IClock& c = clock;
    const auto start = c.PerformanceCounter();
    int polls = 0;
    while (c.PerformanceCounter() - start <= 2 * c.PerformanceFrequency())
        ++polls;
    EXPECT_EQ(polls, 2'000'000);
    c.Sleep(500);
    EXPECT_EQ(c.TickCount(), 2500u);
}

TEST(EISPException, CarriesItsBoxRequestHintAndSource) {
    EISPException quiet("quiet", false, "hint", "src");
    EISPException loud("loud", true);
    EXPECT_FALSE(quiet.ImmediateBox);
    EXPECT_TRUE(loud.ImmediateBox);
    EXPECT_EQ(quiet.HintText, "hint");
    EXPECT_EQ(quiet.Source, "src");
    EXPECT_EQ(loud.Message(), "loud");
}

// The virtual clock's one-step spin must end where the spin's reads would have taken it.
TEST(VirtualClock, SpinEndsWhereTheReadsWould) {
    struct Case {
        std::int64_t now, cost;
        double target;
    };
    for (const Case c : {Case{0, 1, 150.0}, Case{10, 1, 10.0}, Case{10, 1, 9.0}, Case{0, 3, 150.0},
                         Case{5, 7, 1000.5}, Case{100, 2, 101.0}, Case{0, 1, 0.25}}) {
        TVirtualClock stepped, spun;
        stepped.NowUs = spun.NowUs = c.now;
        stepped.PollCostUs = spun.PollCostUs = c.cost;
        stepped.SpinUntil(c.target);
        spun.IClock::SpinUntil(c.target); // the reading loop itself
        EXPECT_EQ(stepped.NowUs, spun.NowUs) << c.now << " " << c.cost << " " << c.target;
    }
}

} // namespace zel

// The floor made without the maths library: the same value as std::floor across signs,
// halves, values next to a whole number and the largest doubles with a fraction.
TEST(Floor, IsTheLibraryFloor) {
    for (double v : {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 2.9999999, -2.0000001, 1e15 + 0.5,
                     -1e15 - 0.5, 4503599627370495.5, -4503599627370495.5, 9007199254740993.0,
                     9.0e18, -9.0e18}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(zel::Floor(v), std::floor(v));
    }
}
