// ELF files: avr-gcc's output loads as avr-objcopy extracts it, and a damaged one fails
// with what is wrong, never as a binary image of the file's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BufferTestUtil.h"
#include "buffers/ElfFile.h"
#include "buffers/FileCommands.h"

namespace zel {
namespace {

using testutil::MakeBuffer;

std::string ElfFixture(const char* name) {
    return std::string(ZEL_ELF_DIR) + "/" + name;
}

#define NEED_AVR_GCC()                                                                             \
    if (std::string_view(ZEL_ELF_DIR).empty())                                                     \
    GTEST_SKIP() << "gcc-avr is not installed"

constexpr const char* kFlashLine = "Flash File Load - Warning: bad data or file larger than device";

TEST(ElfFile, AvrGccOutputLoadsAsAvrObjcopyExtractsIt) {
    NEED_AVR_GCC();
    const std::string elf = ElfFixture("app.elf");
    EXPECT_EQ(TFileLoader::DetectFileType(elf), ftElf);
    const std::pair<TMemoryKind, const char*> memories[] = {
        {TMemoryKind::Flash, "app-flash.hex"},
        {TMemoryKind::EEPROM, "app-eeprom.hex"},
    };
    for (const auto& [memory, oracle] : memories) {
        SCOPED_TRACE(oracle);
        THexList fromElf = MakeBuffer(memory == TMemoryKind::Flash ? 0x2000 : 0x200);
        THexList fromHex = MakeBuffer(fromElf.Size());
        const TFileCommandResult r = LoadMemoryFile(memory, elf, fromElf);
        ASSERT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.Message, memory == TMemoryKind::Flash ? "Flash File Load: File loaded (ELF)"
                                                          : "EEPROM File Load: loaded (ELF)");
        ASSERT_TRUE(LoadMemoryFile(memory, ElfFixture(oracle), fromHex).Ok);
        EXPECT_GT(fromHex.UsedLength(), 0u);
        EXPECT_EQ(testutil::Bytes(fromElf), testutil::Bytes(fromHex));
        EXPECT_EQ(fromElf.FileName, elf);
    }
    // The .data initial value follows the code, where the start-up code copies it from.
    THexList flash = MakeBuffer(0x2000);
    ASSERT_TRUE(LoadMemoryFile(TMemoryKind::Flash, elf, flash).Ok);
    EXPECT_EQ(flash.FileFuses, (std::vector<std::uint8_t>{0xE4, 0xD9}));
    EXPECT_EQ(flash.FileLock, std::optional<std::uint8_t>(0xFC));
    flash.Clear();
    EXPECT_TRUE(flash.FileFuses.empty());
    EXPECT_FALSE(flash.FileLock);
}

TEST(ElfFile, AvrGccOutputLargerThanTheMemoryFails) {
    NEED_AVR_GCC();
    THexList tiny = MakeBuffer(0x40);
    const TFileCommandResult r = LoadMemoryFile(TMemoryKind::Flash, ElfFixture("app.elf"), tiny);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Message, std::string(kFlashLine) + "!" + ElfFixture("app.elf") +
                             ": a segment lies beyond the memory");
    EXPECT_EQ(tiny.GetStatus(0), TProgStatus(ps_failed));
}

// A minimal ELF32 header for AVR with program headers right after it.
struct TSegment {
    std::uint32_t Type = 1, Offset = 0, Paddr = 0, Size = 0;
};

void Put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string MakeElf(const std::vector<TSegment>& segments, std::string payload = "ABCDEFGH") {
    std::string s(52 + 32 * segments.size(), '\0');
    std::memcpy(s.data(),
                "\x7F"
                "ELF\x01\x01\x01",
                7);
    Put16(s, 16, 2);  // executable
    Put16(s, 18, 83); // AVR
    Put32(s, 28, 52); // program headers
    Put16(s, 42, 32);
    Put16(s, 44, static_cast<std::uint16_t>(segments.size()));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::size_t at = 52 + 32 * i;
        Put32(s, at, segments[i].Type);
        Put32(s, at + 4, segments[i].Offset);
        Put32(s, at + 12, segments[i].Paddr);
        Put32(s, at + 16, segments[i].Size);
        Put32(s, at + 20, segments[i].Size);
    }
    return s + payload;
}

TEST(ElfFile, DamagedFilesFailWithWhatIsWrong) {
    const std::size_t data = 52 + 32; // the payload of a one-segment file
    std::string wide = MakeElf({{1, data, 0, 4}});
    wide[4] = 2; // 64-bit
    std::string arm = MakeElf({{1, data, 0, 4}});
    Put16(arm, 18, 40);
    const std::pair<std::string, const char*> cases[] = {
        {std::string("\x7F"
                     "ELF\x01\x01",
                     6),
         "not an ELF file"},
        {wide, "not a 32-bit little-endian ELF file"},
        {arm, "not an AVR ELF file"},
        {MakeElf({}), "no loadable segment (not linked?)"},
        {MakeElf({{1, data, 0, 400}}), "ELF file cut short"},
        {MakeElf({{1, 0xFFFFFFF0u, 0, 0x20}}), "ELF file cut short"},
        {MakeElf({{1, data, 0x7FFFFE, 4}}), "a segment runs past the end of the Flash space"},
        {MakeElf({{1, data, ElfFuseBase, 4}}), "more than three fuse bytes"},
        {MakeElf({{1, data, ElfLockBase, 2}}), "the lock segment is not one byte"},
        {MakeElf({{1, data, ElfEepromBase, 4}}), "no Flash segment in the ELF file"},
    };
    testutil::TScratchDir dir;
    for (const auto& [content, detail] : cases) {
        SCOPED_TRACE(detail);
        const std::string path = dir.File("app.elf");
        testutil::WriteFile(path, content);
        THexList buffer = MakeBuffer(0x100);
        buffer.SetValue(0, 0x11);
        const TFileCommandResult r = LoadMemoryFile(TMemoryKind::Flash, path, buffer);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, std::string(kFlashLine) + "!" + path + ": " + detail);
        EXPECT_EQ(buffer.GetValue(0), 0xFF); // nothing of the file's own bytes
        EXPECT_EQ(buffer.GetStatus(0), TProgStatus(ps_failed));
    }
}

// Segments by load address: Flash and the initial data after it, EEPROM from 810000h, the
// fuse and lock bytes; SRAM, signatures and segments of no bytes load nothing.
TEST(ElfFile, SegmentsGoWhereTheirLoadAddressSays) {
    const std::size_t data = 52 + 32 * 7;
    const std::string elf = MakeElf({{1, data, 0x10, 2},
                                     {1, data + 2, 0x12, 1},
                                     {1, data + 3, ElfDataBase + 0x60, 1},
                                     {1, data + 4, ElfEepromBase + 4, 2},
                                     {1, data + 6, ElfFuseBase + 1, 1},
                                     {1, data + 7, ElfLockBase, 1},
                                     {6, data, 0, 8}}); // not PT_LOAD
    const TElfImage image = ReadElf(elf);
    ASSERT_EQ(image.Flash.size(), 2u);
    EXPECT_EQ(image.Flash[1].Address, 0x12u);
    ASSERT_EQ(image.EEPROM.size(), 1u);
    EXPECT_EQ(image.EEPROM[0].Address, 4u);
    EXPECT_EQ(image.Fuses, (std::vector<std::uint8_t>{0xFF, 'G'}));
    EXPECT_EQ(image.Lock, std::optional<std::uint8_t>('H'));
    THexList buffer = MakeBuffer(0x20);
    ASSERT_TRUE(StoreElfChunks(image.Flash, buffer));
    EXPECT_EQ(buffer.GetValue(0x10), 'A');
    EXPECT_EQ(buffer.GetValue(0x12), 'C');
    EXPECT_EQ(buffer.GetValue(0x13), 0xFF);
}

} // namespace
} // namespace zel
