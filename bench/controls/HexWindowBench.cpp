// Cost of one repaint's picture for a small and a large buffer: it must depend only on the
// lines shown, so both sizes should cost the same.
#include "controls/hexview2.h"

#include <benchmark/benchmark.h>

namespace {

void FillVerified(zel::THexList& buffer) {
    for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a * 7));
        buffer.SetStatus(a, (a % 5 == 0) ? zel::ps_failed : zel::ps_verified);
    }
}

void BM_HexWindowDraw(benchmark::State& state) {
    zel::THexList buffer;
    buffer.SetSize(static_cast<std::uint32_t>(state.range(0)));
    FillVerified(buffer);
    zel::THexWindow hex;
    hex.SetMetrics(zel::THexMetrics::FixedPitch(8, 16));
    hex.SetClientHeight(4 + 40 * 16); // 40 lines, a viewer filling its page
    hex.SetData(&buffer);
    // Middle of the buffer, so a large one is drawn from deep inside.
    hex.ScrollTo(zel::TScrollCode::ThumbPosition, static_cast<int>(buffer.Size() / 32), false);
    for (auto _ : state) {
        zel::THexPicture picture = hex.Draw();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_HexWindowDraw)->Arg(64)->Arg(4096)->Arg(256 * 1024);

// Scrolling through the whole buffer a line at a time, one picture per step.
void BM_HexWindowScrollStep(benchmark::State& state) {
    zel::THexList buffer;
    buffer.SetSize(static_cast<std::uint32_t>(state.range(0)));
    FillVerified(buffer);
    zel::THexWindow hex;
    hex.SetMetrics(zel::THexMetrics::FixedPitch(8, 16));
    hex.SetClientHeight(4 + 40 * 16);
    hex.SetData(&buffer);
    const int bottom = static_cast<int>(buffer.Size() / 16);
    int line = 0;
    for (auto _ : state) {
        line = line >= bottom ? 0 : line + 1;
        hex.ScrollTo(zel::TScrollCode::ThumbPosition, line, false);
        zel::THexPicture picture = hex.Draw();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_HexWindowScrollStep)->Arg(64)->Arg(256 * 1024);

} // namespace
