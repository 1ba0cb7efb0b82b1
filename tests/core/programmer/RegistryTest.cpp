// The hardware registry, the programmer base and the delay service.

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/isperrors.h"
#include "programmer/DelayTimer.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "programmer/SmartSerial.h"

namespace zel {
namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterHardwareTypes(context); }
    TSessionContext context;
};

TEST_F(RegistryTest, HoldsTheTwoEntriesInOrder) {
    EXPECT_EQ(context.Hardware.HardwareNames(),
              (std::vector<std::string>{"AVR ZEL ISP (LPT)", "AVR ZEL ISP (COM)"}));
    RegisterHardwareTypes(context); // a second start-up step adds nothing
    EXPECT_EQ(context.Hardware.LastIndex(), 1);
    EXPECT_EQ(context.Hardware.GetHardware(0).HardwareMask, 4);
    EXPECT_EQ(context.Hardware.GetHardware(1).HardwareMask, 4);
    EXPECT_TRUE(context.Hardware.GetHardware(1).Visible);
}

TEST_F(RegistryTest, LooksNamesUpWithoutRegardToCase) {
    EXPECT_EQ(context.Hardware.FindHardware("avr zel isp (lpt)"), 0);
    EXPECT_EQ(context.Hardware.FindHardware("AVR ZEL ISP (COM)"), 1);
    EXPECT_EQ(context.Hardware.FindHardware("STK500"), -1);
    EXPECT_EQ(context.Hardware.ValidHardwareName("STK500"), "AVR ZEL ISP (LPT)");
    EXPECT_EQ(context.Hardware.ValidHardwareName("avr zel isp (com)"), "avr zel isp (com)");
    EXPECT_EQ(context.Hardware.GetHardwareByName("Avr Zel Isp (Com)").Name, "AVR ZEL ISP (COM)");
}

TEST_F(RegistryTest, BadIndexOrNameIsAnInternalError) {
    for (int index : {-1, 2}) {
        try {
            context.Hardware.GetHardware(index);
            FAIL() << index;
        } catch (const EISPException& e) {
            EXPECT_EQ(e.Message(), "Internal error: Invalid Hardware Select");
        }
    }
    EXPECT_THROW(context.Hardware.GetHardwareByName("STK500"), EISPException);
}

TEST_F(RegistryTest, CreatesAnUnconnectedParallelProgrammer) {
    auto programmer = context.Hardware.CreateHardware(0);
    auto* parallel = dynamic_cast<TSmartParallel*>(programmer.get());
    ASSERT_NE(parallel, nullptr);
    EXPECT_EQ(parallel->HardwareName, "AVR ZEL ISP (LPT)");
    EXPECT_EQ(parallel->HardwareMask(), 4);
    EXPECT_TRUE(parallel->AltEdition);
    EXPECT_FALSE(parallel->InProgMode);
    EXPECT_FALSE(parallel->SupportsSlowTarget);
    std::string family;
    parallel->GetFirmwareFamily(family);
    EXPECT_EQ(family, "divaro");
    parallel->AltEdition = false;
    parallel->GetFirmwareFamily(family);
    EXPECT_EQ(family, "tolvane");
}

TEST_F(RegistryTest, SerialEntryMakesTheSerialDriver) {
    auto made = context.Hardware.CreateHardware(1);
    auto* serial = dynamic_cast<TSmartSerial*>(made.get());
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->HardwareName, "AVR ZEL ISP (COM)");
    EXPECT_EQ(serial->HardwareMask(), 4);
    EXPECT_TRUE(serial->AltEdition);
    EXPECT_FALSE(serial->PortCreated);
    EXPECT_EQ(serial->Port, nullptr);
    EXPECT_TRUE(serial->HasOptions);
    EXPECT_TRUE(serial->HasInformation);
}

TEST(HardwareRegistry, LaterEntryWinsAndOnlyVisibleAreListed) {
    TSessionContext context;
    THardwareRegistry registry;
    EXPECT_EQ(registry.LastIndex(), -1);
    const auto make = [&] {
        return std::unique_ptr<TISPProgrammer>(std::make_unique<TSmartParallel>(context));
    };
    registry.RegisterHardware("Board", 1, make, true);
    registry.RegisterHardware("hidden", 2, make, false);
    registry.RegisterHardware("BOARD", 8, make, true);
    EXPECT_EQ(registry.LastIndex(), 2);
    EXPECT_EQ(registry.FindHardware("board"), 2);
    EXPECT_EQ(registry.GetHardware(1).Name, "HIDDEN");
    EXPECT_EQ(registry.HardwareNames(), (std::vector<std::string>{"BOARD", "BOARD"}));
    EXPECT_EQ(registry.CreateHardware(1)->HardwareName, "HIDDEN");
}

TEST(ISPProgrammer, ProgressWithoutHandlerDoesNothingAndAbstractOpsFail) {
    TSessionContext context;
    TSmartParallel programmer(context);
    programmer.DoProgress(1, 2);
    std::vector<std::pair<int, int>> calls;
    programmer.SetOnProgress([&](int p, int m) { calls.emplace_back(p, m); });
    programmer.DoProgress(3, 4);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{3, 4}}));
    EXPECT_THROW(programmer.SetSlowTarget(true), Exception);
    EXPECT_THROW(programmer.IsTargetPresent(), Exception);
    // Unregistered name: the mask cannot be found.
    EXPECT_THROW(programmer.HardwareMask(), EISPException);
}

TEST(VavizTimer, WaitsAtLeastTheAskedTimeOnTheCounter) {
    TVirtualClock clock;
    TDelayTimer timer(clock);
    EXPECT_TRUE(timer.QuantumTimerExists);
    EXPECT_DOUBLE_EQ(timer.QuantumTimerMinmicrosec, 1.0);
    for (std::uint32_t n : {0u, 1u, 150u, 1650u}) {
        const auto before = clock.NowUs;
        timer.WaitMicroseconds(n);
        const auto waited = clock.NowUs - before;
        EXPECT_GT(waited, std::int64_t(n == 0 ? 1 : n)) << n;
        EXPECT_LE(waited, std::int64_t(n == 0 ? 1 : n) + 3) << n;
    }
}

// A counter of 1 kHz cannot time less than a millisecond.
class TCoarseClock final : public IClock {
public:
    std::uint32_t TickCount() override { return std::uint32_t(now); }
    std::int64_t PerformanceCounter() override { return ++now; }
    std::int64_t PerformanceFrequency() override { return 1000; }
    void Sleep(std::uint32_t ms) override { now += ms; }
    void BusyWaitMicroseconds(std::uint32_t us) override { now += us / 1000; }
    std::int64_t now = 0;
};

TEST(VavizTimer, DelayBelowOneTickIsRefused) {
    TCoarseClock clock;
    TDelayTimer timer(clock);
    EXPECT_DOUBLE_EQ(timer.QuantumTimerMinmicrosec, 1000.0);
    try {
        timer.WaitMicroseconds(150);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Delay too low.\r\nMin allowed 1000.00 microsec");
    }
    const auto before = clock.now;
    timer.WaitMicroseconds(3000);
    EXPECT_GE(clock.now - before, 3);
}

} // namespace
} // namespace zel
