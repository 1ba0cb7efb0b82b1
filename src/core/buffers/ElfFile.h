#pragma once
// avr-gcc's executables: the loadable segments of a 32-bit little-endian AVR ELF file, by
// their load address (LMA) in avr-ld's address map: Flash below 800000h (the initial values
// of .data lie there too), SRAM from 800000h (nothing to load), EEPROM from 810000h, the
// fuse bytes from 820000h (.fuse: low, high, extended) and the lock byte at 830000h (.lock).
// Every offset and size is checked against the file before it is used.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "buffers/FileLoader.h"

namespace zel {

inline constexpr std::uint32_t ElfDataBase = 0x800000;
inline constexpr std::uint32_t ElfEepromBase = 0x810000;
inline constexpr std::uint32_t ElfFuseBase = 0x820000;
inline constexpr std::uint32_t ElfLockBase = 0x830000;
inline constexpr std::uint32_t ElfSignatureBase = 0x840000;

// Bytes of one loadable segment at their address within their memory.
struct TElfChunk {
    std::uint32_t Address = 0;
    std::span<const std::uint8_t> Bytes;
};

struct TElfImage {
    std::vector<TElfChunk> Flash;
    std::vector<TElfChunk> EEPROM;   // addresses from 0: the segment's minus 810000h
    std::vector<std::uint8_t> Fuses; // .fuse: low, high, extended as far as the file has them
    std::optional<std::uint8_t> Lock;
};

// Raised for a file that starts like an ELF file but is none that can be loaded.
class EElfFile : public EFileLoader {
public:
    using EFileLoader::EFileLoader;
};

// The segments of bytes (which must outlive the image). EElfFile names what is wrong.
TElfImage ReadElf(std::span<const std::uint8_t> bytes);
TElfImage ReadElf(std::string_view bytes);

// Clears buffer and stores chunks; false (bytes before stay) when one lies beyond it.
bool StoreElfChunks(std::span<const TElfChunk> chunks, THexList& buffer);

} // namespace zel
