// Cost of one repaint's picture for a small and a large buffer: it must depend only on the
// lines shown, so both sizes should cost the same.
#include "controls/HexWindow.h"

#include <benchmark/benchmark.h>

namespace {

// A viewer of 40 lines, as one filling its page, on a buffer of verified and failed bytes.
struct TViewer {
    explicit TViewer(std::uint32_t size) {
        buffer.SetSize(size);
        for (std::uint32_t a = 0; a < size; ++a) {
            buffer.SetValue(a, static_cast<std::uint8_t>(a * 7));
            buffer.SetStatus(a, (a % 5 == 0) ? zel::ps_failed : zel::ps_verified);
        }
        hex.SetMetrics(zel::THexMetrics::FixedPitch(8, 16));
        hex.SetClientHeight(4 + 40 * 16);
        hex.SetData(&buffer);
    }

    zel::THexList buffer;
    zel::THexWindow hex;
};

void BM_HexWindowDraw(benchmark::State& state) {
    TViewer v(static_cast<std::uint32_t>(state.range(0)));
    // Middle of the buffer, so a large one is drawn from deep inside.
    v.hex.ScrollTo(zel::TScrollCode::ThumbPosition, static_cast<int>(v.buffer.Size() / 32), false);
    for (auto _ : state) {
        zel::THexPicture picture = v.hex.Draw();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_HexWindowDraw)->Arg(64)->Arg(4096)->Arg(256 * 1024);

// Scrolling through the whole buffer a line at a time, one picture per step.
void BM_HexWindowScrollStep(benchmark::State& state) {
    TViewer v(static_cast<std::uint32_t>(state.range(0)));
    const int bottom = static_cast<int>(v.buffer.Size() / 16);
    int line = 0;
    for (auto _ : state) {
        line = line >= bottom ? 0 : line + 1;
        v.hex.ScrollTo(zel::TScrollCode::ThumbPosition, line, false);
        zel::THexPicture picture = v.hex.Draw();
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_HexWindowScrollStep)->Arg(64)->Arg(256 * 1024);

} // namespace
