#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zel {
namespace {

TEST(ByteToBits, MostSignificantBitFirst) {
    EXPECT_EQ(ByteToBits(0xE1), "11100001");
    EXPECT_EQ(ByteToBits(0x52), "01010010");
    EXPECT_EQ(ByteToBits(0x00), "00000000");
    EXPECT_EQ(ByteToBits(0xFF), "11111111");
    EXPECT_EQ(ByteToBits(0x01), "00000001");
    EXPECT_EQ(ByteToBits(0x80), "10000000");
}

TEST(BitsToByte, OnlyOneCharactersGiveSetBits) {
    struct Case {
        std::string bits;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"11100001", 0xE1},  {"1011111L", 0xBE}, // a fuse letter counts as 0
        {"xxxxxxx1", 0x01},  {"10000000", 0x80},  {"11111UT1", 0xF9},
        {"", 0x00},          {"101", 0x05},       // shorter texts fill from bit 0
        {"111111111", 0xFF}, {"100000001", 0x01}, // a ninth character pushes bit 7 out
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitsToByte(c.bits), c.value) << c.bits;
}

TEST(BitsToByte, RoundTripsEveryByte) {
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(BitsToByte(ByteToBits(static_cast<std::uint8_t>(value))), value);
}

TEST(HexPairToByte, ReadsHexAndGivesZeroForAnythingElse) {
    struct Case {
        std::string pair;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"AC", 0xAC}, {"A0", 0xA0}, {"58", 0x58},   {"ff", 0xFF}, {"5e", 0x5E},
        {"00", 0x00}, {"XX", 0x00}, {"??", 0x00},   {"G1", 0x00}, {"1G", 0x00},
        {"A", 0x00},  {"", 0x00},   {"ACA0", 0xAC}, // only the first two characters count
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexPairToByte(c.pair), c.value) << '"' << c.pair << '"';
}

} // namespace
} // namespace zel
