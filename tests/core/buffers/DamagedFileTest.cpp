// Damaged program files through the real Load command: a text that opens with a record mark
// loads as its format or fails with the line of its first bad record, never as the binary
// image of its own characters.
#include <gtest/gtest.h>

#include <string>

#include "BufferTestUtil.h"
#include "buffers/FileCommands.h"

namespace zel {
namespace {

using testutil::MakeBuffer;

// Two data records and the end: 0C 94 at 0, 55 AA at 0x10.
constexpr std::string_view kGood = ":020000000C945E\r\n:0200100055AAEF\r\n:00000001FF\r\n";

struct DamageCase {
    const char* name;
    std::string content;
    const char* detail; // the bad record's "line N: why"; null: the file loads
};

const DamageCase kDamage[] = {
    // Intel HEX
    {"CutLine", ":020000000C945E\r\n:0200100055AEF\r\n:00000001FF\r\n",
     "line 2: odd number of digits"},
    {"WrongLength", ":020000000C945E\r\n:0300100055AAEF\r\n:00000001FF\r\n",
     "line 2: record length does not match"},
    {"NonHexDigit", ":020000000C945E\r\n:0200100055AGEF\r\n:00000001FF\r\n",
     "line 2: not a hexadecimal digit"},
    {"BadChecksum", ":020000000C945E\r\n:0200100055AA98\r\n:00000001FF\r\n",
     "line 2: wrong checksum"},
    {"CutToTheMark", ":020000000C945E\r\n:02001\r\n", "line 2: record cut short"},
    {"TextAfterRecords", ":020000000C945E\r\nhello\r\n", "line 2: no record mark"},
    {"LineNumbersCountBlankLines", ":020000000C945E\n\n\n:0200100055AAEF x\n",
     "line 4: not a hexadecimal digit"},
    // Motorola, both Tektronix forms
    {"MotorolaLowerCaseMark", "s105000055AAFB\r\nS9030000FC\r\n", "line 1: lower-case record mark"},
    {"MotorolaBadChecksum", "S105000055AAFC\r\n", "line 1: wrong checksum"},
    {"MotorolaCut", "S105000055AAFB\r\nS10500105AAFB\r\n", "line 2: odd number of digits"},
    {"TektronixBadHeader", "/0100020412340A\r\n", "line 1: wrong header checksum"},
    {"ExtTektronixBadChecksum", "%0E624401001234\r\n", "line 1: wrong checksum"},
    {"ExtTektronixOnlySymbols", "%zz3 anything\r\n", "no data record"},
    // What still loads
    {"Good", std::string(kGood), nullptr},
    {"ByteOrderMark", "\xEF\xBB\xBF" + std::string(kGood), nullptr},
    {"TrailingBlanksAndTabs", ":020000000C945E \t\r\n:0200100055AAEF\t\r\n:00000001FF  \r\n",
     nullptr},
    {"DosEndOfFileMark", std::string(kGood) + "\x1A", nullptr},
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {
protected:
    testutil::TScratchDir dir;
    THexList buffer = MakeBuffer(0x100);
};

TEST_P(DamagedFile, FailsWithItsFirstBadLineOrLoads) {
    const DamageCase& c = GetParam();
    const std::string path = dir.File("fw.hex");
    testutil::WriteFile(path, c.content);
    for (TMemoryKind memory : {TMemoryKind::Flash, TMemoryKind::EEPROM}) {
        buffer.SetValue(0x20, 0x77);
        const TFileCommandResult r = LoadMemoryFile(memory, path, buffer);
        if (c.detail == nullptr) {
            EXPECT_TRUE(r.Ok) << r.Message;
            EXPECT_EQ(buffer.GetValue(0), 0x0C);
            EXPECT_EQ(buffer.GetValue(0x11), 0xAA);
            EXPECT_EQ(buffer.GetValue(0x20), 0xFF);
            continue;
        }
        const std::string line =
            memory == TMemoryKind::Flash
                ? "Flash File Load - Warning: bad data or file larger than device"
                : "EEPROM File Load: Failed bad data or file larger than device";
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, line + "!" + path + ": " + c.detail);
        // Nothing of the file (or of the buffer before it) is left to be programmed.
        EXPECT_EQ(buffer.GetValue(0), 0xFF);
        EXPECT_EQ(buffer.GetValue(0x20), 0xFF);
        EXPECT_EQ(buffer.GetStatus(0), TProgStatus(ps_failed));
        EXPECT_EQ(buffer.FileName, path);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedFileChecksums, IgnoredOnlyWhenAsked) {
    testutil::TScratchDir dir;
    const std::string path = dir.File("old-tool.hex");
    testutil::WriteFile(path, ":020000000C945F\r\n:00000001FF\r\n");
    THexList buffer = MakeBuffer(0x100);
    EXPECT_FALSE(LoadMemoryFile(TMemoryKind::Flash, path, buffer).Ok);
    const TFileCommandResult r =
        LoadMemoryFile(TMemoryKind::Flash, path, buffer, TLoadOptions{.IgnoreChecksums = true});
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(r.Message, "Flash File Load: File loaded (Intel Intellex 8/MDS)");
    EXPECT_EQ(buffer.GetValue(1), 0x94);
    buffer.FileName = path;
    EXPECT_FALSE(ReloadMemoryFile(TMemoryKind::Flash, buffer).Ok);
    EXPECT_TRUE(ReloadMemoryFile(TMemoryKind::Flash, buffer, {.IgnoreChecksums = true}).Ok);
}

// Binary images stay binary: bytes that are no text, a text without a record mark, and a
// .bin of any content.
TEST(DamagedFileBinary, ImagesStillLoadAsBinary) {
    testutil::TScratchDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"image.hex", std::string(":\x00\x0C\x94", 4)}, // a record mark, but no text
        {"notes.txt", "hello\r\n"},
        {"image.bin", std::string(kGood)},
        {"IMAGE.BIN", "S105000055AAFC\r\n"},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        testutil::WriteFile(path, content);
        THexList buffer = MakeBuffer(0x100);
        const TFileCommandResult r = LoadMemoryFile(TMemoryKind::Flash, path, buffer);
        EXPECT_TRUE(r.Ok) << r.Message;
        EXPECT_EQ(r.Message, "File Load: File loaded (as a Binary file)");
        EXPECT_EQ(buffer.GetValue(0), static_cast<std::uint8_t>(content[0]));
        EXPECT_EQ(buffer.GetValue(1), static_cast<std::uint8_t>(content[1]));
    }
}

// A file larger than any file of its kind for the memory is refused before it is read: a
// sparse file of 3 GiB costs nothing to make, and would cost 3 GiB to read.
TEST(DamagedFileSize, OversizedFileIsRefusedUnread) {
    testutil::TScratchDir dir;
    for (const char* name : {"huge.hex", "huge.bin"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        testutil::WriteFile(path, ":00000001FF\r\n");
        std::filesystem::resize_file(path, 3ull << 30);
        THexList buffer = MakeBuffer(0x8000);
        const TFileCommandResult r = LoadMemoryFile(TMemoryKind::Flash, path, buffer);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, "File Load - Warning: file larger than device!" + path +
                                 ": 3221225472 bytes, not read");
        EXPECT_EQ(buffer.GetStatus(0), TProgStatus(ps_failed));
    }
    // A .bin one byte larger than the memory is refused; a text file of that size is not.
    const std::string bin = dir.File("big.bin");
    testutil::WriteFile(bin, std::string(0x101, '\x01'));
    THexList buffer = MakeBuffer(0x100);
    EXPECT_NE(LoadMemoryFile(TMemoryKind::Flash, bin, buffer).Message.find("not read"),
              std::string::npos);
    EXPECT_GE(TFileLoader::LargestFileFor(0x100), 0x100u * 19);
}

} // namespace
} // namespace zel
