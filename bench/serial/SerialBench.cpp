// Program and verify a whole Flash (256 KiB of an ATmega2560, 8 KiB of an ATmega8) over a
// pseudo-terminal with the termios backend, the simulated board in its real-time wire model (86.8
// us per byte each way, write times of the chip), against the link's bound: bytes on the wire
// x 86.8 us plus the waits the PC adds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "buffers/HexList.h"
#include "devices/DeviceObj.h"
#include "platform/SerialPosix.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SerialPorts.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartSerial.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimPtyServer.h"
#include "sim/SimSerialPort.h"

namespace {

void SerialProgramVerify(benchmark::State& state, const char* deviceName) {
    using namespace zel;
    const TDevice* device = DeviceCatalogue().FindDevice(deviceName, 4);
    THexList image;
    image.SetSize(std::uint32_t(device->FlashSize));
    for (std::uint32_t a = 0; a < std::uint32_t(device->FlashSize); ++a)
        image.SetValue(a, std::uint8_t(a * 31 + 7) == 0xFF ? 0 : std::uint8_t(a * 31 + 7));

    double programSeconds = 0, verifySeconds = 0;
    std::size_t hostBytes = 0, boardBytes = 0;
    for (auto _ : state) {
        auto board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults("realtime"));
        board->KeepLog(std::size_t(4) * 1024 * 1024); // the bytes each way, for the bound
        TSessionContext context; // real time
        sim::TSimPtyServer server(context.Clock(), *board);
        server.Open();
        server.Start();
        platform::InstallSerialPosix(context.SerialPorts);
        context.SerialPorts.SetPin(1, server.SlavePath());
        RegisterHardwareTypes(context);
        TISPSettings settings;
        auto owner = context.Hardware.CreateHardware(1);
        auto& programmer = dynamic_cast<TSmartSerial&>(*owner);
        programmer.SetDevice(*device);
        programmer.SetSettings(&settings);
        programmer.Connect();
        programmer.EnsureTarget();
        context.Link.SckSpeed = 0;

        using clock = std::chrono::steady_clock;
        const auto t0 = clock::now();
        programmer.ProgramFlash(image);
        const auto t1 = clock::now();
        programmer.VerifyFlash(image, true);
        const auto t2 = clock::now();
        programSeconds = std::chrono::duration<double>(t1 - t0).count();
        verifySeconds = std::chrono::duration<double>(t2 - t1).count();
        programmer.Disconnect();
        server.Stop();
        hostBytes = board->Log().Received.size();
        boardBytes = board->Log().Sent.size();
    }
    const double wireSeconds = double(hostBytes + boardBytes) * sim::SerialByteMicroseconds / 1e6;
    // Per byte sent (SckSpeed 0): 150 us; per Flash page: SckSpeed x FlashDelay ms, which at
    // speed 0 is the service's 1 us minimum.
    const double pages = double(device->FlashSize / device->PageSize);
    const double waitSeconds = (double(hostBytes) * 150 + pages * 1) / 1e6;
    state.counters["measured_s"] = programSeconds + verifySeconds;
    state.counters["program_s"] = programSeconds;
    state.counters["verify_s"] = verifySeconds;
    state.counters["wire_s"] = wireSeconds;
    state.counters["waits_s"] = waitSeconds;
    state.counters["bound_s"] = wireSeconds + waitSeconds;
    state.counters["host_bytes"] = double(hostBytes);
    state.counters["board_bytes"] = double(boardBytes);
}

BENCHMARK_CAPTURE(SerialProgramVerify, ATmega2560, "ATmega2560")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SerialProgramVerify, ATmega8, "ATmega8")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
