// Connecting over the serial link, the byte transfer with its waits and time-outs, and the
// port's lifecycle, against the in-process simulated serial port on the virtual clock.

#include "common/SerialFixture.h"

#include "base/MessagePump.h"
#include "programmer/ProgrammerIds.h"
#include "programmer/SmartParallel.h"

namespace zel {
namespace {

using SerialLinkTest = SimSerialTest;

TEST_F(SerialLinkTest, ConnectAsksForTheIdThenSendsParametersThenChecksFirmware) {
    Make("ATmega8");
    EXPECT_TRUE(programmer->Connect());
    EXPECT_EQ(context.Link.LinkMode, 1);
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_EQ(Log().Letters(), "STXOV");
    EXPECT_EQ(port->DeviceName(), "COM1");
    EXPECT_EQ(port->BaudRate(), 115200);
    EXPECT_TRUE(port->DTR());
    EXPECT_TRUE(port->RTS());
    EXPECT_TRUE(port->IsOpen());
    EXPECT_EQ(progress.front(), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(programmer->ReadTimeout, 500000);
    EXPECT_EQ(programmer->WriteTimeout, 500000);
    EXPECT_TRUE(ui.Messages.empty());
    // Three line pulses of 250 ms and the settling wait.
    EXPECT_GE(clock.NowUs, 1'000'000);
}

TEST_F(SerialLinkTest, PortNamesGetThePrefixFromCom4On) {
    for (auto [index, name] : {std::pair<int, const char*>{0, "COM1"},
                               {2, "COM3"},
                               {3, "\\\\.\\COM4"},
                               {11, "\\\\.\\COM12"}}) {
        boardPortName = name;
        Make("ATmega8");
        Store("BASEPORT", index);
        EXPECT_NO_THROW(programmer->Connect()) << name;
        EXPECT_EQ(port->DeviceName(), name);
        EXPECT_EQ(programmer->PortIndex, index) << "no LPT-style fallback to the first port";
    }
    EXPECT_EQ(std::string("\\\\.\\").size(), 4u);
}

TEST_F(SerialLinkTest, OnlyTheEditionsIdentificationIsAccepted) {
    struct Case {
        const char* faults;
        bool accepted;
    };
    for (const Case& c : {Case{"id=edition", true}, Case{"id=generic", false},
                          Case{"id=base", false}, Case{"wrong-id", false}}) {
        Make("ATmega8", c.faults);
        if (c.accepted) {
            EXPECT_NO_THROW(programmer->Connect()) << c.faults;
            continue;
        }
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }),
                  "ISP is not responding, check your communications settings")
            << c.faults;
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, WrongProgrammerText);
        EXPECT_EQ(ui.Messages[0].Buttons, std::uint32_t(mbOK));
        EXPECT_EQ(Log().Letters(), "S") << "nothing after a refused identification";
        ui.Messages.clear();
    }
}

TEST_F(SerialLinkTest, ConnectFailures) {
    Make("ATmega8", "firmware=0365");
    EXPECT_EQ(MessageOf<EFirmwareMisMatch>([&] { programmer->Connect(); }),
              "Your ISP needs a firmware update");
    EXPECT_EQ(Log().Letters(), "STXOVV")
        << "parameters go before the firmware check; a wrong version is asked twice";

    // A missing or busy port: the port object stays until Disconnect.
    Make("ATmega8");
    portAvailable = false;
    EXPECT_THROW(programmer->Connect(), EComError);
    EXPECT_TRUE(programmer->PortCreated);
    programmer->Disconnect();
    EXPECT_FALSE(programmer->PortCreated);
    EXPECT_EQ(programmer->Port, nullptr);

    // No board: the identification never comes, after 2 s.
    portAvailable = true;
    Make("ATmega8", "no-board");
    const std::int64_t took = Elapsed([&] {
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->Connect(); }), CommsFailedMessage);
    });
    EXPECT_GE(took, 1'000'000 + 2'000'000);
    EXPECT_LT(took, 1'000'000 + 2'100'000);
}

TEST_F(SerialLinkTest, AGarbledVersionByteIsAskedAgainInsteadOfAskingForAnUpdate) {
    // The version's two bytes and its reply code are the last the board sends on connect.
    Make("ATmega8");
    programmer->Connect();
    const auto sent = std::uint32_t(Log().Sent.size());
    for (const std::uint32_t byte : {sent - 2, sent - 1}) {
        Make("ATmega8", "garble=" + std::to_string(byte));
        EXPECT_NO_THROW(programmer->Connect()) << byte;
        // Garbled, then the same right answer twice.
        EXPECT_EQ(Log().Letters(), "STXOVVV") << byte;
        EXPECT_TRUE(ui.Messages.empty());
    }
}

TEST_F(SerialLinkTest, ByteWaitsFollowTheSpeed) {
    Make("ATmega8");
    Connect();
    // Per byte sent: SckSpeed x 300 + 150 us; 255 is what a setup without a speed choice
    // stores.
    for (auto [speed, wait] :
         {std::pair<int, std::int64_t>{0, 150}, {1, 450}, {5, 1650}, {255, 255 * 300 + 150}}) {
        context.Link.SckSpeed = std::uint8_t(speed);
        const std::int64_t took = Elapsed([&] { programmer->SendByte('p'); });
        EXPECT_GE(took, wait) << speed;
        EXPECT_LE(took, wait + 5) << speed;
        programmer->ReadAck();
    }
    // Before a serial link is open no wait is added.
    context.Link.LinkMode = 2;
    context.Link.SckSpeed = 5;
    EXPECT_LE(Elapsed([&] { programmer->SendByte('p'); }), 2);
    programmer->ReadAck();
}

TEST_F(SerialLinkTest, WaitsEndAfterTwoSecondsWithTheirMessages) {
    Make("ATmega8");
    Connect();
    int pumps = 0;
    context.MessagePump.Install([&] { ++pumps; });
    const std::int64_t took = Elapsed([&] {
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->WaitReady(); }), TimedOutMessage);
    });
    EXPECT_GE(took, 2'000'000);
    EXPECT_LT(took, 2'100'000);
    EXPECT_GT(pumps, 10) << "the ready wait keeps the window alive";

    EXPECT_GE(Elapsed([&] {
                  EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ReceiveByte(); }),
                            CommsFailedMessage);
              }),
              2'000'000);

    // With an answer waiting the ready wait returns at once.
    programmer->SendCommand('p');
    EXPECT_TRUE(programmer->WaitReady());
    programmer->ReadAck();
}

TEST_F(SerialLinkTest, BlockReadIsOneReadBoundedWhenTheBoardStops) {
    Make("ATmega8");
    Connect();
    board->Chip().Flash()[0] = 0x12;
    board->Chip().Flash()[15] = 0x34;
    programmer->EnsureTarget();
    programmer->SetAddress(0);
    std::vector<std::uint8_t> buffer(20, 0xEE);
    programmer->ReadBlock(buffer, 'b', 16, 4);
    EXPECT_EQ(buffer[3], 0xEE);
    EXPECT_EQ(buffer[4], 0x12);
    EXPECT_EQ(buffer[19], 0x34);
    EXPECT_EQ(Log().Of('b').back().Data, (std::vector<std::uint8_t>{16, 0}));

    // The board stops half-way through a block: the read ends with the communications
    // failure after 2 s without a byte instead of waiting for ever.
    Make("ATmega8");
    Connect();
    programmer->EnsureTarget();
    programmer->SetAddress(0);
    board->Faults().StallAfter = std::uint32_t(Log().Sent.size() + 5);
    board->ClearLog();
    const std::int64_t took = Elapsed([&] {
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ReadBlock(buffer, 'b', 16, 0); }),
                  CommsFailedMessage);
    });
    EXPECT_GE(took, 2'000'000);
    EXPECT_LE(took, 4'100'000);
}

TEST_F(SerialLinkTest, DisconnectDestroysThePortAndSavesTheSettings) {
    Make("ATmega8");
    Store("BASEPORT", 0);
    Connect();
    EXPECT_EQ(portsMade, 1);
    programmer->EnsureTarget();
    EXPECT_TRUE(programmer->InProgMode);
    context.Link.SckSpeed = 3;
    programmer->Disconnect();
    EXPECT_FALSE(programmer->PortCreated);
    EXPECT_FALSE(programmer->InProgMode);
    EXPECT_EQ(settings.GetSetting(ComName, "SCKSLOWDOWN", -1).AsInteger(), 3);
    EXPECT_EQ(context.Link.LinkMode, 1) << "Disconnect leaves the link mode";
    programmer->Connect();
    EXPECT_EQ(portsMade, 2) << "each Connect makes a new port";
}

TEST_F(SerialLinkTest, NoSlowParametersAroundEraseAndSignature) {
    Make("ATmega8");
    Connect();
    programmer->EnsureTarget();
    board->ClearLog();
    programmer->EraseChip();
    std::string signature;
    programmer->ReadSignature(signature);
    EXPECT_EQ(signature, device->Signatures.front());
    for (const auto& o : Log().Of('O'))
        EXPECT_NE(o.Data[2], 4) << "no slow speed code on the serial link";
    EXPECT_EQ(Log().Letters().back(), 'O') << "the signature read ends with normal parameters";

    // Fuse reads still run slow.
    board->ClearLog();
    programmer->ReadFuseByte(false);
    const auto o = Log().Of('O');
    ASSERT_GE(o.size(), 2u);
    EXPECT_EQ(o[o.size() - 2].Data[2], 4);
    EXPECT_EQ(o.back().Data[2], 0);
}

TEST_F(SerialLinkTest, WithoutABackendThePortFailsToOpenWithAHint) {
    Make("ATmega8");
    context.SerialPorts.SetFactory({});
    try {
        programmer->Connect();
        FAIL();
    } catch (const EComError& e) {
        EXPECT_EQ(e.Message(), "Unable to open com port COM1");
        EXPECT_FALSE(e.HintText.empty());
    }
}

} // namespace
} // namespace zel
