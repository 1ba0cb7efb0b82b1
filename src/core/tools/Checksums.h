#pragma once
// The five checksums the checksum dialog offers over a buffer's bytes, and their display:
// upper-case hexadecimal, 4 digits for the 16-bit ones, 8 for the 32-bit ones.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zel {

enum class TChecksumAlgorithm { Crc16Standard, Crc16Ccitt, Crc32, Xor16, Xor32 };

struct TChecksumKind {
    TChecksumAlgorithm Algorithm;
    std::string_view Name; // as the dialog's list shows it
    std::string_view Word; // for the command line
    int Bits;
};

// In the dialog's order; the first is selected when the dialog is made.
std::span<const TChecksumKind> ChecksumKinds();
const TChecksumKind& ChecksumKind(TChecksumAlgorithm algorithm);
// By the list's name or the command-line word, either without regard to case.
std::optional<TChecksumAlgorithm> FindChecksum(std::string_view nameOrWord);

std::uint32_t Checksum(TChecksumAlgorithm algorithm, std::span<const std::uint8_t> bytes);
std::string ChecksumText(TChecksumAlgorithm algorithm, std::span<const std::uint8_t> bytes);

} // namespace zel
