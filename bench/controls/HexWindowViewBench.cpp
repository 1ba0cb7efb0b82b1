// One repaint of the hex viewer widget rendered into an image, for a small and a large buffer,
// and one line of scrolling with its repaint.
#include "gui/controls/HexWindowView.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_controls_gui";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// Verified and failed bytes.
void Fill(zel::THexList& buffer, std::uint32_t size) {
    buffer.SetSize(size);
    for (std::uint32_t a = 0; a < size; ++a) {
        buffer.SetValue(a, static_cast<std::uint8_t>(a * 7));
        buffer.SetStatus(a, (a % 5 == 0) ? zel::ps_failed : zel::ps_verified);
    }
}

void BM_HexWindowViewRender(benchmark::State& state) {
    App();
    zel::THexList buffer;
    Fill(buffer, static_cast<std::uint32_t>(state.range(0)));
    zel::gui::HexWindowView view;
    view.resize(640, 600);
    view.SetColours(zel::gui::FlashViewerColours());
    view.SetBuffer(&buffer);
    view.Model().ScrollTo(zel::TScrollCode::ThumbPosition, static_cast<int>(buffer.Size() / 32),
                          false);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = view.Model().VisibleRows() + 1;
}
BENCHMARK(BM_HexWindowViewRender)
    ->Arg(64)
    ->Arg(4096)
    ->Arg(256 * 1024)
    ->Unit(benchmark::kMicrosecond);

// Scrolling the widget a line at a time through the whole buffer, one render per step.
void BM_HexWindowViewScrollStep(benchmark::State& state) {
    App();
    zel::THexList buffer;
    Fill(buffer, static_cast<std::uint32_t>(state.range(0)));
    zel::gui::HexWindowView view;
    view.resize(640, 600);
    view.SetColours(zel::gui::FlashViewerColours());
    view.SetBuffer(&buffer);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    const int bottom = static_cast<int>(buffer.Size() / 16);
    int line = 0;
    for (auto _ : state) {
        line = line >= bottom ? 0 : line + 1;
        view.Model().ScrollTo(zel::TScrollCode::ThumbPosition, line, false);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HexWindowViewScrollStep)->Arg(4096)->Arg(256 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
