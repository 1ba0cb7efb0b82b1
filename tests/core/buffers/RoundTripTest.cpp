// Every text format written and read back on images with gaps: the bytes around the 64 KiB
// boundaries, a lone trailing byte, 0xFF bytes inside a record, a buffer-sized last line.

#include <gtest/gtest.h>

#include <cctype>

#include "BufferTestUtil.h"
#include "buffers/FileFormats.h"
#include "buffers/FileLoader.h"

namespace zel {
namespace {

using testutil::MakeBuffer;
using testutil::PatternByte;

struct TImage {
    const char* name;
    std::uint32_t size;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // [first, last] filled
};

THexList Build(const TImage& image) {
    THexList buffer = MakeBuffer(image.size);
    for (auto [first, last] : image.ranges)
        for (std::uint32_t a = first; a <= last; ++a)
            buffer.SetValue(a, PatternByte(a));
    return buffer;
}

const TImage kFlash256K{"Flash256K",
                        0x40000,
                        {{0x0000, 0x0001},
                         {0x0005, 0x0005}, // 0xFF bytes before it within the line
                         {0x0030, 0x0133},
                         {0xFFFD, 0x10002}, // across the first 64 KiB boundary
                         {0x1000F, 0x1000F},
                         {0x2FFF0, 0x2FFFF}, // a full line just below 0x30000
                         {0x30000, 0x30000},
                         {0x3FFFF, 0x3FFFF}}}; // the last byte of the buffer

const TImage k64K{
    "Eeprom64K", 0x10000, {{0x0000, 0x0000}, {0x0011, 0x0012}, {0x7FF0, 0x8010}, {0xFFFF, 0xFFFF}}};

// 1000 bytes: the last line is cut short by the end of the buffer.
const TImage kShortLastLine{"ShortLastLine", 1000, {{0, 3}, {997, 999}}};

struct RoundTripCase {
    FileTypeCode code;
    const TImage* image;
};

std::string CaseName(const ::testing::TestParamInfo<RoundTripCase>& info) {
    std::string name = TFileLoader::FileTypeName(info.param.code);
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += c;
    return out + "_" + info.param.image->name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReadsBackTheSameBytesAndTheSameFamily) {
    const auto [code, image] = GetParam();
    THexList source = Build(*image);
    testutil::TScratchDir dir;
    std::string path = dir.File("image.txt");
    ASSERT_EQ(TFileLoader::SaveFile(PlainFileStore(), path, source, code), SaveOK);

    FileTypeCode detected = TFileLoader::DetectFileType(path);
    ASSERT_GT(detected, 0);
    EXPECT_EQ(FindFileFormat(detected)->Detect, FindFileFormat(code)->Detect)
        << "detected as " << TFileLoader::FileTypeName(detected);

    THexList back = MakeBuffer(image->size);
    ASSERT_EQ(TFileLoader::LoadFile(path, back), LoadOK);
    EXPECT_EQ(testutil::Bytes(back), testutil::Bytes(source));
}

std::vector<RoundTripCase> AllCases() {
    std::vector<RoundTripCase> cases;
    for (const TFileFormat& format : FileFormats()) {
        if (format.Write == nullptr)
            continue;
        bool wide = format.Code != ftTektronix && format.Code != ftAtmelGeneric8;
        if (wide)
            cases.push_back({format.Code, &kFlash256K});
        cases.push_back({format.Code, &k64K});
        cases.push_back({format.Code, &kShortLastLine});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
} // namespace zel
