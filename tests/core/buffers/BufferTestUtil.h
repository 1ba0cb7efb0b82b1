#pragma once
// Helpers of the buffer tests: a scratch folder, whole-file reads and writes, filled images.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "buffers/HexList.h"

namespace zel::testutil {

// A fresh folder under the system's temporary folder, removed with the object.
class TScratchDir {
public:
    TScratchDir() {
        auto base = std::filesystem::temp_directory_path();
        for (int i = 0;; ++i) {
            path_ = base / ("zel-buffers-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter_++) + "-" + std::to_string(i));
            if (std::filesystem::create_directory(path_))
                break;
        }
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;

    std::string File(std::string_view name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Bytes(const THexList& buffer) {
    auto v = buffer.Values();
    return {v.begin(), v.end()};
}

inline THexList MakeBuffer(std::uint32_t size) {
    THexList buffer;
    buffer.SetSize(size);
    return buffer;
}

// Deterministic non-0xFF pattern byte for address a.
inline std::uint8_t PatternByte(std::uint32_t a) {
    auto b = static_cast<std::uint8_t>((a * 37u + (a >> 8) * 11u + 5u) & 0xFF);
    return b == 0xFF ? 0x7E : b;
}

} // namespace zel::testutil
