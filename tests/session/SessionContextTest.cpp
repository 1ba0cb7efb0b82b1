// The session context: what a fresh one holds, and the link values every programmer of one
// context shares.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/isperrors.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "devices/DeviceObj.h"
#include "programmer/SmartSerial.h"
#include "settings/ISPSettings.h"
#include "settings/MemoryRegistry.h"
#include "sim/SimBoard.h"
#include "sim/SimSerialPort.h"

namespace zel {
namespace {

TEST(SessionContext, AFreshContextStartsFromDefaults) {
    TSessionContext context;
    EXPECT_EQ(context.Link.LinkMode, 0);
    EXPECT_EQ(context.Link.SckSpeed, 0);
    EXPECT_EQ(context.Link.ResetDelay, 0);
    EXPECT_FALSE(context.Link.PartialWrite);
    EXPECT_NE(dynamic_cast<TRealClock*>(&context.Clock()), nullptr);
    EXPECT_EQ(context.Hardware.LastIndex(), -1);

    // The empty kit: nothing opens, and the hint says why.
    EXPECT_FALSE(context.HasLptDriver());
    context.LptDriver().Open();
    EXPECT_FALSE(context.LptDriver().IsOpen());
    EXPECT_EQ(context.LptDriver().PortCount(), 0);
    EXPECT_FALSE(context.LptDriver().FailureHint().empty());

    // Serial ports fail to open until a backend is installed; the table is empty.
    EXPECT_FALSE(context.SerialPorts.HasFactory());
    auto port = context.SerialPorts.MakePort();
    port->SetDeviceName("COM1");
    EXPECT_THROW(port->Open(), EComError);
    EXPECT_TRUE(context.SerialPorts.Table().empty());

    // The registry is in memory and the context's own.
    context.Registry().WriteString("Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT", "LASTDEVICE",
                                   "ATmega8");
    TSessionContext other;
    EXPECT_FALSE(other.Registry().KeyExists("Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT"));
}

TEST(SessionContext, InstalledClockAndRegistryGiveWayToTheContextsOwn) {
    TSessionContext context;
    IRegistry& own = context.Registry();
    TVirtualClock clock;
    TMemoryRegistry registry;
    context.UseClock(&clock);
    context.UseRegistry(&registry);
    EXPECT_EQ(&context.Clock(), &clock);
    EXPECT_EQ(&context.Registry(), &registry);
    context.UseClock(nullptr);
    context.UseRegistry(nullptr);
    EXPECT_NE(dynamic_cast<TRealClock*>(&context.Clock()), nullptr);
    EXPECT_EQ(&context.Registry(), &own);
}

// Serial programmers on the simulated board, made by a context's hardware registry.
class SharedLinkTest : public ::testing::Test {
protected:
    void Wire(TSessionContext& context) {
        OnVirtualTime(context, clock);
        context.SerialPorts.SetFactory(
            [this] { return std::make_unique<sim::TSimSerialPort>(clock, *board); });
    }
    std::unique_ptr<TISPProgrammer> Connected(TSessionContext& context, TISPSettings& store) {
        auto programmer = context.Hardware.CreateHardware(1);
        programmer->SetDevice(*device);
        programmer->SetUIService(&ui);
        programmer->SetSettings(&store);
        programmer->Connect(); // loads the stored settings
        return programmer;
    }
    // Virtual microseconds one byte to the board takes: the serial link lets the board
    // digest it for SckSpeed x 300 + 150 us.
    std::int64_t ByteTime(TISPProgrammer& programmer) {
        const std::int64_t start = clock.NowUs;
        dynamic_cast<TSmartSerial&>(programmer).SendByte('V');
        return clock.NowUs - start;
    }

    const TDevice* device = DeviceCatalogue().FindDevice("ATmega8", 4);
    TVirtualClock clock;
    std::unique_ptr<sim::TSimBoard> board = sim::TSimBoard::ForDevice(*device);
    TScriptedUIService ui;
    TISPSettings settings;
};

TEST_F(SharedLinkTest, WhatOneProgrammerSetsTheOthersOfItsContextUse) {
    const std::string section(ComHardwareName);
    TSessionContext context;
    Wire(context);
    settings.PutSetting(section, "SCKSLOWDOWN", EnvironmentStore, 3);
    auto first = Connected(context, settings);
    auto second = Connected(context, settings);
    EXPECT_GE(ByteTime(*second), 3 * 300 + 150);

    TISPSettings otherStore; // nothing stored: the fastest speed
    TSessionContext fresh;
    Wire(fresh);
    auto other = Connected(fresh, otherStore);

    // The first one loads another speed: the second follows without loading anything, the
    // programmer of the other context keeps its own.
    settings.PutSetting(section, "SCKSLOWDOWN", EnvironmentStore, 5);
    first->LoadSettings();
    EXPECT_GE(ByteTime(*second), 5 * 300 + 150);
    EXPECT_LT(ByteTime(*other), 300);
    EXPECT_EQ(fresh.Link.SckSpeed, 0);
}

TEST_F(SharedLinkTest, AProgrammerMadeAgainOnADeviceSwitchKeepsTheOpenLinksMode) {
    TSessionContext context;
    Wire(context);
    Connected(context, settings)->Disconnect(); // Disconnect leaves the mode
    auto again = context.Hardware.CreateHardware(1);
    EXPECT_EQ(again->Context.Link.LinkMode, 1);
}

} // namespace
} // namespace zel
