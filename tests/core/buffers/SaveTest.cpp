#include <gtest/gtest.h>

#include "BufferTestUtil.h"
#include "buffers/FileLoader.h"

namespace zel {
namespace {

using testutil::MakeBuffer;

struct SaveCase {
    const char* name;
    std::uint32_t size;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;
    FileTypeCode code;
    const char* text;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatText : public ::testing::TestWithParam<SaveCase> {};

TEST_P(FormatText, WritesTheLinesExactly) {
    const SaveCase& c = GetParam();
    THexList buffer = MakeBuffer(c.size);
    for (auto [a, v] : c.bytes)
        buffer.SetValue(a, v);
    EXPECT_EQ(TFileLoader::FormatText(buffer, c.code), c.text);
}

const SaveCase kSaveCases[] = {
    {"IntelEmpty", 64, {}, ftIntelIntellex, ":00000001FF\r\n"},
    {"MotorolaEmpty", 64, {}, ftMotorolaEXORciser, "S9030000FC\r\n"},
    {"ExtTekEmpty", 64, {}, ftExtendedTektronix, "%0E81E800000000\r\n"},
    {"TekEmpty", 64, {}, ftTektronix, "/00000000\r\n"},
    {"Atmel16Empty", 64, {}, ftAtmelGeneric16, ""},
    {"Atmel8Empty", 64, {}, ftAtmelGeneric8, ""},
    {"IntelFirstWord",
     64,
     {{0, 0x0C}, {1, 0x94}},
     ftIntelIntellex,
     ":020000000C945E\r\n:00000001FF\r\n"},
    {"AllIntelCodesWriteTheSame",
     64,
     {{0, 0x0C}, {1, 0x94}},
     ftIntelHex32,
     ":020000000C945E\r\n:00000001FF\r\n"},
    {"IntelLeadingEmptyBytesWrittenTrailingNot",
     64,
     {{2, 0x12}},
     ftIntelIntellex,
     ":03000000FFFF12ED\r\n:00000001FF\r\n"},
    {"IntelByteJustPast64K",
     0x20000,
     {{0x1000F, 0x55}},
     ftIntelIntellex,
     ":020000040000FA\r\n:020000040001F9\r\n"
     ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF55AA\r\n:00000001FF\r\n"},
    {"IntelRecordsOnEverySixteenByteLine",
     64,
     {{0x0F, 0x01}, {0x10, 0x02}},
     ftIntelIntellex,
     ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF01FE\r\n:0100100002ED\r\n:00000001FF\r\n"},
    {"MotorolaSwitchesToS2Past64K",
     0x20000,
     {{0xFFF0, 0xAA}, {0x10000, 0xBB}, {0x20, 0x01}},
     ftMotorolaEXORmacs,
     "S104002001DA\r\nS104FFF0AA62\r\nS205010000BB3E\r\nS9030000FC\r\n"},
    {"ExtTekFiveAddressDigits",
     0x200,
     {{0x100, 0x12}, {0x101, 0x34}},
     ftExtendedTektronix,
     "%0F6255001001234\r\n%0E81E800000000\r\n"},
    {"TekRecord",
     0x200,
     {{0x100, 0x12}, {0x101, 0x34}},
     ftTektronix,
     "/0100020312340A\r\n/00000000\r\n"},
    {"Atmel16HighByteFirst",
     64,
     {{0, 0x0C}, {1, 0x94}, {5, 0x12}},
     ftAtmelGeneric16,
     "000000:940C\r\n000002:12FF\r\n"},
    {"Atmel8OnlyUsedBytes",
     64,
     {{0, 0x55}, {0x21, 0x00}},
     ftAtmelGeneric8,
     "0000:55\r\n0021:00\r\n"},
    {"LastByteOfABufferNotAMultipleOfSixteen",
     10,
     {{9, 0x12}},
     ftIntelIntellex,
     ":0A000000FFFFFFFFFFFFFFFFFF12ED\r\n:00000001FF\r\n"},
    {"OtherCodesWriteNothing", 64, {{0, 1}}, ftBinary, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatText, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Data beyond a format's address field is not written as a file that reads back different.
TEST(SaveFile, FormatsThatCannotAddressTheDataFailAndWriteNothing) {
    testutil::TScratchDir dir;
    struct RangeCase {
        FileTypeCode code;
        std::uint32_t address;
    };
    const RangeCase cases[] = {{ftTektronix, 0x10000}, {ftAtmelGeneric8, 0x10000}};
    for (auto [code, address] : cases) {
        THexList buffer = MakeBuffer(0x20000);
        buffer.SetValue(0x10, 0x01);
        buffer.SetValue(address, 0x02);
        std::string path = dir.File("out.txt");
        testutil::WriteFile(path, "previous");
        EXPECT_THROW(TFileLoader::FormatText(buffer, code), EFormatRange) << code;
        EXPECT_EQ(TFileLoader::SaveFile(PlainFileStore(), path, buffer, code), SaveOutOfRange)
            << code;
        EXPECT_EQ(testutil::ReadFile(path), "previous") << code;
        buffer.SetValue(address, 0xFF);
        EXPECT_EQ(TFileLoader::SaveFile(PlainFileStore(), path, buffer, code), SaveOK) << code;
    }
}

// Wider addresses than the classic writers covered take the format's wider forms.
TEST(SaveFile, WideAddressesUseTheWiderRecordForms) {
    struct WideCase {
        FileTypeCode code;
        std::uint32_t size;
        std::uint32_t address;
        const char* expectedRecord;
    };
    const WideCase cases[] = {
        {ftIntelIntellex, 0x50000, 0x40000, ":020000040004F6"},
        {ftExtendedTektronix, 0x100010, 0x100000, "8001000005A"},
        {ftMotorolaEXORciser, 0x1000010, 0x1000000, "S30601000000"},
    };
    for (const auto& c : cases) {
        THexList buffer = MakeBuffer(c.size);
        buffer.SetValue(c.address, 0x5A);
        buffer.SetValue(3, 0x01);
        std::string text = TFileLoader::FormatText(buffer, c.code);
        EXPECT_NE(text.find(c.expectedRecord), std::string::npos) << c.code << "\n" << text;
        THexList back = MakeBuffer(c.size);
        ASSERT_EQ(TFileLoader::LoadText(text, back), LoadOK) << c.code;
        EXPECT_EQ(back.GetValue(c.address), 0x5A) << c.code;
        EXPECT_EQ(back.GetValue(3), 0x01) << c.code;
        EXPECT_EQ(back.UsedLength(), c.address + 1) << c.code;
    }
}

TEST(SaveFile, WritesTheFileAndKeepsTheFileName) {
    testutil::TScratchDir dir;
    THexList buffer = MakeBuffer(64);
    buffer.SetValue(0, 0x0C);
    buffer.SetValue(1, 0x94);
    buffer.FileName = "loaded.hex";
    std::string path = dir.File("saved.hex");
    ASSERT_EQ(TFileLoader::SaveFile(PlainFileStore(), path, buffer, ftIntelIntellex), SaveOK);
    EXPECT_EQ(testutil::ReadFile(path), ":020000000C945E\r\n:00000001FF\r\n");
    EXPECT_EQ(buffer.FileName, "loaded.hex");
    EXPECT_EQ(TFileLoader::SaveFile(PlainFileStore(), dir.File("no/such/folder.hex"), buffer,
                                    ftIntelIntellex),
              SaveFailed);
}

TEST(SaveBinaryFile, WritesEveryByteAndTakesTheFileNameOnlyWhenWritten) {
    testutil::TScratchDir dir;
    THexList buffer = MakeBuffer(8);
    buffer.SetValue(2, 0x00);
    buffer.FileName = "loaded.hex";
    EXPECT_EQ(TFileLoader::SaveBinaryFile(PlainFileStore(), dir.File("no/such/image.bin"), buffer),
              SaveFailed);
    EXPECT_EQ(buffer.FileName, "loaded.hex");
    std::string path = dir.File("image.bin");
    ASSERT_EQ(TFileLoader::SaveBinaryFile(PlainFileStore(), path, buffer), SaveOK);
    EXPECT_EQ(testutil::ReadFile(path), std::string("\xFF\xFF\x00\xFF\xFF\xFF\xFF\xFF", 8));
    EXPECT_EQ(buffer.FileName, path);
}

} // namespace
} // namespace zel
