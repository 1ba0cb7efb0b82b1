#include "base/Clock.h"
#include "base/isperrors.h"

#include <gtest/gtest.h>

namespace zel {

TEST(VirtualClock, PollingLetsTimePassSoTimeoutsFire) {
    TVirtualClock clock;
    TScopedClock scoped(clock);
    const auto start = Clock().PerformanceCounter();
    int polls = 0;
    while (Clock().PerformanceCounter() - start <= 2 * Clock().PerformanceFrequency())
        ++polls;
    EXPECT_EQ(polls, 2'000'000);
    Clock().Sleep(500);
    EXPECT_EQ(Clock().TickCount(), 2500u);
}

TEST(ScopedClock, RestoresThePreviousClock) {
    IClock* before = &Clock();
    {
        TVirtualClock clock;
        TScopedClock scoped(clock);
        EXPECT_EQ(&Clock(), &clock);
    }
    EXPECT_EQ(&Clock(), before);
}

TEST(EISPException, ImmediateBoxIsShownAtConstructionOnlyWhenAsked) {
    std::string shown;
    EISPException::ImmediateBoxHook() = [&](const std::string& m) { shown = m; };
    EISPException quiet("quiet", false, "hint", "src");
    EXPECT_TRUE(shown.empty());
    EISPException loud("loud", true);
    EXPECT_EQ(shown, "loud");
    EXPECT_EQ(quiet.HintText, "hint");
    EXPECT_EQ(quiet.Source, "src");
    EISPException::ImmediateBoxHook() = nullptr;
}

} // namespace zel
