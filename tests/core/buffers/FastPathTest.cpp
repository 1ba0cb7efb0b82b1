// The fast paths against the plain ones they stand in for: an Intel HEX text taken whole
// against its lines detected and read one by one, the statuses kept as one value for the
// whole buffer against one per address, the writers' walk by runs of full lines against a
// walk a line at a time, a file's detection without its load against the full one, and
// S-records, Tektronix records and Atmel Generic lines taken whole against their lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <string>

#include "BufferTestUtil.h"
#include "buffers/FileFormats.h"
#include "buffers/FileLoader.h"
#include "buffers/FormatCodecs.h"

namespace zel {
namespace {

using testutil::Bytes;
using testutil::MakeBuffer;

constexpr std::uint32_t kSize = 0x20000;

// What a load made of a text: its code, its result and the bytes.
struct TOutcome {
    FileTypeCode Code = 0;
    int Result = 0;
    std::vector<std::uint8_t> Values;
    bool operator==(const TOutcome&) const = default;
};

// The line-by-line path alone: RecordLines, the table's detectors, the line readers.
TOutcome ByLines(std::string_view text, bool ignoreChecksums) {
    TOutcome outcome;
    std::vector<std::string_view> lines = TFileLoader::RecordLines(text);
    outcome.Code = TFileLoader::DetectFileType(lines, ignoreChecksums);
    THexList buffer = MakeBuffer(kSize);
    outcome.Result = TFileLoader::LoadLines(lines, outcome.Code, buffer);
    outcome.Values = Bytes(buffer);
    return outcome;
}

// The path a load takes: the whole text first, the lines when it is refused.
TOutcome AsLoaded(std::string_view text, bool ignoreChecksums) {
    TOutcome outcome;
    TLoadOptions options;
    options.IgnoreChecksums = ignoreChecksums;
    THexList buffer = MakeBuffer(kSize);
    buffer.SetValue(0x123, 0x45); // a load clears what was there
    outcome.Result = TFileLoader::LoadText(text, buffer, options);
    outcome.Code = codecs::DetectIntelText(text, ignoreChecksums);
    if (outcome.Code == 0)
        outcome.Code = TFileLoader::DetectFileType(TFileLoader::RecordLines(text), ignoreChecksums);
    outcome.Values = Bytes(buffer);
    return outcome;
}

// A record with a right checksum.
std::string Record(std::uint8_t type, std::uint16_t offset, const std::vector<std::uint8_t>& data) {
    std::string line = ":";
    auto count = static_cast<std::uint8_t>(data.size());
    std::uint8_t sum = static_cast<std::uint8_t>(count + (offset >> 8) + offset + type);
    AppendHex(line, count, 2);
    AppendHex(line, offset, 4);
    AppendHex(line, type, 2);
    for (std::uint8_t b : data) {
        AppendHex(line, b, 2);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    AppendHex(line, static_cast<std::uint8_t>(-sum), 2);
    return line;
}

std::vector<std::uint8_t> Counting(std::size_t n, std::uint8_t from) {
    std::vector<std::uint8_t> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<std::uint8_t>(from + i);
    return data;
}

struct TTextCase {
    const char* Name;
    std::string Text;
    bool Whole; // taken whole, without the lines
};

std::vector<TTextCase> TextCases() {
    const std::string data = Record(0, 0x0010, Counting(16, 0x30));
    const std::string end = ":00000001FF";
    // 255 bytes: more words than a lane of the checksum sum holds at once.
    const std::string longest = Record(0, 0x0100, Counting(255, 0x80));
    std::string wrongSum = data;
    wrongSum.back() = wrongSum.back() == '0' ? '1' : '0';
    std::string lower = data;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string highByte = data;
    highByte[12] = '\xB0';
    return {
        {"CrLf", data + "\r\n" + end + "\r\n", true},
        {"Lf", data + "\n" + end + "\n", true},
        {"Cr", data + "\r" + end + "\r", true},
        {"NoEndRecordNoLastLineEnd", data + "\r\n" + data, true},
        {"LowerCase", lower + "\n" + end, true},
        {"LongestRecord", longest + "\n" + end, true},
        {"EmptyDataRecord", Record(0, 0x20, {}) + "\n" + end, true},
        {"SegmentAndLinearBases",
         Record(2, 0, {0x10, 0x00}) + "\n" + Record(4, 0, {0x00, 0x01}) + "\n" + data + "\n" + end,
         true},
        {"StartRecords",
         Record(3, 0, {0, 0, 0, 0}) + "\n" + Record(5, 0, {0, 0, 0, 0}) + "\n" + data, true},
        {"AnythingAfterTheEndRecord", data + "\n" + end + "\n\x01\x02 garbage", true},
        {"BeyondTheBuffer", Record(4, 0, {0x00, 0x02}) + "\n" + data + "\n" + end, true},
        {"RunsOutOfTheBuffer",
         Record(4, 0, {0x00, 0x01}) + "\n" + Record(0, 0xFFF8, Counting(16, 1)), true},
        {"WrongChecksum", wrongSum + "\n" + end, false},
        {"BlankLine", data + "\n\n" + end, false},
        {"CrCr", data + "\r\r" + end, false},
        {"TrailingBlank", data + " \n" + end, false},
        {"TrailingTab", data + "\t\r\n" + end, false},
        {"ByteOrderMark", "\xEF\xBB\xBF" + data + "\n" + end, false},
        {"EndOfFileMark", data + "\n" + end + "\x1A", false},
        {"DigitTooMany", data + "0\n" + end, false},
        {"DigitMissing", data.substr(0, data.size() - 1) + "\n" + end, false},
        {"NotADigit", data.substr(0, 20) + "G" + data.substr(21) + "\n" + end, false},
        {"ByteAbove7F", highByte + "\n" + end, false},
        {"ShortSegmentRecord", Record(2, 0, {0x10}) + "\n" + data, false},
        {"ShortLinearRecord", Record(4, 0, {0x01}) + "\n" + data, false},
        {"UnknownType", Record(6, 0, {0x01}) + "\n" + data, false},
        {"CutShort", ":0000\n" + data, false},
        {"MarkAlone", ":", false},
        {"NoMark", "0" + data.substr(1), false},
        {"Empty", "", false},
        {"OnlyLineEnds", "\r\n\r\n", false},
    };
}

TEST(WholeIntelText, AgreesWithTheLinesOnAwkwardTexts) {
    for (const TTextCase& c : TextCases()) {
        for (bool ignore : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (ignore ? " ignoring checksums" : ""));
            const bool whole = codecs::DetectIntelText(c.Text, ignore) != 0;
            // A wrong checksum is no reason to refuse a text when checksums are ignored.
            const bool expectWhole =
                c.Whole || (ignore && std::string_view(c.Name) == "WrongChecksum");
            EXPECT_EQ(whole, expectWhole);
            EXPECT_EQ(AsLoaded(c.Text, ignore), ByLines(c.Text, ignore));
        }
    }
}

TEST(WholeIntelText, AFailedLoadKeepsTheBytesBeforeTheRecordOutside) {
    const std::string text =
        Record(4, 0, {0x00, 0x01}) + "\n" + Record(0, 0xFFF8, Counting(16, 1)) + "\n";
    ASSERT_NE(codecs::DetectIntelText(text, false), 0);
    THexList buffer = MakeBuffer(kSize);
    EXPECT_EQ(TFileLoader::LoadText(text, buffer), LoadFailed);
    EXPECT_EQ(buffer.GetValue(kSize - 8), 1);
    EXPECT_EQ(buffer.GetValue(kSize - 1), 8);
}

// Texts written here, then damaged one character at a time: whatever the damage, both paths
// come to the same code, result and bytes.
TEST(WholeIntelText, AgreesWithTheLinesOnDamagedFiles) {
    std::mt19937 random(2560);
    const std::string damage = "0123456789ABCDEFabcdefGg: \t\r\n\x1A\x80\xFF";
    int takenWhole = 0;
    for (int image = 0; image < 12; ++image) {
        THexList buffer = MakeBuffer(kSize);
        // A few runs of random bytes, 0xFF among them, some past 64 KiB.
        for (int run = 0; run < 4; ++run) {
            std::uint32_t first = random() % kSize;
            std::uint32_t length = 1 + random() % 300;
            for (std::uint32_t a = first; a < std::min(kSize, first + length); ++a)
                buffer.SetValue(a, static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random()));
        }
        std::string text = TFileLoader::FormatText(buffer, image % 2 ? ftIntelHex32 : ftIntelMCS86);
        if (image % 3 == 1) // LF line ends
            std::erase(text, '\r');
        for (int trial = 0; trial < 40; ++trial) {
            std::string damaged = text;
            std::size_t at = random() % damaged.size();
            char c = damage[random() % damage.size()];
            switch (random() % 3) {
            case 0:
                damaged[at] = c;
                break;
            case 1:
                damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                damaged.erase(at, 1);
                break;
            }
            const bool ignore = trial % 4 == 3;
            SCOPED_TRACE("image " + std::to_string(image) + " trial " + std::to_string(trial));
            const TOutcome loaded = AsLoaded(damaged, ignore);
            ASSERT_EQ(loaded, ByLines(damaged, ignore));
            takenWhole += codecs::DetectIntelText(damaged, ignore) != 0;
        }
        EXPECT_EQ(AsLoaded(text, false), ByLines(text, false));
        EXPECT_NE(codecs::DetectIntelText(text, false), 0);
    }
    // Damage that leaves a file readable (a digit for a digit, with checksums ignored) keeps
    // the whole path in use, so both paths were compared on accepted texts too.
    EXPECT_GT(takenWhole, 0);
}

TEST(HexListStatuses, OneStatusForAllUntilAnAddressDiffers) {
    THexList buffer = MakeBuffer(64);
    buffer.SetStatus(5, ps_normal); // the status every address has: nothing to keep apart
    buffer.MarkAllFailed();
    buffer.SetStatus(5, ps_verified);
    EXPECT_EQ(buffer.GetStatus(5), TProgStatus(ps_verified));
    EXPECT_EQ(buffer.GetStatus(4), TProgStatus(ps_failed));
    EXPECT_EQ(buffer.GetStatus(63), TProgStatus(ps_failed));
    THexList copy = buffer;
    EXPECT_EQ(copy.GetStatus(5), TProgStatus(ps_verified));
    EXPECT_EQ(copy.GetStatus(6), TProgStatus(ps_failed));
    buffer.MarkAllFailed();
    EXPECT_EQ(buffer.GetStatus(5), TProgStatus(ps_failed));
    buffer.SetStatus(6, ps_read);
    buffer.Clear();
    EXPECT_EQ(buffer.GetStatus(6), TProgStatus(ps_normal));
    buffer.SetStatus(63, ps_programmed);
    buffer.SetSize(128);
    EXPECT_EQ(buffer.GetStatus(63), TProgStatus(ps_normal));
    EXPECT_EQ(buffer.GetStatus(127), TProgStatus(ps_normal));
    buffer.SetStatus(127, ps_programmed);
    EXPECT_EQ(buffer.GetStatus(127), TProgStatus(ps_programmed));
    EXPECT_EQ(buffer.GetStatus(126), TProgStatus(ps_normal));
}

TEST(HexListStatuses, GrowingBufferFillsEveryNewByteWithTheEmptyValue) {
    THexList buffer = MakeBuffer(3000);
    for (std::uint32_t a = 0; a < 3000; ++a)
        buffer.SetValue(a, 0);
    buffer.SetSize(1000);
    buffer.SetSize(5000);
    const std::vector<std::uint8_t> values = Bytes(buffer);
    EXPECT_EQ(std::count(values.begin(), values.end(), EmptyValue), 5000);
}

// A line with data as a plain walk a line at a time finds it: its address and its bytes up to
// its last non-0xFF one.
struct TDataLine {
    std::uint32_t Address = 0;
    std::vector<std::uint8_t> Bytes;
    bool operator==(const TDataLine&) const = default;
};

std::vector<TDataLine> PlainDataLines(const THexList& buffer, std::uint32_t used) {
    std::vector<TDataLine> lines;
    const std::vector<std::uint8_t> values = Bytes(buffer);
    for (std::uint32_t line = 0; line < used; line += 16) {
        std::uint32_t end = std::min(line + 16, used);
        while (end > line && values[end - 1] == EmptyValue)
            --end;
        if (end > line)
            lines.push_back({line, {values.begin() + line, values.begin() + end}});
    }
    return lines;
}

TEST(DataRunWalk, VisitsTheLinesOfAPlainWalkInRunsWithinA64KiBWindow) {
    constexpr std::uint32_t size = 0x30000;
    std::mt19937 random(16);
    for (int image = 0; image < 6; ++image) {
        THexList buffer = MakeBuffer(size);
        // Lines full, cut short, with a gap, or empty, in stretches that cross the windows.
        for (std::uint32_t line = 0; line < size; line += 16) {
            const unsigned kind = random() % 8;
            for (std::uint32_t i = 0; i < 16; ++i) {
                bool empty = kind == 0 || (kind == 1 && i >= 9) || (kind == 2 && i == 15) ||
                             (kind == 3 && i == 4);
                buffer.SetValue(line + i,
                                empty ? EmptyValue : static_cast<std::uint8_t>(random() % 255));
            }
            if (image % 2 == 0 && line % 0x1000 == 0x0F00) // long stretches of full lines too
                line += 0x100;
        }
        // used on a window's end, just past it, mid-line and at the buffer's end.
        for (std::uint32_t used : {0u, 7u, 0x10000u, 0x10008u, 0x2FFF3u, size}) {
            SCOPED_TRACE("image " + std::to_string(image) + " used " + std::to_string(used));
            std::vector<TDataLine> walked;
            codecs::ForEachDataRun(
                buffer, used,
                [&](std::uint32_t address, const std::uint8_t* data, std::uint32_t lines) {
                    ASSERT_GT(lines, 0u);
                    EXPECT_EQ(address % 16, 0u);
                    EXPECT_EQ(address >> 16, (address + 16 * lines - 1) >> 16);
                    for (std::uint32_t i = 0; i < lines; ++i) {
                        EXPECT_NE(data[16 * i + 15], EmptyValue);
                        walked.push_back({address + 16 * i, {data + 16 * i, data + 16 * i + 16}});
                    }
                },
                [&](std::uint32_t address, std::span<const std::uint8_t> data) {
                    // A full line always goes with a run.
                    EXPECT_LT(data.size(), 16u);
                    walked.push_back({address, {data.begin(), data.end()}});
                });
            EXPECT_EQ(walked, PlainDataLines(buffer, used));
            std::vector<TDataLine> byLine;
            codecs::ForEachDataLine(buffer, used,
                                    [&](std::uint32_t address, std::span<const std::uint8_t> data) {
                                        byLine.push_back({address, {data.begin(), data.end()}});
                                    });
            EXPECT_EQ(byLine, walked);
        }
    }
}

// Detection of a file by its path gives the code of a full detection, and the code of its
// lines detected one by one.
void ExpectPathDetectionAgrees(const testutil::TScratchDir& dir, std::string_view text) {
    const std::string path = dir.File("file");
    testutil::WriteFile(path, text);
    const FileTypeCode byPath = TFileLoader::DetectFileType(path);
    std::optional<TFileText> file = TFileLoader::ReadFileText(path);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(byPath, TFileLoader::Detect(*file).Code);
    const FileTypeCode byLines = text.starts_with("\x7F"
                                                  "ELF")
                                     ? ftElf
                                     : TFileLoader::DetectFileType(TFileLoader::RecordLines(text));
    EXPECT_EQ(byPath, byLines);
}

TEST(DetectFileTypeOfAPath, AgreesWithAFullDetectionOnEveryText) {
    testutil::TScratchDir dir;
    for (const TTextCase& c : TextCases()) {
        SCOPED_TRACE(c.Name);
        ExpectPathDetectionAgrees(dir, c.Text);
    }
    using namespace std::string_view_literals;
    const std::string_view others[] = {
        "S1130000000102030405060708090A0B0C0D0E0F74\nS9030000FC\n"sv,
        "s1130000000102030405060708090A0B0C0D0E0F74\n"sv,
        "\xEF\xBB\xBFS9030000FC"sv,
        "/00000000\n"sv,
        "000000:0102\n"sv,
        "\x7F"
        "ELF\x01\x01\x01"sv,
        "\x00\x01\x02\xFF binary"sv,
        "\x00\x00\x00"sv,
        " \t\n"sv,
    };
    for (std::string_view text : others) {
        SCOPED_TRACE(text);
        ExpectPathDetectionAgrees(dir, text);
    }
}

// text with one character changed, one put in or up to three taken out, at random.
std::string Damaged(std::string text, std::mt19937& random, std::string_view damage) {
    const std::size_t at = random() % text.size();
    const char c = damage[random() % damage.size()];
    if (const unsigned kind = random() % 3; kind == 0)
        text[at] = c;
    else if (kind == 1)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
    else
        text.erase(at, 1 + random() % 3);
    return text;
}

TEST(DetectFileTypeOfAPath, AgreesWithAFullDetectionOnDamagedFiles) {
    testutil::TScratchDir dir;
    std::mt19937 random(2561);
    const std::string damage = "0123456789ABCDEFabcdef:S%/ \t\r\n\x1A\x80";
    THexList buffer = MakeBuffer(kSize);
    for (std::uint32_t a = 0x1F0; a < 0x260; ++a)
        buffer.SetValue(a, static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random()));
    buffer.SetValue(0x10004, 0x5A); // past 64 KiB: an extended address
    for (FileTypeCode code : {ftIntelHex32, ftMotorolaEXORmacs, ftExtendedTektronix}) {
        const std::string text = TFileLoader::FormatText(buffer, code);
        ASSERT_FALSE(text.empty());
        for (int trial = 0; trial < 40; ++trial) {
            SCOPED_TRACE("code " + std::to_string(code) + " trial " + std::to_string(trial));
            ExpectPathDetectionAgrees(dir, Damaged(text, random, damage));
        }
    }
}

// An S-record with a right checksum and addressBytes address bytes.
std::string SRecord(char type, std::uint32_t address, std::size_t addressBytes,
                    const std::vector<std::uint8_t>& data) {
    std::string line = {'S', type};
    auto count = static_cast<std::uint8_t>(data.size() + addressBytes + 1);
    std::uint8_t sum = count;
    AppendHex(line, count, 2);
    for (std::size_t i = addressBytes; i-- > 0;) {
        auto b = static_cast<std::uint8_t>(address >> (8 * i));
        AppendHex(line, b, 2);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    for (std::uint8_t b : data) {
        AppendHex(line, b, 2);
        sum = static_cast<std::uint8_t>(sum + b);
    }
    AppendHex(line, static_cast<std::uint8_t>(~sum), 2);
    return line;
}

std::vector<TTextCase> SRecordCases() {
    const std::string s1 = SRecord('1', 0x0010, 2, Counting(16, 0x30));
    // Sixteen bytes with a 24-bit address: the usual record of a file past 64 KiB.
    const std::string s2 = SRecord('2', 0x10020, 3, Counting(16, 0x90));
    const std::string s3 = SRecord('3', 0x1230, 4, Counting(16, 0x50));
    const std::string end = "S9030000FC";
    const std::string longest = SRecord('1', 0x0100, 2, Counting(252, 0x80));
    auto wrongSum = [](std::string record) {
        record.back() = record.back() == '0' ? '1' : '0';
        return record;
    };
    std::string lower = s2;
    for (std::size_t i = 2; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    std::string highByte = s2;
    highByte[20] = '\xB0';
    std::string usualNotADigit = s2;
    usualNotADigit[30] = 'G';
    return {
        {"CrLf", s1 + "\r\n" + end + "\r\n", true},
        {"Lf", s1 + "\n" + s2 + "\n" + end + "\n", true},
        {"Cr", s1 + "\r" + s3 + "\r" + end + "\r", true},
        {"S2AndS8", s2 + "\n" + SRecord('2', 0x20, 3, Counting(16, 1)) + "\nS804000000FB", true},
        {"S1AndS8", s1 + "\nS804000000FB\n" + s3, true},
        {"S3AndS7", s3 + "\n" + SRecord('7', 0, 4, {}), true},
        {"S7Alone", SRecord('7', 0, 4, {}), true},
        {"HeaderAndCounts",
         SRecord('0', 0, 2, {'z', 'e', 'l'}) + "\n" + s1 + "\n" + SRecord('5', 1, 2, {}) + "\n" +
             SRecord('6', 1, 3, {}) + "\n" + end,
         true},
        {"HeaderAlone", SRecord('0', 0, 2, {}), true},
        {"NoEndRecordNoLastLineEnd", s1 + "\r\n" + s2, true},
        {"LowerCaseDigits", lower + "\n" + end, true},
        {"LongestRecord", longest + "\n" + end, true},
        {"RecordsWithoutData",
         SRecord('1', 0x40, 2, {}) + "\n" + SRecord('2', 0x40, 3, {}) + "\n" +
             SRecord('3', 0x40, 4, {}) + "\n" + SRecord('2', 0x50, 3, {7, 8, 9}),
         true},
        {"AnythingAfterTheEndRecord", s1 + "\n" + end + "\n\x01\x02 garbage", true},
        {"EndOfFileMarkAfterTheEndRecord", s1 + "\n" + end + "\r\n\x1A", true},
        {"BeyondTheBuffer", SRecord('2', 0x20000, 3, Counting(16, 1)) + "\n" + s1, true},
        {"RunsOutOfTheBuffer", SRecord('2', 0x1FFF8, 3, Counting(16, 1)), true},
        {"RunsPast32Bits", SRecord('3', 0xFFFFFFF8, 4, Counting(16, 1)), true},
        {"WrongChecksum", wrongSum(s1) + "\n" + end, false},
        {"WrongChecksumOfTheUsualRecord", wrongSum(s2) + "\n" + end, false},
        {"BlankLine", s1 + "\n\n" + end, false},
        {"CrCr", s1 + "\r\r" + end, false},
        {"TrailingBlank", s2 + " \n" + end, false},
        {"TrailingTab", s1 + "\t\r\n" + end, false},
        {"EndOfFileMarkOnTheEndRecord", s1 + "\n" + end + "\x1A", false},
        {"DigitTooMany", s2 + "0\n" + end, false},
        {"DigitMissing", s2.substr(0, s2.size() - 1) + "\n" + end, false},
        {"NotADigit", s1.substr(0, 20) + "G" + s1.substr(21) + "\n" + end, false},
        {"NotADigitInTheUsualRecord", usualNotADigit + "\n" + end, false},
        {"ByteAbove7F", highByte + "\n" + end, false},
        {"UnknownType", SRecord('4', 0, 2, {1}) + "\n" + s1, false},
        {"TypeNotADigit", "SX" + s1.substr(2), false},
        {"LowerCaseMark", "s" + s1.substr(1), false},
        {"CutShort", "S10200FD\n" + s1, false},
        {"CountTooSmall", "S1020000FD\n" + s1, false},
        {"MarkAlone", "S", false},
        {"CountsAlone", SRecord('5', 1, 2, {}), false},
    };
}

// What the loader makes of a text in a file: its detection (with a damaged file's first bad
// line and why), the load of what it detected, and the load of the text in memory.
struct TFileOutcome {
    FileTypeCode Code = 0;
    bool BadRecords = false;
    std::size_t Line = 0;
    std::string Reason;
    int Result = 0;
    std::vector<std::uint8_t> Values;
    int TextResult = 0;
    std::vector<std::uint8_t> TextValues;
    bool operator==(const TFileOutcome&) const = default;
};

TFileOutcome AsFile(const testutil::TScratchDir& dir, std::string_view text, bool ignore,
                    std::uint32_t size = kSize) {
    const std::string path = dir.File("file");
    testutil::WriteFile(path, text);
    std::optional<TFileText> file = TFileLoader::ReadFileText(path);
    EXPECT_TRUE(file.has_value());
    TLoadOptions options;
    options.IgnoreChecksums = ignore;
    const TDetection detection = TFileLoader::Detect(*file, options);
    TFileOutcome outcome;
    outcome.Code = detection.Code;
    outcome.BadRecords = detection.BadRecords;
    outcome.Line = detection.Line;
    outcome.Reason = detection.Reason;
    THexList buffer = MakeBuffer(size);
    buffer.SetValue(0x12, 0x45); // a load clears what was there
    THexList inMemory = buffer;
    outcome.Result = TFileLoader::LoadDetected(*file, detection.Code, buffer);
    outcome.Values = Bytes(buffer);
    outcome.TextResult = TFileLoader::LoadText(text, inMemory, options);
    outcome.TextValues = Bytes(inMemory);
    return outcome;
}

// The same text after a byte-order mark: the lines are the same, and only the line path
// takes them.
TFileOutcome ByLinesAsFile(const testutil::TScratchDir& dir, std::string_view text, bool ignore,
                           std::uint32_t size = kSize) {
    return AsFile(dir, "\xEF\xBB\xBF" + std::string(text), ignore, size);
}

TEST(WholeSRecordText, AgreesWithTheLinesOnAwkwardTexts) {
    testutil::TScratchDir dir;
    for (const TTextCase& c : SRecordCases()) {
        for (bool ignore : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (ignore ? " ignoring checksums" : ""));
            const bool whole = codecs::DetectMotorolaText(c.Text, ignore) != 0;
            const bool expectWhole =
                c.Whole || (ignore && std::string_view(c.Name).starts_with("WrongChecksum"));
            EXPECT_EQ(whole, expectWhole);
            EXPECT_EQ(AsFile(dir, c.Text, ignore), ByLinesAsFile(dir, c.Text, ignore));
        }
    }
}

TEST(WholeIntelText, AgreesWithTheLinesOnBadRecordLinesAndReasons) {
    testutil::TScratchDir dir;
    for (const TTextCase& c : TextCases()) {
        if (std::string_view(c.Text).starts_with("\xEF\xBB\xBF"))
            continue; // the mark the line path's copy is given
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(AsFile(dir, c.Text, false), ByLinesAsFile(dir, c.Text, false));
    }
}

TEST(WholeSRecordText, AgreesWithTheLinesOnDamagedFiles) {
    testutil::TScratchDir dir;
    std::mt19937 random(2562);
    const std::string damage = "0123456789ABCDEFabcdefSs: \t\r\n\x1A\x80\xFF";
    int takenWhole = 0;
    for (int image = 0; image < 10; ++image) {
        THexList buffer = MakeBuffer(kSize);
        // A few runs of random bytes, 0xFF among them, some past 64 KiB (S2 records there).
        for (int run = 0; run < 4; ++run) {
            std::uint32_t first = (image % 2 ? 0x10000 : 0) + random() % (kSize - 0x10000);
            std::uint32_t length = 1 + random() % 300;
            for (std::uint32_t a = first; a < std::min(kSize, first + length); ++a)
                buffer.SetValue(a, static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random()));
        }
        std::string text = TFileLoader::FormatText(buffer, ftMotorolaEXORmacs);
        if (image % 3 == 1) // LF line ends
            std::erase(text, '\r');
        if (image % 4 == 2) // a header record first
            text = SRecord('0', 0, 2, {'h', 'd', 'r'}) + "\r\n" + text;
        for (int trial = 0; trial < 30; ++trial) {
            const std::string damaged = Damaged(text, random, damage);
            const bool ignore = trial % 4 == 3;
            SCOPED_TRACE("image " + std::to_string(image) + " trial " + std::to_string(trial));
            ASSERT_EQ(AsFile(dir, damaged, ignore), ByLinesAsFile(dir, damaged, ignore));
            takenWhole += codecs::DetectMotorolaText(damaged, ignore) != 0;
        }
        EXPECT_EQ(AsFile(dir, text, false), ByLinesAsFile(dir, text, false));
        EXPECT_NE(codecs::DetectMotorolaText(text, false), 0);
    }
    EXPECT_GT(takenWhole, 0);
}

std::vector<TTextCase> AtmelGenericCases() {
    const std::string words = "000000:1234\r\n000001:5678\r\n000010:9ABC\r\n";
    const std::string bytes = "0000:12\n0001:34\n0003:56\n";
    return {
        {"Words", words, true},
        {"WordsLf", "000000:1234\n000001:5678", true},
        {"WordsCr", "000100:1234\r000101:5678\r", true},
        {"Bytes", bytes, true},
        {"BytesNoLastLineEnd", "0000:12\r\n0001:34", true},
        {"LowerCase", "00ab00:cdef\n00ab01:0a0b\n", true},
        {"OutOfOrderAndTwice", "000010:1111\n000000:2222\n000010:3333\n00000F:4444\n", true},
        {"WordsBeyondTheBuffer", "000000:1234\n0FFFF0:5678\n000001:9ABC\n", true},
        {"BytesAtTheEnd", "FFFF:01\nFFFE:02\n", true},
        {"WidestWord", "FFFFFF:1234\n", true},
        {"MixedKinds", "000000:1234\n0001:56\n", false},
        {"BytesThenWords", "0001:56\n000000:1234\n", false},
        {"BlankLine", "000000:1234\n\n000001:5678\n", false},
        {"TrailingBlank", "0000:12 \n0001:34\n", false},
        {"EndOfFileMark", words + "\x1A", false},
        {"NotADigitInTheAddress", "0000G0:1234\n", false},
        {"NotADigitInTheValue", "000000:12x4\n", false},
        {"SecondSeparator", "000000:12:4\n", false},
        {"DigitTooMany", "000000:12345\n", false},
        {"DigitMissing", "0000:1\n", false},
        {"NoSeparator", "0000001234\n", false},
        {"ByteAbove7F", "0000:1\xB0\n", false},
    };
}

TEST(WholeAtmelGenericText, AgreesWithTheLinesOnAwkwardTexts) {
    testutil::TScratchDir dir;
    for (const TTextCase& c : AtmelGenericCases()) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(codecs::DetectAtmelGenericText(c.Text) != 0, c.Whole);
        EXPECT_EQ(AsFile(dir, c.Text, false), ByLinesAsFile(dir, c.Text, false));
    }
    // A word whose high byte lies just past a buffer of odd size: the line reader stores that
    // byte first, so neither is stored.
    const std::string lastWord = "000000:1234\n000080:5678\n";
    EXPECT_EQ(AsFile(dir, lastWord, false, 0x101), ByLinesAsFile(dir, lastWord, false, 0x101));
    EXPECT_EQ(AsFile(dir, lastWord, false, 0x101).Result, LoadFailed);
}

TEST(WholeAtmelGenericText, AgreesWithTheLinesOnDamagedFiles) {
    testutil::TScratchDir dir;
    std::mt19937 random(2563);
    const std::string damage = "0123456789ABCDEFabcdef:: \t\r\n\x1A\x80";
    int takenWhole = 0;
    for (FileTypeCode code : {ftAtmelGeneric16, ftAtmelGeneric8}) {
        for (int image = 0; image < 4; ++image) {
            THexList buffer = MakeBuffer(kSize);
            for (int run = 0; run < 3; ++run) {
                const std::uint32_t first = random() % 0xFF00;
                for (std::uint32_t a = first; a < first + 1 + random() % 40; ++a)
                    buffer.SetValue(a,
                                    static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random()));
            }
            std::string text = TFileLoader::FormatText(buffer, code);
            if (image % 2 == 1) // LF line ends
                std::erase(text, '\r');
            for (int trial = 0; trial < 30; ++trial) {
                const std::string damaged = Damaged(text, random, damage);
                SCOPED_TRACE("code " + std::to_string(code) + " image " + std::to_string(image) +
                             " trial " + std::to_string(trial));
                ASSERT_EQ(AsFile(dir, damaged, false), ByLinesAsFile(dir, damaged, false));
                takenWhole += codecs::DetectAtmelGenericText(damaged) != 0;
            }
            EXPECT_EQ(AsFile(dir, text, false), ByLinesAsFile(dir, text, false));
            EXPECT_NE(codecs::DetectAtmelGenericText(text), 0);
        }
    }
    EXPECT_GT(takenWhole, 0);
}

// Sum of the values of the hexadecimal digits in digits.
unsigned DigitValueSum(std::string_view digits) {
    unsigned sum = 0;
    for (char c : digits)
        sum += static_cast<unsigned>(HexDigit(c));
    return sum;
}

// An Extended Tektronix record of type with the address digits and then digits, its length and
// checksum right.
std::string ExtendedRecord(char type, const std::string& address, const std::string& digits) {
    std::string length;
    AppendHex(length, 6 + address.size() + digits.size(), 2);
    std::string rest;
    AppendHex(rest, address.size(), 1);
    rest += address + digits;
    std::string checksum;
    AppendHex(checksum, (DigitValueSum(length) + HexDigit(type) + DigitValueSum(rest)) & 0xFF, 2);
    return "%" + length + type + checksum + rest;
}

// A Tektronix record at address with the data digits, its count and checksums right.
std::string TektronixRecord(std::uint16_t address, const std::string& digits) {
    std::string head;
    AppendHex(head, address, 4);
    AppendHex(head, digits.size() / 2, 2);
    std::string line = "/" + head;
    AppendHex(line, DigitValueSum(head) & 0xFF, 2);
    line += digits;
    AppendHex(line, DigitValueSum(digits) & 0xFF, 2);
    return line;
}

std::string Digits(std::size_t bytes, std::uint8_t from) {
    std::string digits;
    for (std::uint8_t b : Counting(bytes, from))
        AppendHex(digits, b, 2);
    return digits;
}

std::vector<TTextCase> TektronixCases() {
    const std::string data = ExtendedRecord('6', "00010", Digits(16, 0x30));
    const std::string wide = ExtendedRecord('6', "00012345", Digits(16, 0x90));
    const std::string extEnd = "%0E81E800000000";
    const std::string tek = TektronixRecord(0x0010, Digits(16, 0x40));
    const std::string tekEnd = "/00000000";
    auto wrongSum = [](std::string record, std::size_t at) {
        record[at] = record[at] == '0' ? '1' : '0';
        return record;
    };
    auto lowerCase = [](std::string record) {
        for (char& c : record)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return record;
    };
    const std::string lower = lowerCase(wide);
    const std::string lowerTek = lowerCase(TektronixRecord(0x00AB, Digits(4, 0xCA)));
    return {
        {"ExtendedCrLf", data + "\r\n" + extEnd + "\r\n", true},
        {"ExtendedLf", data + "\n" + wide + "\n" + extEnd, true},
        {"ExtendedCr", data + "\r" + wide + "\r", true},
        {"ExtendedAnythingAfterTheEnd", data + "\n" + extEnd + "\n garbage", true},
        {"ExtendedLowerCase", lower + "\n", true},
        {"ExtendedNoAddressDigits", ExtendedRecord('6', "", Digits(4, 1)), true},
        {"ExtendedOddLastDigit", ExtendedRecord('6', "00100", Digits(3, 1) + "7"), true},
        {"ExtendedLongest", ExtendedRecord('6', "00200", Digits(122, 2)), true},
        {"ExtendedBeyondTheBuffer", ExtendedRecord('6', "1FFF8", Digits(16, 1)) + "\n" + data,
         true},
        {"ExtendedPast32Bits", ExtendedRecord('6', "FFFFFFFFF", Digits(2, 1)), true},
        {"ExtendedEndAlone", extEnd, true},
        {"ExtendedSymbolRecord", data + "\n%1A3ZEL anything\n" + extEnd, false},
        {"ExtendedWrongChecksum", wrongSum(data, 4) + "\n" + extEnd, false},
        {"ExtendedUnknownType", ExtendedRecord('7', "00010", "12") + "\n" + data, false},
        {"ExtendedAddressLongerThanTheRecord", "%0761E90\n" + data, false},
        {"ExtendedDigitTooMany", data + "0\n" + extEnd, false},
        {"ExtendedDigitMissing", data.substr(0, data.size() - 1) + "\n" + extEnd, false},
        {"ExtendedNotADigit", data.substr(0, 20) + "G" + data.substr(21), false},
        {"ExtendedBlankLine", data + "\n\n" + extEnd, false},
        {"ExtendedTrailingBlank", data + " \n" + extEnd, false},
        {"ExtendedCutShort", "%0E6\n" + data, false},
        {"ExtendedMarkAlone", "%", false},
        {"TektronixCrLf", tek + "\r\n" + tekEnd + "\r\n", true},
        {"TektronixLf", tek + "\n" + TektronixRecord(0x20, Digits(3, 9)) + "\n" + tekEnd, true},
        {"TektronixCr", tek + "\r" + tek + "\r", true},
        {"TektronixLowerCase", lowerTek + "\n" + tekEnd, true},
        {"TektronixAnythingAfterTheEnd", tek + "\n" + tekEnd + "\n\x01 garbage", true},
        {"TektronixLongest", TektronixRecord(0xFF00, Digits(255, 3)), true},
        {"TektronixRecordWithoutDataStopsTheRead",
         tek + "\n" + TektronixRecord(0x80, "") + "\n" + TektronixRecord(0x90, Digits(4, 1)), true},
        {"TektronixEndAlone", tekEnd, true},
        {"TektronixWrongDataChecksum", wrongSum(tek, tek.size() - 1) + "\n" + tekEnd, false},
        {"TektronixWrongHeaderChecksum", wrongSum(tek, 8) + "\n" + tekEnd, false},
        {"TektronixCountTooLarge", "/0010200211\n" + tekEnd, false},
        {"TektronixOddDigits", tek + "0\n" + tekEnd, false},
        {"TektronixNotADigit", tek.substr(0, 12) + "x" + tek.substr(13), false},
        {"TektronixBlankLine", tek + "\n\n" + tekEnd, false},
        {"TektronixTrailingTab", tek + "\t\n" + tekEnd, false},
        {"TektronixCutShort", "/001010\n" + tek, false},
        {"TektronixMarkAlone", "/", false},
    };
}

TEST(WholeTektronixText, AgreesWithTheLinesOnAwkwardTexts) {
    testutil::TScratchDir dir;
    for (const TTextCase& c : TektronixCases()) {
        for (bool ignore : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (ignore ? " ignoring checksums" : ""));
            const bool extended = c.Text.starts_with('%');
            const bool whole = (extended ? codecs::DetectExtendedTektronixText(c.Text, ignore)
                                         : codecs::DetectTektronixText(c.Text, ignore)) != 0;
            const std::string_view name(c.Name);
            const bool expectWhole = c.Whole || (ignore && (name.ends_with("WrongChecksum") ||
                                                            name.ends_with("WrongDataChecksum")));
            EXPECT_EQ(whole, expectWhole);
            EXPECT_EQ(AsFile(dir, c.Text, ignore), ByLinesAsFile(dir, c.Text, ignore));
        }
    }
    // A record that runs out of a small buffer: the bytes before the first outside are stored.
    const std::string runsOut = TektronixRecord(0x00F8, Digits(16, 1));
    EXPECT_EQ(AsFile(dir, runsOut, false, 0x100), ByLinesAsFile(dir, runsOut, false, 0x100));
    EXPECT_EQ(AsFile(dir, runsOut, false, 0x100).Result, LoadFailed);
}

TEST(WholeTektronixText, AgreesWithTheLinesOnDamagedFiles) {
    testutil::TScratchDir dir;
    std::mt19937 random(2564);
    const std::string damage = "0123456789ABCDEFabcdef%/3 \t\r\n\x1A\x80";
    int takenWhole = 0;
    for (FileTypeCode code : {ftExtendedTektronix, ftTektronix}) {
        for (int image = 0; image < 4; ++image) {
            THexList buffer = MakeBuffer(kSize);
            for (int run = 0; run < 4; ++run) {
                const std::uint32_t first = random() % 0xFF00;
                for (std::uint32_t a = first; a < first + 1 + random() % 200; ++a)
                    buffer.SetValue(a,
                                    static_cast<std::uint8_t>(random() % 4 == 0 ? 0xFF : random()));
            }
            if (code == ftExtendedTektronix && image % 2 == 0)
                buffer.SetValue(0x1F000, 0x5A); // eight address digits
            std::string text = TFileLoader::FormatText(buffer, code);
            if (image % 2 == 1) // LF line ends
                std::erase(text, '\r');
            for (int trial = 0; trial < 30; ++trial) {
                const std::string damaged = Damaged(text, random, damage);
                const bool ignore = trial % 4 == 3;
                SCOPED_TRACE("code " + std::to_string(code) + " image " + std::to_string(image) +
                             " trial " + std::to_string(trial));
                ASSERT_EQ(AsFile(dir, damaged, ignore), ByLinesAsFile(dir, damaged, ignore));
                takenWhole += (code == ftTektronix
                                   ? codecs::DetectTektronixText(damaged, ignore)
                                   : codecs::DetectExtendedTektronixText(damaged, ignore)) != 0;
            }
            EXPECT_EQ(AsFile(dir, text, false), ByLinesAsFile(dir, text, false));
            EXPECT_NE(code == ftTektronix ? codecs::DetectTektronixText(text, false)
                                          : codecs::DetectExtendedTektronixText(text, false),
                      0);
        }
    }
    EXPECT_GT(takenWhole, 0);
}

} // namespace
} // namespace zel
