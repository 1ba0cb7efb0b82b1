#include "buffers/ElfFile.h"

#include <cstring>

namespace zel {

namespace {

constexpr std::uint16_t EmAvr = 83;
constexpr std::uint32_t PtLoad = 1;
constexpr std::size_t HeaderSize = 52;
constexpr std::size_t ProgramHeaderSize = 32;

class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint16_t Half(std::uint64_t at) const {
        Need(at, 2);
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t Word(std::uint64_t at) const {
        Need(at, 4);
        return static_cast<std::uint32_t>(bytes_[at]) |
               static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 |
               static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    std::span<const std::uint8_t> Bytes(std::uint64_t at, std::uint64_t count) const {
        Need(at, count);
        return bytes_.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

private:
    void Need(std::uint64_t at, std::uint64_t count) const {
        if (at > bytes_.size() || count > bytes_.size() - at)
            throw EElfFile("ELF file cut short");
    }
    std::span<const std::uint8_t> bytes_;
};

void AddChunk(std::vector<TElfChunk>& to, std::uint32_t address, std::span<const std::uint8_t> b) {
    to.push_back({address, b});
}

} // namespace

TElfImage ReadElf(std::span<const std::uint8_t> bytes) {
    TReader file(bytes);
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(),
                                                 "\x7F"
                                                 "ELF",
                                                 4) != 0)
        throw EElfFile("not an ELF file");
    if (bytes[4] != 1 || bytes[5] != 1)
        throw EElfFile("not a 32-bit little-endian ELF file");
    if (file.Half(18) != EmAvr)
        throw EElfFile("not an AVR ELF file");
    const std::uint32_t phoff = file.Word(28);
    const std::uint16_t phentsize = file.Half(42);
    const std::uint16_t phnum = file.Half(44);
    if (phnum == 0)
        throw EElfFile("no loadable segment (not linked?)");
    if (phentsize < ProgramHeaderSize)
        throw EElfFile("program header too small");

    TElfImage image;
    for (std::uint32_t i = 0; i < phnum; ++i) {
        const std::uint64_t at = phoff + std::uint64_t{i} * phentsize;
        if (file.Word(at) != PtLoad)
            continue;
        const std::uint32_t offset = file.Word(at + 4);
        const std::uint32_t lma = file.Word(at + 12);
        const std::uint32_t size = file.Word(at + 16);
        if (size == 0)
            continue; // .bss, .noinit: nothing to load
        const std::span<const std::uint8_t> data = file.Bytes(offset, size);
        if (lma < ElfDataBase) {
            if (std::uint64_t{lma} + size > ElfDataBase)
                throw EElfFile("a segment runs past the end of the Flash space");
            AddChunk(image.Flash, lma, data);
        } else if (lma >= ElfEepromBase && lma < ElfFuseBase) {
            if (std::uint64_t{lma} + size > ElfFuseBase)
                throw EElfFile("a segment runs past the end of the EEPROM space");
            AddChunk(image.EEPROM, lma - ElfEepromBase, data);
        } else if (lma >= ElfFuseBase && lma < ElfLockBase) {
            const std::uint64_t end = std::uint64_t{lma - ElfFuseBase} + size;
            if (end > 3)
                throw EElfFile("more than three fuse bytes");
            if (image.Fuses.size() < end)
                image.Fuses.resize(static_cast<std::size_t>(end), 0xFF);
            std::memcpy(image.Fuses.data() + (lma - ElfFuseBase), data.data(), size);
        } else if (lma >= ElfLockBase && lma < ElfSignatureBase) {
            if (lma != ElfLockBase || size != 1)
                throw EElfFile("the lock segment is not one byte");
            image.Lock = data[0];
        }
        // SRAM (no load), signatures and user signatures are not programmed from here.
    }
    return image;
}

TElfImage ReadElf(std::string_view bytes) {
    return ReadElf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool StoreElfChunks(std::span<const TElfChunk> chunks, THexList& buffer) {
    buffer.Clear();
    auto values = buffer.Values();
    for (const TElfChunk& chunk : chunks) {
        if (chunk.Address > values.size() || chunk.Bytes.size() > values.size() - chunk.Address)
            return false;
        std::memcpy(values.data() + chunk.Address, chunk.Bytes.data(), chunk.Bytes.size());
    }
    return true;
}

} // namespace zel
