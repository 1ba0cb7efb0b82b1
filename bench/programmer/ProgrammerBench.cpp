// Host-side cost of programming and verifying 256 KiB through the simulated parallel port;
// time on the wire is virtual, so this measures the driver and the simulator only.

#include <benchmark/benchmark.h>

#include "base/Clock.h"
#include "buffers/HexList.h"
#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"

namespace {

using namespace zel;

void ProgramAndVerify256KiB(benchmark::State& state) {
    TVirtualClock clock;
    const TDevice* device = DeviceCatalogue().FindDevice("ATmega2560", 4);
    auto board = sim::TSimBoard::ForDevice(*device);
    TSessionContext context;
    context.UseClock(&clock);
    RegisterHardwareTypes(context);
    context.SetLptDriver(std::make_unique<sim::TSimParallelPort>(clock, *board));
    auto programmer = context.Hardware.CreateHardware(0);
    programmer->SetDevice(*device);
    programmer->Connect();

    THexList image;
    image.SetSize(std::uint32_t(device->FlashSize));
    for (std::uint32_t a = 0; a < image.Size(); ++a)
        image.SetValue(a, std::uint8_t(a * 13 + (a >> 9)));

    for (auto _ : state) {
        board->Chip().ChipErase();
        board->ClearLog();
        programmer->ProgramFlash(image);
        programmer->VerifyFlash(image, true);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * device->FlashSize);
}
BENCHMARK(ProgramAndVerify256KiB)->Unit(benchmark::kMillisecond);

} // namespace
