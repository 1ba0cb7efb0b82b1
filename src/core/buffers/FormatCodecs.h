#pragma once
// Detectors, readers and writers of the text formats; FileFormats.cpp puts them in its table.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "buffers/FileLoader.h"

namespace zel::codecs {

FileTypeCode DetectIntel(std::span<const std::string_view> lines, bool ignoreChecksums);
void ReadIntel(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
std::string WriteIntel(const THexList& buffer);

FileTypeCode DetectMotorola(std::span<const std::string_view> lines, bool ignoreChecksums);
void ReadMotorola(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
std::string WriteMotorola(const THexList& buffer);

FileTypeCode DetectExtendedTektronix(std::span<const std::string_view> lines, bool ignoreChecksums);
void ReadExtendedTektronix(std::span<const std::string_view> lines, FileTypeCode code,
                           THexList& buffer);
std::string WriteExtendedTektronix(const THexList& buffer);

FileTypeCode DetectTektronix(std::span<const std::string_view> lines, bool ignoreChecksums);
void ReadTektronix(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
std::string WriteTektronix(const THexList& buffer);

FileTypeCode DetectAtmelGeneric(std::span<const std::string_view> lines, bool ignoreChecksums);
void ReadAtmelGeneric(std::span<const std::string_view> lines, FileTypeCode code, THexList& buffer);
std::string WriteAtmelGeneric16(const THexList& buffer);
std::string WriteAtmelGeneric8(const THexList& buffer);

// Shared by the writers.
inline constexpr std::string_view CRLF = "\r\n";

// The 16-byte lines with data: calls visit(address, bytes) for each, bytes running from the
// line's first address to its last non-0xFF byte. Addresses at or beyond Size count as 0xFF.
template <class Visit> void ForEachDataLine(const THexList& buffer, Visit&& visit) {
    std::int64_t lastLineEnd = buffer.LastUsedLineEnd();
    if (lastLineEnd < 0)
        return;
    auto values = buffer.Values();
    std::uint64_t size = values.size();
    for (std::uint64_t line = 0; line <= static_cast<std::uint64_t>(lastLineEnd); line += 16) {
        std::uint64_t end = std::min<std::uint64_t>(line + 16, size);
        std::uint64_t used = line;
        for (std::uint64_t a = line; a < end; ++a)
            if (values[a] != EmptyValue)
                used = a + 1;
        if (used > line)
            visit(static_cast<std::uint32_t>(line), values.subspan(line, used - line));
    }
}

// A byte beyond the buffer or beyond 32 bits: the buffer's own out-of-range error.
void StoreByte(THexList& buffer, std::uint64_t address, std::uint8_t value);

} // namespace zel::codecs
