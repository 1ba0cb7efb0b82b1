// End to end on real time: the serial driver with the termios backend on a pseudo-terminal
// served by the simulated board on its own thread.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "base/isperrors.h"
#include "buffers/HexList.h"
#include "common/ScriptedUIService.h"
#include "devices/DeviceObj.h"
#include "platform/SerialPosix.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SerialPorts.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartSerial.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimPtyServer.h"

namespace zel {
namespace {

class SerialPtyTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (owner)
            owner->Disconnect();
        if (server)
            server->Stop();
    }

    void Serve(const std::string& deviceName, const std::string& faults = {}) {
        device = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(device, nullptr);
        board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults(faults));
        board->KeepLog();
        server = std::make_unique<sim::TSimPtyServer>(context.Clock(), *board);
        server->Open();
        server->Start();
        platform::InstallSerialPosix(context.SerialPorts);
        context.SerialPorts.SetPin(1, server->SlavePath());

        RegisterHardwareTypes(context);
        context.Link.PartialWrite = true;
        owner = context.Hardware.CreateHardware(1);
        programmer = dynamic_cast<TSmartSerial*>(owner.get());
        programmer->SetDevice(*device);
        programmer->SetUIService(&ui);
        programmer->SetSettings(&settings);
    }

    // The board belongs to the server's thread while it runs.
    sim::TSimBoard& StoppedBoard() {
        server->Stop();
        return *board;
    }

    // Real time, as the pseudo-terminal needs; first, so it outlives what uses it.
    TSessionContext context;
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    std::unique_ptr<sim::TSimPtyServer> server;
    std::unique_ptr<TISPProgrammer> owner;
    TSmartSerial* programmer = nullptr;
    TScriptedUIService ui;
    TISPSettings settings;
};

TEST_F(SerialPtyTest, ConnectsThroughTheTermiosPort) {
    Serve("ATtiny13");
    ASSERT_TRUE(programmer->Connect());
    EXPECT_EQ(context.Link.LinkMode, 1);
    auto* port = dynamic_cast<platform::TSerialPosix*>(programmer->Port.get());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->DeviceName(), "COM1");
    EXPECT_EQ(port->Path(), server->SlavePath());
    std::string signature;
    programmer->ReadSignature(signature);
    EXPECT_EQ(signature, device->Signatures.front());
    EXPECT_EQ(StoppedBoard().Log().Letters().substr(0, 5), "STXOV");
}

TEST_F(SerialPtyTest, ProgramsAndVerifiesASmallDevice) {
    Serve("ATtiny13");
    programmer->Connect();
    THexList flash;
    flash.SetSize(std::uint32_t(device->FlashSize));
    for (std::uint32_t a = 0; a < std::uint32_t(device->FlashSize); ++a)
        flash.SetValue(a, std::uint8_t(a * 13 + 5) == 0xFF ? 0 : std::uint8_t(a * 13 + 5));
    programmer->EraseChip();
    programmer->ProgramFlash(flash);
    EXPECT_NO_THROW(programmer->VerifyFlash(flash, true));
    THexList eeprom;
    eeprom.SetSize(std::uint32_t(device->EepromSize));
    eeprom.SetValue(7, 0x42);
    programmer->ProgramEEPROM(eeprom);
    EXPECT_NO_THROW(programmer->VerifyEEPROM(eeprom, true));
    programmer->Disconnect();
    sim::TSimBoard& b = StoppedBoard();
    EXPECT_EQ(b.Chip().Flash()[std::size_t(device->FlashSize) - 1],
              flash.GetValue(std::uint32_t(device->FlashSize) - 1));
    EXPECT_EQ(b.Chip().Eeprom()[7], 0x42);
}

TEST_F(SerialPtyTest, ATargetThatDoesNotAnswer) {
    Serve("ATtiny13", "no-target");
    programmer->Connect();
    THexList flash;
    flash.SetSize(std::uint32_t(device->FlashSize));
    flash.SetValue(0, 1);
    EXPECT_THROW(programmer->ProgramFlash(flash), ETargetNotFound);
}

TEST_F(SerialPtyTest, BusyAndMissingPortsFailWithAHint) {
    Serve("ATtiny13");
    programmer->Connect();
    platform::TSerialPosix second(context.SerialPorts);
    // The message and hint of the failure to open `name`.
    const auto failureOf = [&second](const char* name) -> std::pair<std::string, std::string> {
        second.SetDeviceName(name);
        try {
            second.Open();
        } catch (const EComError& e) {
            return {e.Message(), e.HintText};
        }
        second.Close();
        return {"opened", "opened"};
    };
    const auto busy = failureOf("COM1");
    EXPECT_EQ(busy.first, "Unable to open com port COM1");
    EXPECT_NE(busy.second.find("in use"), std::string::npos) << busy.second;
    // Free again once the driver lets go.
    programmer->Disconnect();
    EXPECT_NO_THROW(second.Open());
    second.Close();

    context.SerialPorts.SetPin(2, "/dev/zel-isp-no-such-port");
    const std::string missing = failureOf("COM2").second;
    EXPECT_NE(missing.find("No such device"), std::string::npos) << missing;
    const std::string unknown = failureOf("COM9").second;
    EXPECT_NE(unknown.find("not in the port table"), std::string::npos) << unknown;
}


// Who holds the port: a second process, alive or killed, on a pseudo-terminal whose other
// side stays open (the simulator keeps it so). No server thread runs, so the processes can
// be forked safely.
class SerialHolderTest : public ::testing::Test {
protected:
    SerialHolderTest() {
        board = sim::TSimBoard::ForDeviceName("ATtiny13");
        server = std::make_unique<sim::TSimPtyServer>(context.Clock(), *board);
        server->Open();
        platform::InstallSerialPosix(context.SerialPorts);
        context.SerialPorts.SetPin(1, server->SlavePath());
        // The other user the check runs as must be able to open the node.
        ::chmod(server->SlavePath().c_str(), 0666);
    }
    ~SerialHolderTest() override {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    }

    // A process that opens COM1 and keeps it until it is killed.
    void StartHolder() {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holder = ::fork();
        ASSERT_GE(holder, 0);
        if (holder == 0) {
            ::close(ready[0]);
            platform::TSerialPosix port(context.SerialPorts);
            port.SetDeviceName("COM1");
            char answer = 'y';
            try {
                port.Open();
            } catch (...) {
                answer = 'n';
            }
            [[maybe_unused]] auto n = ::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(answer, 'y');
    }

    void KillHolder() {
        ASSERT_EQ(::kill(holder, SIGKILL), 0);
        ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
        holder = -1;
    }

    // Opens COM1 in a process of its own, as a user other than root (root passes the
    // terminal's exclusive flag): 0 opened, 1 refused as busy, 2 another failure.
    int OpenElsewhere() {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            platform::TSerialPosix port(context.SerialPorts);
            port.SetDeviceName("COM1");
            try {
                port.Open();
            } catch (const EComError& e) {
                ::_exit(e.HintText.find("in use") != std::string::npos ? 1 : 2);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    TSessionContext context;
    std::unique_ptr<sim::TSimBoard> board;
    std::unique_ptr<sim::TSimPtyServer> server;
    pid_t holder = -1;
};

TEST_F(SerialHolderTest, ALiveHolderKeepsThePortAndAKilledOneLeavesItFree) {
    StartHolder();
    EXPECT_EQ(OpenElsewhere(), 1);
    KillHolder();
    EXPECT_EQ(OpenElsewhere(), 0);
    // And again: the run that got it left nothing behind either.
    EXPECT_EQ(OpenElsewhere(), 0);
}

} // namespace
} // namespace zel
