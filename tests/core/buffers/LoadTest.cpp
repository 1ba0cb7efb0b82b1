#include <gtest/gtest.h>

#include <map>

#include "BufferTestUtil.h"
#include "buffers/FileLoader.h"

namespace zel {
namespace {

using testutil::MakeBuffer;

struct LoadCase {
    const char* name;
    const char* text;
    std::uint32_t size;
    std::map<std::uint32_t, std::uint8_t> bytes; // every other byte stays 0xFF
    int result = LoadOK;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadText : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadText, StoresExactlyTheRecordsBytes) {
    const LoadCase& c = GetParam();
    THexList buffer = MakeBuffer(c.size);
    buffer.SetValue(0, 0x00); // loading clears first
    EXPECT_EQ(TFileLoader::LoadText(c.text, buffer), c.result);
    for (std::uint32_t a = 0; a < buffer.Size(); ++a) {
        auto it = c.bytes.find(a);
        std::uint8_t expected = it == c.bytes.end() ? 0xFF : it->second;
        ASSERT_EQ(buffer.GetValue(a), expected) << "address " << std::hex << a;
    }
}

const LoadCase kLoadCases[] = {
    {"IntelData", ":020000000C945E\r\n:00000001FF\r\n", 64, {{0, 0x0C}, {1, 0x94}}},
    {"IntelLinearBase",
     ":020000040001F9\n:0100000055AA\n:00000001FF\n",
     0x20000,
     {{0x10000, 0x55}}},
    {"IntelSegmentAndLinearBasesAdd",
     ":020000040001F9\n:020000021000EC\n:0100000042BD\n:00000001FF\n",
     0x30000,
     {{0x20000, 0x42}}},
    {"IntelOffsetRunsPast64K", ":02FFFF00AABB9B\n", 0x20000, {{0xFFFF, 0xAA}, {0x10000, 0xBB}}},
    {"IntelLowerCase", ":020010000c944e\n", 64, {{0x10, 0x0C}, {0x11, 0x94}}},
    {"IntelNothingAfterEnd", ":00000001FF\n:0100000055AA\n", 16, {}},
    {"IntelEndOnlyLoadsNothing", ":00000001FF", 16, {}},
    {"MotorolaS1", "S1050010AA55EB\nS9030000FC\n", 64, {{0x10, 0xAA}, {0x11, 0x55}}},
    {"MotorolaS3AddressBytes", "S30700012345778890\n", 0x20000, {{0x12345, 0x77}, {0x12346, 0x88}}},
    {"MotorolaWithS0AndS5",
     "S00600004844521B\nS105000055AAFB\nS5030001FB\nS9030000FC\n",
     16,
     {{0, 0x55}, {1, 0xAA}}},
    {"MotorolaS2WithS8", "S20501000055A4\nS804000000FB\n", 0x20000, {{0x10000, 0x55}}},
    {"MotorolaNothingAfterS8",
     "S105000055AAFB\nS804000000FB\nS1040001EE00\n",
     16,
     {{0, 0x55}, {1, 0xAA}}},
    {"ExtTekData", "%0E623401001234\n%0E81E800000000\n", 0x200, {{0x100, 0x12}, {0x101, 0x34}}},
    {"ExtTekShortAddress", "%0C645212ABCD\n", 0x20, {{0x12, 0xAB}, {0x13, 0xCD}}},
    {"ExtTekAddressPast32BitsFails", "%11615910000000012\n", 16, {}, LoadFailed},
    {"TekData", "/0100020312340A\n/00000000\n", 0x200, {{0x100, 0x12}, {0x101, 0x34}}},
    {"Atmel16HighByteFirst",
     "000000:940C\n000002:1234\n",
     16,
     {{0, 0x0C}, {1, 0x94}, {4, 0x34}, {5, 0x12}}},
    {"Atmel8", "0010:AB\n0000:01\n", 32, {{0x10, 0xAB}, {0, 0x01}}},
    {"OnlyBlankLinesLoadNothing", "\r\n\n\r\n", 16, {}},
    // A record beyond the buffer fails the load; what was stored before it stays.
    {"IntelRecordBeyondBuffer",
     ":0100000011EE\n:04000E00AABBCCDDE0\n",
     16,
     {{0, 0x11}, {0x0E, 0xAA}, {0x0F, 0xBB}},
     LoadFailed},
    {"MotorolaRecordBeyondBuffer", "S1060010AABBCCB8\n", 0x11, {{0x10, 0xAA}}, LoadFailed},
    {"Atmel16WordBeyondBuffer", "000008:940C\n", 16, {}, LoadFailed},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoadText, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadText, StatusesAreNormalAfterALoad) {
    THexList buffer = MakeBuffer(16);
    buffer.MarkAllFailed();
    ASSERT_EQ(TFileLoader::LoadText(":020000000C945E\n", buffer), LoadOK);
    EXPECT_EQ(buffer.GetStatus(0), TProgStatus(ps_normal));
    EXPECT_EQ(buffer.GetStatus(15), TProgStatus(ps_normal));
}

class LoadFiles : public ::testing::Test {
protected:
    testutil::TScratchDir dir;
};

TEST_F(LoadFiles, LoadFileSetsTheFileNameAndReads) {
    std::string path = dir.File("blink.hex");
    testutil::WriteFile(path, ":020000000C945E\r\n:00000001FF\r\n");
    THexList buffer = MakeBuffer(32);
    ASSERT_EQ(TFileLoader::LoadFile(path, buffer), LoadOK);
    EXPECT_EQ(buffer.FileName, path);
    EXPECT_EQ(buffer.GetValue(1), 0x94);
}

TEST_F(LoadFiles, FileThatCannotBeOpenedLeavesTheBufferAsItWas) {
    std::string missing = dir.File("missing.hex");
    for (const std::string& path : {missing, dir.Path().string()}) {
        THexList buffer = MakeBuffer(16);
        buffer.SetValue(3, 0x33);
        buffer.SetStatus(3, ps_verified);
        buffer.FileName = "old.hex";
        EXPECT_EQ(TFileLoader::LoadFile(path, buffer), LoadCannotOpen) << path;
        EXPECT_EQ(TFileLoader::LoadBinaryFile(path, buffer), LoadCannotOpen) << path;
        EXPECT_EQ(buffer.GetValue(3), 0x33);
        EXPECT_EQ(buffer.GetStatus(3), TProgStatus(ps_verified));
        EXPECT_EQ(buffer.FileName, "old.hex");
    }
}

TEST_F(LoadFiles, LoadFileOfANonTextFileReadsNothingAndSucceeds) {
    std::string path = dir.File("data.bin");
    testutil::WriteFile(path, std::string("\x01\x02\x03", 3));
    THexList buffer = MakeBuffer(16);
    buffer.SetValue(0, 0);
    EXPECT_EQ(TFileLoader::LoadFile(path, buffer), LoadOK);
    EXPECT_EQ(buffer.UsedLength(), 0u);
}

struct BinaryCase {
    const char* name;
    std::string content;
    std::vector<std::uint8_t> expected; // the first bytes; the rest of the buffer is 0xFF
};

TEST_F(LoadFiles, BinaryFilesAndBareHexText) {
    const BinaryCase cases[] = {
        {"BareHex", "0A1B2C", {0x0A, 0x1B, 0x2C}},
        {"BareHexLowerCase", "0a1b2c", {0x0A, 0x1B, 0x2C}},
        {"BareHexOddLastDigitIgnored", "0A1B2", {0x0A, 0x1B}},
        {"RawBytes", std::string("\x00\xFF\x41\x0D\x0A", 5), {0x00, 0xFF, 0x41, 0x0D, 0x0A}},
        {"HexWithLineEndIsRaw", "0A\n", {'0', 'A', '\n'}},
        {"Empty", "", {}},
        {"ExactlyTheBufferSize", std::string(16, '\x11'), std::vector<std::uint8_t>(16, 0x11)},
    };
    for (const auto& c : cases) {
        std::string path = dir.File("image.bin");
        testutil::WriteFile(path, c.content);
        THexList buffer = MakeBuffer(16);
        buffer.SetValue(15, 0);
        buffer.SetStatus(15, ps_failed);
        ASSERT_EQ(TFileLoader::LoadBinaryFile(path, buffer), LoadOK) << c.name;
        EXPECT_EQ(buffer.FileName, path);
        std::vector<std::uint8_t> expected = c.expected;
        expected.resize(16, 0xFF);
        EXPECT_EQ(testutil::Bytes(buffer), expected) << c.name;
        EXPECT_EQ(buffer.GetStatus(15), TProgStatus(ps_normal)) << c.name;
    }
}

TEST_F(LoadFiles, BinaryFileLargerThanTheBufferLeavesItUntouched) {
    std::string path = dir.File("big.bin");
    testutil::WriteFile(path, std::string(17, '\x01'));
    THexList buffer = MakeBuffer(16);
    buffer.SetValue(2, 0x22);
    buffer.FileName = "old.bin";
    EXPECT_EQ(TFileLoader::LoadBinaryFile(path, buffer), LoadFailed);
    EXPECT_EQ(buffer.GetValue(2), 0x22);
    EXPECT_EQ(buffer.FileName, "old.bin");
}

} // namespace
} // namespace zel
