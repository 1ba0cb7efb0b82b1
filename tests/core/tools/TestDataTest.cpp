// Test data: the never-seeded generator, the paged pattern and the fill counts.
#include "tools/TestData.h"
#include "buffers/HexList.h"

#include <gtest/gtest.h>

#include <vector>

namespace zel::test {

TEST(TestData, RandomBytesRepeatOnEveryStartAndAreNeverEmptyOrZero) {
    TRandomBytes first, second;
    // By hand: x = 1 gives (255 >> 32) = 0, replaced by 0xA5; x = 134775814 gives 8.
    EXPECT_EQ(first.Next(), 0xA5);
    EXPECT_EQ(first.Next(), 0x08);
    second.Next();
    second.Next();
    for (int i = 0; i < 100000; ++i) {
        const std::uint8_t a = first.Next();
        ASSERT_EQ(a, second.Next()) << i;
        ASSERT_NE(a, 0x00) << i;
        ASSERT_NE(a, 0xFF) << i;
    }
}

TEST(TestData, FillRandomWritesValuesOnlyAndContinuesTheSequence) {
    THexList buffer;
    buffer.SetSize(64);
    buffer.SetStatus(3, ps_verified);
    TRandomBytes random, reference;
    EXPECT_EQ(FillRandom(buffer, random, 16), 16u);
    for (std::uint32_t a = 0; a < 16; ++a)
        EXPECT_EQ(buffer.GetValue(a), reference.Next()) << a;
    EXPECT_EQ(buffer.GetValue(16), 0xFF);
    EXPECT_EQ(buffer.GetStatus(3), TProgStatus(ps_verified));
    // A second fill goes on where the first stopped; a count past the end fills it all.
    EXPECT_EQ(FillRandom(buffer, random, 1000), 64u);
    EXPECT_EQ(buffer.GetValue(0), reference.Next());
}

TEST(TestData, PagedPatternOn8KiBWith64BytePages) {
    THexList flash;
    flash.SetSize(8192);
    flash.SetValue(0x0002, 0x77); // other bytes keep their values
    const std::uint32_t written = FillPaged(flash, 64, 8192);
    EXPECT_EQ(flash.GetValue(0x0000), 0x00);
    EXPECT_EQ(flash.GetValue(0x003F), 0xDE);
    EXPECT_EQ(flash.GetValue(0x0041), 0x01);
    EXPECT_EQ(flash.GetValue(0x007E), 0xDD);
    EXPECT_EQ(flash.GetValue(0x0002), 0x77);
    EXPECT_EQ(flash.GetValue(0x0040), 0xFF);
    // Once i reaches P the first marker of page i sits in page i + 1: i = 64 at 64 * 65.
    EXPECT_EQ(flash.GetValue(64 * 65), 64);
    // The walk stops at i = 127, whose first address 127 * 65 = 8255 is beyond the buffer.
    EXPECT_EQ(written, 2u * 127u);
    std::uint32_t changed = 0;
    for (std::uint8_t v : flash.Values())
        changed += v != 0xFF;
    // The markers (none of them 0xFF) and the 0x77; the first marker of page 63 and the
    // second of page 64 meet at 63 * 65 = 64 * 63 + 63, where the later one stays.
    EXPECT_EQ(changed, 2u * 127u - 1u + 1u);
    EXPECT_EQ(flash.GetValue(4095), 0x9E); // NOT 65 AND 0xDF, i = 64 is even
}

TEST(TestData, PagedMarkersAroundBit7) {
    THexList flash;
    flash.SetSize(65536);
    FillPaged(flash, 256, 65536);
    // i = 127: NOT 128 AND 0xDF = 0x5F, bit 7 added for odd i.
    EXPECT_EQ(flash.GetValue(127 * 256 + 255 - 127), 0xDF);
    EXPECT_EQ(flash.GetValue(128 * 256 + 255 - 128), 0x5E);
    EXPECT_EQ(flash.GetValue(128 * 256 + 128), 0x80);
    THexList none;
    none.SetSize(16);
    EXPECT_EQ(FillPaged(none, 0, 16), 0u);
}

TEST(TestData, FillPagesCount) {
    struct Case {
        std::int64_t Number;
        std::uint32_t Page, Flash, Count;
    };
    const Case cases[] = {
        {2, 128, 16384, 256},     // pages on a device with a page size
        {0, 128, 16384, 0},       // only the EEPROM is filled
        {500, 128, 16384, 16384}, // more than the Flash: all of it
        {100, 0, 2048, 100},      // bytes without a page size
        {-3, 0, 2048, 0},         {std::int64_t{1} << 40, 256, 131072, 131072},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillPagesCount(c.Number, c.Page, c.Flash), c.Count) << c.Number;
}

} // namespace zel::test
