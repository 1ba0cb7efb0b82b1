#include "base/Clock.h"
#include "base/isperrors.h"

#include <gtest/gtest.h>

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

} // namespace zel
