// Connecting, identification, parameters, reply codes, recovery and the ECR search.

#include "SimFixture.h"

#include "base/isperrors.h"
#include "programmer/ProgrammerIds.h"

namespace zel {
namespace {

using LinkTest = SimParallelTest;

TEST_F(LinkTest, ConnectResetsIdentifiesChecksFirmwareAndSendsParameters) {
    Make("ATmega8");
    EXPECT_TRUE(programmer->Connect());
    EXPECT_EQ(context.Link.LinkMode, 2);
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_EQ(Log().Letters(), "VTXO");
    EXPECT_EQ(Log().Of('T')[0].Data, (std::vector<std::uint8_t>{std::uint8_t(device->FlashDelay),
                                                                std::uint8_t(device->FlashDelay),
                                                                std::uint8_t(device->EepromDelay),
                                                                std::uint8_t(device->EraseDelay)}));
    // Connect reads the stored settings: a fresh store gives the reset delay 50.
    EXPECT_EQ(Log().Of('X')[0].Data, (std::vector<std::uint8_t>{0, 50}));
    EXPECT_EQ(board->Parameters().Speed, 0);
    EXPECT_TRUE(port->DrivenLevel(1));
    for (int pin = 2; pin <= 9; ++pin)
        EXPECT_TRUE(port->DrivenLevel(pin)) << pin;
    EXPECT_TRUE(ui.Messages.empty());
    // Reset, power-up waits: 300 + 500 + 500 ms of virtual time at least.
    EXPECT_GE(clock.NowUs, 1'300'000);
}

TEST_F(LinkTest, IdentificationTexts) {
    struct Case {
        const char* faults;
        bool altEdition;
        bool accepted;
    };
    for (const Case& c : {Case{"id=edition", true, true}, Case{"id=generic", true, true},
                          Case{"id=base", true, false}, Case{"wrong-id", true, false},
                          Case{"id=base", false, true}, Case{"id=edition", false, false}}) {
        Make("ATmega8", c.faults);
        programmer->AltEdition = c.altEdition;
        if (c.accepted) {
            EXPECT_NO_THROW(programmer->Connect()) << c.faults;
            EXPECT_TRUE(ui.Messages.empty()) << c.faults;
            continue;
        }
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }),
                  "ISP is not responding, check your communications settings")
            << c.faults;
        ASSERT_EQ(ui.Messages.size(), 1u) << c.faults;
        EXPECT_EQ(ui.Messages[0].Text, WrongProgrammerText);
        EXPECT_EQ(ui.Messages[0].Type, TMsgDlgType::mtWarning);
        EXPECT_EQ(ui.Messages[0].Buttons, std::uint32_t(mbOK));
        EXPECT_NE(context.Link.LinkMode, 2);
        ui.Messages.clear();
    }
}

TEST_F(LinkTest, AnyOtherFirmwareVersionNeedsAnUpdate) {
    for (const char* faults : {"firmware=0363", "firmware=0365", "firmware=0000"}) {
        Make("ATmega8", faults);
        EXPECT_EQ(MessageOf<EFirmwareMisMatch>([&] { programmer->Connect(); }),
                  "Your ISP needs a firmware update")
            << faults;
    }
}

TEST_F(LinkTest, MissingDriverPortOrBoard) {
    Make("ATmega8");
    port->SetDriverAvailable(false);
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }),
              "LPT port not found or in use by another program");

    // No kit installed at all: the same failure, with a hint.
    context.SetLptDriver(nullptr);
    try {
        programmer->Connect();
        FAIL();
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Message(), "LPT port not found or in use by another program");
        EXPECT_FALSE(e.HintText.empty());
        EXPECT_EQ(e.Source, "AVR ZEL ISP (LPT)");
    }

    Make("ATmega8", "no-board");
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }), CommsFailedMessage);
}

TEST_F(LinkTest, PortIndexAboveTwoMeansLpt1AndAMissingPortIsBad) {
    Make("ATmega8");
    const auto storePort = [&](int index) {
        settings.PutSetting("AVR ZEL ISP (LPT)", "BASEPORT", EnvironmentStore, index);
    };
    storePort(5);
    EXPECT_NO_THROW(programmer->Connect());
    EXPECT_EQ(programmer->PortIndex, 0);
    programmer->Disconnect();
    EXPECT_EQ(settings.GetSetting("AVR ZEL ISP (LPT)", "BASEPORT", -1).AsInteger(), 0);

    storePort(1); // LPT2: the simulated kit has only one port
    EXPECT_EQ(MessageOf<EBadPort>([&] { programmer->Connect(); }), "Bad Port");
}

TEST_F(LinkTest, SpeedCodesFollowTheTable) {
    Make("ATmega8");
    Connect();
    const std::pair<int, int> table[] = {{0, 0},  {1, 1},   {2, 3},   {3, 4}, {4, 6},
                                         {5, 10}, {6, 100}, {7, 255}, {8, 0}, {255, 0}};
    for (auto [index, code] : table) {
        context.Link.SckSpeed = std::uint8_t(index);
        programmer->SendParameters(false);
        EXPECT_EQ(board->Parameters().Speed, code) << index;
        programmer->SendParameters(true);
        EXPECT_EQ(board->Parameters().Speed, 4) << index;
    }
}

TEST_F(LinkTest, DelayOverridesAndOptionBits) {
    Make("ATmega8");
    Connect();
    programmer->FlashTime = 10;
    programmer->EepromTime = 0;
    programmer->SendParameters(false);
    EXPECT_EQ(Log().Of('T').back().Data,
              (std::vector<std::uint8_t>{10, 10, std::uint8_t(device->EepromDelay),
                                         std::uint8_t(device->EraseDelay)}));
    programmer->FlashTime = 0;
    programmer->EepromTime = 33;
    programmer->SendParameters(false);
    EXPECT_EQ(Log().Of('T').back().Data,
              (std::vector<std::uint8_t>{std::uint8_t(device->FlashDelay),
                                         std::uint8_t(device->FlashDelay), 33,
                                         std::uint8_t(device->EraseDelay)}));

    // Mode and option bytes follow the capabilities of the option set for mask 4.
    const auto caps = device->FindOptions(4)->Capabilities;
    const auto o = Log().Of('O').back().Data;
    EXPECT_EQ(o[0], 0x14 + ((caps & dcSetupModeBit) ? 1 : 0));
    EXPECT_EQ(o[1], ((caps & dcSetupOption1) ? 2 : 0) | ((caps & dcEepromPaged) ? 4 : 0) |
                        ((caps & dcSetupOption3) ? 8 : 0));
}

TEST_F(LinkTest, ReplyCodesMapToExceptions) {
    Make("ATmega8", "no-target");
    Connect();
    EXPECT_EQ(MessageOf<ETargetNotFound>([&] { programmer->EnsureTarget(); }),
              "Your target device is not responding, check power, connections & clock settings");
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_TRUE(Log().Of('V').empty()) << "a dead target is no reason to reconnect";

    // An unknown command is answered '?','?': a communications failure.
    programmer->SendCommand(0x01);
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ReadAck(); }), CommsFailedMessage);

    Make("ATmega8", "bad-checksum");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 64);
    EXPECT_EQ(MessageOf<EBadCheckSum>([&] { programmer->ProgramFlash(image); }), "Bad CheckSum");
    EXPECT_FALSE(programmer->InProgMode);

    Make("ATmega8", "verify-fail");
    Connect();
    EXPECT_EQ(MessageOf<EVerifyError>([&] { programmer->ProgramFlash(image); }),
              "Your target device failed verification");
    EXPECT_FALSE(programmer->InProgMode);
}

TEST_F(LinkTest, WrongEchoFailsTheByte) {
    Make("ATmega8", "bad-echo");
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }), CommsFailedMessage);
}

TEST_F(LinkTest, BoardThatNeverAcknowledgesABitTimesOut) {
    Make("ATmega8");
    Connect();
    board->Faults().NoBoard = true; // lines float high: ready never drops
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->SendByte(0x55); }), TimedOutMessage);
}

TEST_F(LinkTest, EnsureTargetReconnectsOnceAfterALinkError) {
    // Connecting takes 15 answer bytes (9 identification, 3 'V', 3 acknowledges); the 16th,
    // the first acknowledge inside EnsureTarget, arrives garbled.
    Make("ATmega8", "garble=16");
    programmer->Connect();
    EXPECT_NO_THROW(programmer->EnsureTarget());
    EXPECT_TRUE(programmer->InProgMode);
    EXPECT_EQ(Log().Of('V').size(), 2u); // the test's connect and the recovery's

    // A board that stops answering fails even after the one reconnect.
    Make("ATmega8", "stall=20");
    programmer->Connect();
    EXPECT_THROW(programmer->EnsureTarget(), EISPException);
}

TEST_F(LinkTest, UnknownSignatureOnlyReentersProgrammingMode) {
    Make("ATmega8", "chip=ATmega16");
    Connect();
    EXPECT_NO_THROW(programmer->EnsureTarget());
    EXPECT_EQ(Log().Letters(), "TXOPTXOsTXOpPTXOsTXO");
    EXPECT_TRUE(programmer->InProgMode);
    std::string signature;
    programmer->ReadSignature(signature);
    EXPECT_FALSE(device->IsKnownSignature(signature));
}

TEST_F(LinkTest, LeaveProgModeAndRunTarget) {
    Make("ATmega8");
    Connect();
    programmer->LeaveProgMode(); // not in programming mode: nothing sent
    EXPECT_TRUE(Log().Commands.empty());
    programmer->RunTarget();
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_FALSE(board->InProgMode());
    EXPECT_EQ(Log().Letters().back(), 'p');
}

TEST_F(LinkTest, ProgrammerIdAndDisconnect) {
    Make("ATmega8");
    Connect();
    std::string id;
    programmer->ReadProgrammerId(id);
    EXPECT_EQ(id, EditionIdentification);
    programmer->EnsureTarget();
    programmer->Disconnect();
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(port->DrivenLevel(1));
    EXPECT_FALSE(port->DrivenLevel(17));
    EXPECT_EQ(context.Link.LinkMode, 2); // Disconnect leaves it
}

TEST_F(LinkTest, EcrIsAppliedRestoredAndFound) {
    Make("ATmega8");
    Connect();
    port->WriteEcr(0x35);
    programmer->EcrValue = 0x20;
    programmer->ApplyEcr();
    EXPECT_EQ(port->ReadEcr(), 0x20);
    programmer->RestoreEcr();
    EXPECT_EQ(port->ReadEcr(), 0x35);

    port->RequireEcr(3);
    programmer->DetectEcr();
    EXPECT_EQ(programmer->EcrValue, 3);
    EXPECT_EQ(settings.GetSetting("environment", "ecrregister", TSettingValue(-1)).AsInteger(), 3);
    EXPECT_EQ(progress,
              (std::vector<std::pair<int, int>>{{0, 255}, {0, 255}, {1, 255}, {2, 255}, {3, 255}}));
}

} // namespace
} // namespace zel
