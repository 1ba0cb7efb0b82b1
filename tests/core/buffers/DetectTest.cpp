#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "BufferTestUtil.h"
#include "buffers/FileLoader.h"

namespace zel {
namespace {

struct DetectCase {
    const char* name;
    std::vector<std::string_view> lines;
    FileTypeCode expected;
};

void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << c.name;
}

class DetectLines : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectLines, GivesTheFormatCode) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(TFileLoader::DetectFileType(c.lines), c.expected);
}

// Valid records: ":0200000055AAFF" data at 0; "S105000055AAFB" S1 at 0; "/0100020312340A"
// Tektronix at 0x100; "%0E623401001234" Extended Tektronix at 0x100.
const DetectCase kDetectCases[] = {
    // Intel HEX
    {"IntelEndOnly", {":00000001FF"}, ftIntelIntellex},
    {"IntelDataThenEnd", {":0200000055AAFF", ":00000001FF"}, ftIntelIntellex},
    {"IntelNoEndRecord", {":0200000055AAFF"}, ftIntelIntellex},
    {"IntelSegmentRecord", {":020000021000EC", ":0200000055AAFF", ":00000001FF"}, ftIntelMCS86},
    {"IntelLinearRecord", {":020000040001F9", ":0200000055AAFF"}, ftIntelHex32},
    {"IntelType03", {":0400000300000000F9", ":00000001FF"}, ftIntelHex32},
    {"IntelType05", {":0400000500000000F7"}, ftIntelHex32},
    {"IntelLinearThenSegmentStays32", {":020000040001F9", ":020000021000EC"}, ftIntelHex32},
    {"IntelLowerCaseDigits", {":0200000055aaff", ":00000001ff"}, ftIntelIntellex},
    {"IntelBlankLinesSkipped", {"", ":0200000055AAFF", "", ":00000001FF"}, ftIntelIntellex},
    {"IntelEndRecordStopsTheWalk", {":00000001FF", "not a record"}, ftIntelIntellex},
    {"IntelTrailingBlankRejects", {":0200000055AAFF ", ":00000001FF"}, ftAutoDetect},
    {"IntelLeadingBlankRejects", {" :0200000055AAFF"}, ftAutoDetect},
    {"IntelUnknownType", {":00000006FA"}, ftAutoDetect},
    {"IntelCountMismatch", {":0300000055AAFF"}, ftAutoDetect},
    {"IntelOddDigits", {":0200000055AAF"}, ftAutoDetect},
    {"IntelTooShort", {":000001FF"}, ftAutoDetect},
    {"IntelNonHexDigit", {":0200000055AGFF"}, ftAutoDetect},
    {"IntelLinearRecordWithoutWord", {":00000004FC"}, ftAutoDetect},
    // Motorola S-records
    {"MotorolaS1", {"S105000055AAFB", "S9030000FC"}, ftMotorolaEXORciser},
    {"MotorolaHeaderOnly", {"S00600004844521B"}, ftMotorolaEXORciser},
    {"MotorolaLowerCaseMarkIsNoRecord", {"s105000055AAFB"}, ftAutoDetect},
    {"MotorolaLowerCaseDigits", {"S105000055aafb", "S9030000fc"}, ftMotorolaEXORciser},
    {"MotorolaS2", {"S105000055AAFB", "S20501000055A4"}, ftMotorolaEXORmacs},
    {"MotorolaS3", {"S30700012345778890", "S105000055AAFB"}, ftMotorola32},
    {"MotorolaS7", {"S105000055AAFB", "S70500000000FA"}, ftMotorola32},
    {"MotorolaS9StopsTheWalk", {"S9030000FC", "junk"}, ftMotorolaEXORciser},
    {"MotorolaS4Rejects", {"S105000055AAFB", "S4030000FC"}, ftAutoDetect},
    {"MotorolaTypeNotADigit", {"SX05000055AAFB"}, ftAutoDetect},
    {"MotorolaCountMismatch", {"S106000055AAFB"}, ftAutoDetect},
    {"MotorolaTrailingBlankRejects", {"S105000055AAFB "}, ftAutoDetect},
    // Held over from the old detector, which rejected S5 and S8 records written by peers by
    // default and so loaded such files as binary images of their own characters.
    {"MotorolaS5RecordCountAccepted_OldRejectionHeldOver",
     {"S00600004844521B", "S105000055AAFB", "S5030001FB", "S9030000FC"},
     ftMotorolaEXORciser},
    {"MotorolaS6RecordCountAccepted", {"S105000055AAFB", "S604000001FA"}, ftMotorolaEXORciser},
    {"MotorolaS8EndsA24BitFile_OldRejectionHeldOver",
     {"S20501000055A4", "S804000000FB"},
     ftMotorolaEXORmacs},
    {"MotorolaS8RaisesS1FileTo24Bit", {"S105000055AAFB", "S804000000FB"}, ftMotorolaEXORmacs},
    {"MotorolaS8StopsTheWalk", {"S804000000FB", "junk"}, ftMotorolaEXORmacs},
    {"MotorolaS8KeepsA32BitCode", {"S30700012345778890", "S804000000FB"}, ftMotorola32},
    // Extended Tektronix
    {"ExtTekEndOnly", {"%0E81E800000000"}, ftExtendedTektronix},
    {"ExtTekDataThenEnd", {"%0E623401001234", "%0E81E800000000"}, ftExtendedTektronix},
    {"ExtTekSymbolRecordSkippedUnchecked",
     {"%zz3 anything", "%0E623401001234"},
     ftExtendedTektronix},
    {"ExtTekOnlySymbolRecords", {"%zz3 anything"}, ftAutoDetect},
    {"ExtTekUnknownType", {"%0E523401001234"}, ftAutoDetect},
    {"ExtTekLengthMismatch", {"%0F623401001234"}, ftAutoDetect},
    {"ExtTekAddressLongerThanLine", {"%0862E5F0"}, ftAutoDetect},
    {"ExtTekEndStopsTheWalk", {"%0E81E800000000", "junk"}, ftExtendedTektronix},
    // Tektronix
    {"TekEndOnly", {"/00000000"}, ftTektronix},
    {"TekDataThenEnd", {"/0100020312340A", "/00000000"}, ftTektronix},
    {"TekBadHeaderChecksumRejectsAlways", {"/0100020412340A"}, ftAutoDetect},
    {"TekBadDataChecksumRejects", {"/0100020312340B"}, ftAutoDetect},
    {"TekCountMismatch", {"/0100030412340A"}, ftAutoDetect},
    {"TekEndStopsTheWalk", {"/00000000", "junk"}, ftTektronix},
    // Atmel Generic
    {"Atmel16", {"000000:940C", "000001:FFFF"}, ftAtmelGeneric16},
    {"Atmel8", {"0000:55", "0001:AA"}, ftAtmelGeneric8},
    {"AtmelLowerCase", {"00000a:940c"}, ftAtmelGeneric16},
    {"AtmelMixedKindsReject", {"000000:940C", "0001:AA"}, ftAutoDetect},
    {"AtmelSeparatorMisplaced", {"00000:0940C"}, ftAutoDetect},
    {"AtmelSecondSeparatorRejects", {"00:000:940C"}, ftAutoDetect},
    {"AtmelNonHexRejects", {"00000G:940C"}, ftAutoDetect},
    {"OnlyBlankLinesAreAtmel16", {"", ""}, ftAtmelGeneric16},
    // Nothing
    {"BareHexTextIsNoFormat", {"0A1B2C"}, ftAutoDetect},
    {"NoLines", {}, ftEmptyOrBinary},
};

INSTANTIATE_TEST_SUITE_P(Cases, DetectLines, ::testing::ValuesIn(kDetectCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChecksumCase {
    const char* name;
    std::string_view good;
    std::string_view bad;
    FileTypeCode code;
};

// A wrong checksum rejects the record, by default too; with the switch set it is only
// computed.
TEST(DetectChecksums, ComparedUnlessTheSwitchIsSet) {
    const ChecksumCase cases[] = {
        {"Intel", ":0200000055AAFF", ":0200000055AAFE", ftIntelIntellex},
        {"Motorola", "S105000055AAFB", "S105000055AAFC", ftMotorolaEXORciser},
        {"ExtTek", "%0E623401001234", "%0E624401001234", ftExtendedTektronix},
        {"Tek", "/0100020312340A", "/0100020312340B", ftTektronix},
    };
    for (const auto& c : cases) {
        std::vector<std::string_view> good{c.good}, bad{c.bad};
        EXPECT_EQ(TFileLoader::DetectFileType(good), c.code) << c.name;
        EXPECT_EQ(TFileLoader::DetectFileType(bad, true), c.code) << c.name;
        EXPECT_EQ(TFileLoader::DetectFileType(bad), ftAutoDetect) << c.name;
    }
}

TEST(DetectFile, LinesEndAtCrLfOrCrLf) {
    testutil::TScratchDir dir;
    const std::pair<const char*, FileTypeCode> cases[] = {
        {":0200000055AAFF\r\n:00000001FF\r\n", ftIntelIntellex},
        {":0200000055AAFF\n:00000001FF", ftIntelIntellex},
        {":0200000055AAFF\r:00000001FF\r", ftIntelIntellex},
        {"S105000055AAFB\n\r\nS9030000FC", ftMotorolaEXORciser},
        {"\r\n\r\n", ftAtmelGeneric16},
        {"", ftEmptyOrBinary},
        {"0A1B2C", ftAutoDetect},
    };
    for (const auto& [text, code] : cases) {
        std::string path = dir.File("f.txt");
        testutil::WriteFile(path, text);
        EXPECT_EQ(TFileLoader::DetectFileType(path), code) << text;
    }
}

TEST(DetectFile, MissingFileOrFolderIsNotFound) {
    testutil::TScratchDir dir;
    EXPECT_EQ(TFileLoader::DetectFileType(dir.File("missing.hex")), ftFileNotFound);
    EXPECT_EQ(TFileLoader::DetectFileType(dir.Path().string()), ftFileNotFound);
}

TEST(DetectLinesInMemory, AcceptsStrings) {
    std::vector<std::string> lines{":0200000055AAFF", ":00000001FF"};
    EXPECT_EQ(TFileLoader::DetectFileType(lines), ftIntelIntellex);
}

TEST(FileTypeName, NamesEveryCodeAndRejectsOthers) {
    const std::pair<FileTypeCode, const char*> names[] = {
        {-2, "File empty or binary"},
        {-1, "File not found"},
        {0, "Auto Detect (Intel, Motorola, Tektronix)"},
        {1, "Intel Intellex 8/MDS"},
        {2, "Intel MCS-86"},
        {3, "Intel Hex-32"},
        {4, "Motorola EXORciser"},
        {5, "Motorola EXORmacs"},
        {6, "Motorola 32-bit"},
        {7, "Extended Tektronix"},
        {8, "Tektronix"},
        {9, "Atmel Generic 16-Bit"},
        {10, "Atmel Generic 8-Bit"},
        {11, "Binary File"},
        {12, "ELF"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(TFileLoader::FileTypeName(code), name) << code;
    for (FileTypeCode bad : {-3, 13, 1000}) {
        try {
            TFileLoader::FileTypeName(bad);
            ADD_FAILURE() << bad;
        } catch (const EUnknownFileType& e) {
            EXPECT_EQ(e.Message(), "Unknown File ID");
            EXPECT_NE(dynamic_cast<const EFileLoader*>(&e), nullptr);
        }
    }
}

} // namespace
} // namespace zel
