// The digit helpers check, read and write eight characters at a time; these cases hold them
// to the one-character rule for every character value, at every place in a word and in the
// overlapping last word of a line.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "BufferTestUtil.h"
#include "buffers/FileLoader.h"
#include "buffers/FormatCodecs.h"
#include "buffers/TextLines.h"

namespace zel {
namespace {

bool IsHexCharacter(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

TEST(HexDigits, EveryCharacterAtEveryPlaceOfTextsUpToThreeWords) {
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int c = 0; c < 256; ++c) {
                std::string text(length, 'a');
                text[place] = static_cast<char>(c);
                ASSERT_EQ(AllHexDigits(text), IsHexCharacter(c))
                    << "length " << length << " place " << place << " character " << c;
            }
        }
    }
    EXPECT_TRUE(AllHexDigits(""));
    // A character of 80h or more next to digits does not hide behind its neighbour.
    EXPECT_FALSE(AllHexDigits("0123456\xFF"
                              "89ABCDEF"));
    EXPECT_FALSE(AllHexDigits("\x80"
                              "000000000"));
}

// Every byte value in both cases and at each of the four places of a decoded word, and runs
// that end inside a word.
TEST(HexDigits, StoredBytesMatchTheDigitPairs) {
    THexList buffer = testutil::MakeBuffer(0x300);
    std::string upper, lower;
    for (int b = 0; b < 256; ++b) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        upper += pair;
        lower += static_cast<char>(std::tolower(pair[0]));
        lower += static_cast<char>(std::tolower(pair[1]));
    }
    for (std::size_t shift = 0; shift < 4; ++shift) {
        for (const std::string& digits : {upper, lower}) {
            buffer.Clear();
            codecs::StoreHexBytes(buffer, shift, digits, 0, 256);
            for (std::uint32_t b = 0; b < 256; ++b)
                ASSERT_EQ(buffer.GetValue(static_cast<std::uint32_t>(shift) + b), b) << shift;
        }
    }
    for (std::size_t count = 0; count <= 9; ++count) {
        buffer.Clear();
        codecs::StoreHexBytes(buffer, 0x10, upper, 2, count);
        for (std::uint32_t a = 0x0F; a < 0x10 + 10; ++a) {
            const bool stored = a >= 0x10 && a < 0x10 + count;
            ASSERT_EQ(buffer.GetValue(a), stored ? a - 0x10 + 1 : 0xFF) << count;
        }
    }
}

// A run that reaches past the buffer stores what fits and raises at the first byte outside.
TEST(HexDigits, ARunPastTheBufferStoresWhatFitsThenRaises) {
    THexList buffer = testutil::MakeBuffer(0x10);
    EXPECT_THROW(codecs::StoreHexBytes(buffer, 0x0C, "0102030405060708", 0, 8), EISPException);
    EXPECT_EQ(buffer.GetValue(0x0C), 0x01);
    EXPECT_EQ(buffer.GetValue(0x0F), 0x04);
}

// Full records and short ones carry every byte value with its right digits and checksum.
TEST(HexDigits, WrittenRecordsMatchThePrintedDigits) {
    THexList buffer = testutil::MakeBuffer(0x220);
    for (std::uint32_t a = 0; a < 0x21B; ++a)
        buffer.SetValue(a, static_cast<std::uint8_t>(a * 7 + 3));
    buffer.SetValue(0x21A, 0x00); // the last record holds 11 bytes
    std::string expected;
    for (std::uint32_t line = 0; line < 0x21B; line += 16) {
        std::uint32_t count = std::min<std::uint32_t>(16, 0x21B - line);
        char text[8];
        std::snprintf(text, sizeof text, "S1%02X", count + 3);
        expected += text;
        unsigned sum = count + 3 + (line >> 8) + (line & 0xFF);
        std::snprintf(text, sizeof text, "%04X", line);
        expected += text;
        for (std::uint32_t a = line; a < line + count; ++a) {
            std::snprintf(text, sizeof text, "%02X", buffer.GetValue(a));
            expected += text;
            sum += buffer.GetValue(a);
        }
        std::snprintf(text, sizeof text, "%02X\r\n", ~sum & 0xFF);
        expected += text;
    }
    expected += "S9030000FC\r\n";
    EXPECT_EQ(TFileLoader::FormatText(buffer, ftMotorolaEXORciser), expected);
}

} // namespace
} // namespace zel
