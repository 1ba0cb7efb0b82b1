// What the session puts in its context from the options: the links, the clock, the
// registry file and the hardware types, and TMain made on that context.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainForm.h"
#include "common/ScriptedUIService.h"
#include "common/TempFolder.h"
#include "devices/DeviceObj.h"
#include "programmer/SessionContext.h"
#include "session/Session.h"
#include "settings/ISPSettings.h"

namespace zel::session {
namespace {

class SessionTest : public ::testing::Test {
protected:
    std::unique_ptr<TSession> Open(std::vector<std::string> args) {
        return std::make_unique<TSession>(ParseSessionOptions(args), ui, config.Path().string(),
                                          "1.0.0");
    }
    // A programmer of the session's hardware entry `index`, connected to what its link
    // reaches, and the signature it reads.
    static std::string Signature(TSessionContext& context, int index) {
        auto programmer = context.Hardware.CreateHardware(index);
        programmer->SetDevice(*DeviceCatalogue().FindDevice("ATmega8", 4));
        TScriptedUIService quiet;
        programmer->SetUIService(&quiet);
        programmer->Connect();
        std::string signature;
        programmer->ReadSignature(signature);
        programmer->Disconnect();
        return signature;
    }

    test::TTempFolder config; // XDG_CONFIG_HOME: the session's registry file goes here
    TScriptedUIService ui;
};

TEST_F(SessionTest, ASimulatedSessionWiresBothLinksToBoardsOnVirtualTime) {
    auto session = Open({"--simulate=chip=ATmega8"});
    TSessionContext& context = session->Context();
    EXPECT_EQ(&session->Main().Context(), &context);
    EXPECT_NE(dynamic_cast<TVirtualClock*>(&context.Clock()), nullptr);
    EXPECT_EQ(
        context.Hardware.HardwareNames(),
        (std::vector<std::string>{std::string(LptHardwareName), std::string(ComHardwareName)}));
    EXPECT_TRUE(context.HasLptDriver());
    EXPECT_TRUE(context.SerialPorts.HasFactory());
    const std::vector<TComPortEntry> table = context.SerialPorts.Table();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table[0].Name, "COM1");
    EXPECT_EQ(table[0].Path, "simulated board");
    // Each entry reaches its own simulated board.
    EXPECT_EQ(Signature(context, 0), "1E9307");
    EXPECT_EQ(Signature(context, 1), "1E9307");
}

TEST_F(SessionTest, TheClockFollowsTheOptions) {
    struct Case {
        std::vector<std::string> args;
        bool links;
        bool virtualTime;
    };
    for (const Case& c :
         {Case{{"--offline"}, false, true}, Case{{"--simulate=realtime"}, true, false},
          Case{{"--simulate"}, true, true}}) {
        auto session = Open(c.args);
        TSessionContext& context = session->Context();
        EXPECT_EQ(context.HasLptDriver(), c.links) << c.args[0];
        EXPECT_EQ(context.SerialPorts.HasFactory(), c.links) << c.args[0];
        EXPECT_EQ(dynamic_cast<TVirtualClock*>(&context.Clock()) != nullptr, c.virtualTime)
            << c.args[0];
    }
}

TEST_F(SessionTest, TheWindowModelReadsItsSettingsThroughTheSessionsRegistry) {
    auto session = Open({"--simulate", "--device", "ATmega16"});
    // The option overrides the stored device in the session's registry ...
    EXPECT_EQ(session->Context().Registry().ReadString(
                  std::string(EnvironmentRegistryPath) + "\\ENVIRONMENT", "LASTDEVICE"),
              "ATmega16");
    // ... and the start-up of TMain finds it there.
    session->Start();
    EXPECT_FALSE(session->StartUpFailed());
    EXPECT_EQ(session->Main().DeviceSelector.Text(), "ATmega16");
    EXPECT_EQ(session->Context().Link.LinkMode, 2); // connected on the parallel entry
    session->Close();
}

} // namespace
} // namespace zel::session
