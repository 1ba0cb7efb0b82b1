// Load and save of a full image in each text format. Tektronix and Atmel Generic 8-bit
// address 64 KiB at most, so they run on 64 KiB; the others on 256 KiB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "buffers/FileLoader.h"

namespace zel {
namespace {

std::uint32_t ImageSize(FileTypeCode code) {
    return code == ftTektronix || code == ftAtmelGeneric8 ? 0x10000 : 0x40000;
}

THexList FullImage(std::uint32_t size) {
    THexList buffer;
    buffer.SetSize(size);
    auto values = buffer.Values();
    for (std::uint32_t a = 0; a < size; ++a)
        values[a] = static_cast<std::uint8_t>((a * 131u + 7u) % 255u); // never 0xFF
    return buffer;
}

void BM_Save(benchmark::State& state) {
    auto code = static_cast<FileTypeCode>(state.range(0));
    THexList image = FullImage(ImageSize(code));
    std::size_t length = 0;
    for (auto _ : state) {
        std::string text = TFileLoader::FormatText(image, code);
        length = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.Size());
    state.counters["file_bytes"] = static_cast<double>(length);
    state.SetLabel(TFileLoader::FileTypeName(code));
}

void BM_Load(benchmark::State& state) {
    auto code = static_cast<FileTypeCode>(state.range(0));
    THexList image = FullImage(ImageSize(code));
    const std::string text = TFileLoader::FormatText(image, code);
    THexList buffer;
    buffer.SetSize(image.Size());
    for (auto _ : state) {
        int result = TFileLoader::LoadText(text, buffer);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.Size());
    state.SetLabel(TFileLoader::FileTypeName(code));
}

// Through the file system, as the Load and Save commands run.
void BM_SaveAndLoadIntelFile(benchmark::State& state) {
    THexList image = FullImage(0x40000);
    THexList buffer;
    buffer.SetSize(image.Size());
    std::string path = (std::filesystem::temp_directory_path() /
                        ("zel-bench-" + std::to_string(::getpid()) + ".hex"))
                           .string();
    for (auto _ : state) {
        TFileLoader::SaveFile(PlainFileStore(), path, image, ftIntelIntellex);
        int result = TFileLoader::LoadFile(path, buffer);
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.Size());
}

void TextFormats(benchmark::internal::Benchmark* b) {
    for (FileTypeCode code : {ftIntelIntellex, ftMotorolaEXORciser, ftExtendedTektronix,
                              ftTektronix, ftAtmelGeneric16, ftAtmelGeneric8})
        b->Arg(code);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Save)->Apply(TextFormats);
BENCHMARK(BM_Load)->Apply(TextFormats);
BENCHMARK(BM_SaveAndLoadIntelFile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zel
