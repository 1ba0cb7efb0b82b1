#include "tools/Checksums.h"

#include "base/TextCase.h"

#include <array>

namespace zel {

namespace {

constexpr std::array<TChecksumKind, 5> Kinds{{
    {TChecksumAlgorithm::Crc16Standard, "CRC-16 Standard", "crc16", 16},
    {TChecksumAlgorithm::Crc16Ccitt, "CRC-16 CCITT", "crc16-ccitt", 16},
    {TChecksumAlgorithm::Crc32, "CRC-32", "crc32", 32},
    {TChecksumAlgorithm::Xor16, "XOR-16", "xor16", 16},
    {TChecksumAlgorithm::Xor32, "XOR-32", "xor32", 32},
}};

// Table of a CRC whose register shifts towards the low bit (reflected polynomial).
template <class T> constexpr std::array<T, 256> ReflectedTable(T polynomial) {
    std::array<T, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        T crc = static_cast<T>(n);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<T>((crc >> 1) ^ polynomial) : static_cast<T>(crc >> 1);
        table[n] = crc;
    }
    return table;
}

// Table of a 16-bit CRC that shifts towards the high bit.
constexpr std::array<std::uint16_t, 256> ForwardTable16(std::uint16_t polynomial) {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        auto crc = static_cast<std::uint16_t>(n << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ polynomial)
                                 : static_cast<std::uint16_t>(crc << 1);
        table[n] = crc;
    }
    return table;
}

constexpr auto ArcTable = ReflectedTable<std::uint16_t>(0xA001);       // 0x8005 reflected
constexpr auto Crc32Table = ReflectedTable<std::uint32_t>(0xEDB88320); // 0x04C11DB7 reflected
constexpr auto CcittTable = ForwardTable16(0x1021);

std::uint32_t Crc16Arc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ ArcTable[(crc ^ b) & 0xFF]);
    return crc;
}

// The message-shifting form: each byte is shifted into the register and the byte that
// falls out selects the table entry; no zero bytes are appended at the end.
std::uint32_t Crc16Ccitt(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>(((crc << 8) | b) ^ CcittTable[crc >> 8]);
    return crc;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::uint8_t b : bytes)
        crc = (crc >> 8) ^ Crc32Table[(crc ^ b) & 0xFF];
    return crc ^ 0xFFFFFFFF;
}

std::uint32_t Xor16(std::span<const std::uint8_t> bytes) {
    std::uint16_t s = 0;
    for (std::uint8_t b : bytes) {
        s = static_cast<std::uint16_t>((s << 5) | (s >> 11));
        s ^= b;
    }
    return s;
}

// 16-bit little-endian words; an odd length first takes the word at the first byte and
// walks the rest from the second byte. A missing high byte (a single byte) counts as 0.
std::uint32_t Xor32(std::span<const std::uint8_t> bytes) {
    auto word = [&](std::size_t at) -> std::uint32_t {
        const std::uint32_t high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
        return bytes[at] | (high << 8);
    };
    std::uint32_t s = 0;
    std::size_t at = 0;
    if (bytes.size() % 2 == 1) {
        s ^= word(0);
        at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2) {
        s = (s << 5) | (s >> 27);
        s ^= word(at);
    }
    return s;
}

} // namespace

std::span<const TChecksumKind> ChecksumKinds() {
    return Kinds;
}

const TChecksumKind& ChecksumKind(TChecksumAlgorithm algorithm) {
    for (const TChecksumKind& kind : Kinds)
        if (kind.Algorithm == algorithm)
            return kind;
    return Kinds.front();
}

std::optional<TChecksumAlgorithm> FindChecksum(std::string_view nameOrWord) {
    for (const TChecksumKind& kind : Kinds)
        if (SameText(kind.Name, nameOrWord) || SameText(kind.Word, nameOrWord))
            return kind.Algorithm;
    return std::nullopt;
}

std::uint32_t Checksum(TChecksumAlgorithm algorithm, std::span<const std::uint8_t> bytes) {
    switch (algorithm) {
    case TChecksumAlgorithm::Crc16Standard:
        return Crc16Arc(bytes);
    case TChecksumAlgorithm::Crc16Ccitt:
        return Crc16Ccitt(bytes);
    case TChecksumAlgorithm::Crc32:
        return Crc32(bytes);
    case TChecksumAlgorithm::Xor16:
        return Xor16(bytes);
    case TChecksumAlgorithm::Xor32:
        return Xor32(bytes);
    }
    return 0;
}

std::string ChecksumText(TChecksumAlgorithm algorithm, std::span<const std::uint8_t> bytes) {
    const std::uint32_t value = Checksum(algorithm, bytes);
    const int digits = ChecksumKind(algorithm).Bits / 4;
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1, shift = 0; i >= 0; --i, shift += 4)
        text[static_cast<std::size_t>(i)] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    return text;
}

} // namespace zel
