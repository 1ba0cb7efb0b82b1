// The settings file's reader and writer and the store's load and save, on files that grow
// in key count and in key depth. Each should grow in step with the file, not its square.

#include <benchmark/benchmark.h>

#include <string>

#include "settings/ISPSettings.h"
#include "settings/MemoryRegistry.h"
#include "settings/RegistryExport.h"

namespace zel {
namespace {

// n sections under GLOBAL with one value each (the shape of a store with many sections).
std::string FlatKeys(int n) {
    std::string text(RegistryExportHeader);
    text += "\n\n";
    for (int i = 0; i < n; ++i)
        text += "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\K" + std::to_string(i) +
                "]\n\"VALUE\"=\"" + std::to_string(i) + "\"\n\n";
    return text;
}

// One key with n values.
std::string FlatValues(int n) {
    std::string text(RegistryExportHeader);
    text += "\n\n[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\MANY]\n";
    for (int i = 0; i < n; ++i)
        text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    return text + "\n";
}

// n keys, each one level below the one before, each holding a value: the headers grow with
// the depth, so the file itself grows with its square; the cost should follow the file.
std::string DeepKeys(int n) {
    std::string text(RegistryExportHeader);
    text += "\n\n";
    std::string path = "HKEY_CURRENT_USER\\Software";
    for (int i = 0; i < n; ++i) {
        path += "\\k" + std::to_string(i % 10);
        text += "[" + path + "]\n\"v\"=\"1\"\n\n";
    }
    return text;
}

// One header of depth n (at most the registry's 512), nothing above it: a small file.
std::string OneDeepHeader(int n) {
    std::string path = "HKEY_CURRENT_USER";
    for (int i = 1; i < n; ++i)
        path += "\\" + std::string(99, char('a' + i % 26));
    return std::string(RegistryExportHeader) + "\n\n[" + path + "]\n\"v\"=\"1\"\n\n";
}

template <std::string (*Make)(int)> void BM_ReadWrite(benchmark::State& state) {
    const std::string text = Make(static_cast<int>(state.range(0)));
    std::size_t written = 0;
    for (auto _ : state) {
        TMemoryRegistry reg;
        ReadRegistryExport(text, reg);
        const std::string out = WriteRegistryExport(reg);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
    state.counters["written_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_ReadWrite<FlatKeys>)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(BM_ReadWrite<FlatValues>)->RangeMultiplier(10)->Range(1000, 100000);
BENCHMARK(BM_ReadWrite<DeepKeys>)->RangeMultiplier(2)->Range(64, 512);
BENCHMARK(BM_ReadWrite<OneDeepHeader>)->RangeMultiplier(2)->Range(64, 512);

// The store's load from the registry and a save with one value changed.
void BM_LoadChangeSave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TMemoryRegistry reg;
    ReadRegistryExport(FlatKeys(n), reg);
    for (auto _ : state) {
        TISPSettings s(&reg);
        s.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
        s.PutSetting("K0", "VALUE", EnvironmentStore, "changed");
        s.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
        benchmark::DoNotOptimize(s.Entries().data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadChangeSave)->RangeMultiplier(10)->Range(1000, 100000);

} // namespace
} // namespace zel
