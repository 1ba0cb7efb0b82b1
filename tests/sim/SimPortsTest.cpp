// What the simulated ports promise as ports: opening, line settings, time-outs, threads.
#include "SimTestLinks.h"

#include "base/Clock.h"
#include "base/isperrors.h"
#include "programmer/ProgrammerIds.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace zel::sim::test {

namespace {
std::unique_ptr<TSimBoard> Board(const std::string& faults = "") {
    auto board = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(faults));
    board->KeepLog();
    return board;
}
} // namespace

TEST(SimSerialPort, OpensLikeAComPortAndHearsOnly115200EightNone) {
    auto board = Board();
    TRealClock clock;
    TSimSerialPort port(clock, *board, "COM1");
    port.SetBoardPortName("COM3");
    EXPECT_THROW(port.Open(), EComError);
    port.SetDeviceName("COM3");
    port.Open();
    EXPECT_TRUE(port.IsOpen());
    port.SetDeviceName("COM4"); // a new name closes the port
    EXPECT_FALSE(port.IsOpen());
    EXPECT_THROW(port.Write(Bytes{'S'}), EComError);

    port.SetDeviceName("COM3");
    port.Open();
    port.Write(Bytes{'S'}); // still at the default 9600 baud: lost on the line
    EXPECT_EQ(port.InputCount(), 0u);
    port.SetBaudRate(115200);
    port.SetParity(TParity::Even);
    port.Write(Bytes{'S'});
    EXPECT_EQ(port.InputCount(), 0u);
    port.SetParity(TParity::None);
    port.Write(Bytes{'S'});
    EXPECT_EQ(port.InputCount(), 10u);

    TSimSerialPort busy(clock, *board);
    busy.SetPortAvailable(false);
    EXPECT_THROW(busy.Open(), EComError);
}

TEST(SimSerialPort, AShortReadWaitsItsTimeOutOnTheClock) {
    TVirtualClock clock;
    auto board = Board();
    TSimSerialPort port(clock, *board);
    TInProcessSerialHost host(port);
    host.Start();
    port.Write(Bytes{'V'});
    Bytes answer(5);
    const std::int64_t before = clock.NowUs;
    EXPECT_EQ(port.Read(answer, 250), 3u);
    EXPECT_EQ(clock.NowUs - before, 250'000);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 3), (Bytes{0x03, 0x64, 0x0D}));
}

TEST(SimParallelPort, BehavesAsADriverKitWithOnePort) {
    auto board = Board();
    TRealClock clock;
    TSimParallelPort port(clock, *board, 2, 1);
    EXPECT_EQ(port.PortCount(), 0);
    port.SetDriverAvailable(false);
    port.Open();
    EXPECT_FALSE(port.IsOpen());
    port.SetDriverAvailable(true);
    port.Open();
    EXPECT_EQ(port.PortCount(), 2);
    port.SelectPort(1);
    EXPECT_EQ(port.BaseAddress(), 0x378);
    port.SelectPort(3);
    EXPECT_EQ(port.BaseAddress(), 0);
    port.WriteEcr(0x34);
    EXPECT_EQ(port.ReadEcr(), 0x34);
    port.SetPin(10, false); // an input: not driven
    port.SetPin(2, true);
    EXPECT_TRUE(port.GetPin(2));
    EXPECT_TRUE(port.DrivenLevel(2));

    // The board sits on LPT1 only; on LPT2 the inputs float.
    TPinHost host(port);
    EXPECT_EQ(host.Start(), Text(std::string(EditionIdentification)));
    port.SelectPort(2);
    EXPECT_TRUE(port.GetPin(10) && port.GetPin(11));
}

TEST(SimParallelPort, AnswersOnlyWithTheRequiredEcr) {
    auto board = Board();
    TRealClock clock;
    TSimParallelPort port(clock, *board);
    port.RequireEcr(0x20);
    TPinHost host(port);
    EXPECT_THROW(host.Start(), TLinkTimeout);
    port.WriteEcr(0x20);
    EXPECT_EQ(host.Start(), Text(std::string(EditionIdentification)));
}

TEST(SimPtyServer, ServesABlockingClientFromItsOwnThread) {
    auto board = Board();
    TRealClock clock;
    TSimPtyServer server(clock, *board);
    server.Open();
    server.Start();
    const int fd = ::open(server.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ::tcsetattr(fd, TCSANOW, &tio);
    ASSERT_EQ(::write(fd, "S", 1), 1);
    Bytes answer;
    while (answer.size() < 10) {
        std::uint8_t buffer[16];
        const ssize_t n = ::read(fd, buffer, sizeof buffer); // blocks
        ASSERT_GT(n, 0);
        answer.insert(answer.end(), buffer, buffer + n);
    }
    EXPECT_EQ(answer.back(), 0x0D);
    // At 9600 baud the board no longer understands the line.
    ::cfsetspeed(&tio, B9600);
    ::tcsetattr(fd, TCSANOW, &tio);
    ASSERT_EQ(::write(fd, "V", 1), 1);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 300), 0); // the server had time to take it, and kept quiet
    server.Stop();
    ::close(fd);
    EXPECT_EQ(board->Log().Letters(), "S");
}

} // namespace zel::sim::test

namespace zel::sim::test {

TEST(SimBoardLog, ClearedInsideACommandItKeepsRecordingThatCommand) {
    auto board = Board();
    board->Receive('P');
    board->Receive('F');
    board->Receive(0xAC);
    board->ClearLog();
    board->Receive(0xA0);
    board->Receive(0xE1);
    board->Receive('V');
    const std::vector<TSimCommandRecord> expected{{'F', {0xA0, 0xE1}}, {'V', {}}};
    EXPECT_EQ(board->Log().Commands, expected);
    EXPECT_EQ(board->Log().Received, (Bytes{0xA0, 0xE1, 'V'}));
}

} // namespace zel::sim::test
