// Arbitrary bytes through the ELF reader: it either throws EElfFile or gives segments that
// lie inside the input, in the memory spaces their addresses name.

#include <cstdint>
#include <cstdlib>

#include "buffers/ElfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zel;
    const std::span<const std::uint8_t> bytes(data, size);
    TElfImage image;
    try {
        image = ReadElf(bytes);
    } catch (const EElfFile&) {
        return 0;
    }
    auto inside = [&](const TElfChunk& chunk) {
        return chunk.Bytes.data() >= data && chunk.Bytes.data() + chunk.Bytes.size() <= data + size;
    };
    for (const TElfChunk& chunk : image.Flash)
        if (!inside(chunk) || std::uint64_t{chunk.Address} + chunk.Bytes.size() > ElfDataBase)
            std::abort();
    for (const TElfChunk& chunk : image.EEPROM)
        if (!inside(chunk) ||
            std::uint64_t{chunk.Address} + chunk.Bytes.size() > ElfFuseBase - ElfEepromBase)
            std::abort();
    if (image.Fuses.size() > 3)
        std::abort();
    THexList buffer;
    buffer.SetSize(0x2000);
    StoreElfChunks(image.Flash, buffer);
    return 0;
}
