#include "devices/DeviceListing.h"
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace zel {
namespace {

std::vector<std::string> ListingLines() {
    std::ostringstream out;
    WriteDeviceListing(out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_TRUE(out.str().ends_with("\n"));
    return lines;
}

TEST(WriteDeviceListing, OneLinePerDeviceInCatalogueOrder) {
    const std::vector<std::string> lines = ListingLines();
    ASSERT_EQ(static_cast<int>(lines.size()), DeviceCatalogue().DeviceCount());
    for (int i = 0; i < DeviceCatalogue().DeviceCount(); ++i) {
        const TDevice& device = DeviceCatalogue().DeviceAt(i);
        EXPECT_TRUE(lines[static_cast<std::size_t>(i)].starts_with(device.Name + '\t')) << i;
        const auto tabs = std::count(lines[static_cast<std::size_t>(i)].begin(),
                                     lines[static_cast<std::size_t>(i)].end(), '\t');
        EXPECT_EQ(tabs, 10 + static_cast<long>(device.Options.size())) << device.Name;
    }
}

TEST(WriteDeviceListing, SpelledOutLines) {
    const std::vector<std::string> lines = ListingLines();
    ASSERT_EQ(lines.size(), 131u);
    EXPECT_EQ(lines[0], "ATtiny12\t1E9005\t1024\t64\t0\t0\t1\t22\tTTiny1011FuseFrame\t7/7/4\tt12\t"
                        "0;0x00005C;L=IHKDFCBA,IHKDFCBA,01010010,58XXXX??,11111111;"
                        "K=11111UT1,TU111111,AC??XXXX,58XXXX??,11111111\t"
                        "22;0x2000F7;L=IHKDFCBA,IHKDFCBA,ACA0XX??,5000XX??,01010010;"
                        "K=11111UT1,11111UT1,AC??XXXX,58XXXX??,11111111");
    EXPECT_EQ(lines[4], "ATtiny28\t1E9107\t2048\t0\t0\t0\t1\t0\tTTiny1011FuseFrame\t50/5/5\tt28\t"
                        "0;0x20005C;L=XXXJFCBA,111JFCBA,11111111,58XXXX??,11111111");
    EXPECT_EQ(lines[5], "AT90S1200\t1E9001\t1024\t64\t0\t0\t0\t30\tTBaseFuseForm\t19/9/9\t1200\t"
                        "30;0x200010;K=11111UT1,TU111111,AC??XXXX,58XXXX??,11111111");
    EXPECT_EQ(lines[19],
              "ATmega103\t1E9701 - 1E0101\t131072\t4096\t256\t0\t0\t22\tTMega103FuseFrame\t"
              "112/10/56\tm103\t22;0x20053F;L=1011Q1SR,xxKxQxSR,AC??XXXX,50XXXX??,11111111;"
              "K=11111UT1,xxxxxUTx,AC??XXXX,58XXXX??,11111111");
    EXPECT_EQ(lines[21], "ATmega64\t1E9602\t65536\t2048\t256\t0\t4\t7\tTMapFuseFrame\t9/16/5\tm64\t"
                         "23;0x008B3F;L=IHSRFCBA,IHSRFCBA,ACA0XX??,5000XX??,11100001;"
                         "H=GZ0!QPON,GZ0!QPON,ACA8XX??,5808XX??,10011001;"
                         "X=111111$+,xxxxxx$+,ACA4XX??,5008XX??,11111101;"
                         "K=11YXWVUT,xxYXWVUT,ACFFXX??,5800XX??,11111111");
    // Two aliases are joined with a comma; a device avrdude does not know has none.
    EXPECT_TRUE(lines[52].starts_with("AT90PWM2/3\t")) << lines[52];
    EXPECT_NE(lines[52].find("\t9/9/5\tpwm2,pwm3\t6;0x180B7F;"), std::string::npos) << lines[52];
    EXPECT_TRUE(lines[38].starts_with("TRIVEXM162\t")) << lines[38];
    EXPECT_NE(lines[38].find("\t9/9/5\t\t6;0x180B7F;"), std::string::npos) << lines[38];
    EXPECT_EQ(lines[78],
              "ATmega328P\t1E950F\t32768\t1024\t128\t4\t1\t22\tTMapFuseFrame\t9/9/5\tm328p\t"
              "22;0x180B7F;L=efSRFCBA,efSRFCBA,ACA0XX??,5000XX??,01100010;"
              "H=DkK+QPON,DkK+QPON,ACA8XX??,5808XX??,11011001;"
              "X=11111ihg,11111ihg,ACA4XX??,5008XX??,11111111;"
              "K=11YXWVUT,xxYXWVUT,ACFFXX??,5800XX??,11111111");
}

TEST(WriteDeviceListing, WritesAnyList) {
    TDeviceList list;
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(
        255, 0xABCDEF,
        std::make_unique<TFuseOptions>("ABCDEFGH", "xxxxxxxx", "ACA0XX??", "5000XX??", "0"),
        nullptr, std::make_unique<TExtFuses>("1", "2", "3", "4", "5"), nullptr,
        TTimings(255, 2, 3)));
    list.AddDevice(std::make_unique<TDevice>("Test", 255, 2, 10, 20, std::move(options)));
    list.AddDevice(std::make_unique<TDevice>("Other", 1, 0, 0, 0, [] {
        std::vector<std::unique_ptr<TDeviceOptions>> set;
        set.push_back(std::make_unique<TDeviceOptions>(1, 0, nullptr, nullptr, nullptr, nullptr,
                                                       TTimings(1, 2, 3)));
        return set;
    }()));
    const std::array<std::string_view, 2> aliases{"o1", "o2"};
    list.LastDevice().AddAliases(aliases);

    std::ostringstream out;
    WriteDeviceListing(out, list);
    EXPECT_EQ(out.str(), "Test\t\t10\t20\t0\t0\t2\t255\tTBaseFuseForm\t255/3/2\t\t"
                         "255;0xABCDEF;L=ABCDEFGH,xxxxxxxx,ACA0XX??,5000XX??,0;X=1,2,3,4,5\n"
                         "Other\t\t0\t0\t0\t0\t0\t1\tTBaseFuseForm\t1/3/2\to1,o2\t1;0x000000\n");
}

} // namespace
} // namespace zel
