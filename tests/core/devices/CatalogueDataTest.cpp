// The catalogue data itself: a handful of devices spelled out completely, and invariants
// that every entry must keep.
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zel {
namespace {

struct Descriptor {
    std::string_view WriteMap, ReadMap, WriteCommand, ReadCommand, DefaultValue;
};

struct ExpectedSet {
    THardwareMask Mask;
    TDeviceCapabilities Capabilities;
    int EraseMs, EepromMs, FlashMs;
    std::optional<Descriptor> Low, High, Ext, Lock;
};

struct ExpectedDevice {
    std::string_view Name;
    std::vector<std::string_view> Signatures;
    int Flash, Eeprom, Page, EepromPage, Calibration;
    THardwareMask Mask;
    TFuseFrameClass Frame;
    std::vector<ExpectedSet> Sets;
};

constexpr std::nullopt_t none = std::nullopt;
using enum TFuseFrameClass;

const ExpectedDevice SpelledOut[] = {
    {"ATtiny12",
     {"1E9005"},
     1024,
     64,
     0,
     0,
     1,
     22,
     TTiny1011FuseFrame,
     {{0, 0x00005C, 7, 7, 4, Descriptor{"IHKDFCBA", "IHKDFCBA", "01010010", "58XXXX??", "11111111"},
       none, none, Descriptor{"11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"}},
      {22, 0x2000F7, 50, 5, 5,
       Descriptor{"IHKDFCBA", "IHKDFCBA", "ACA0XX??", "5000XX??", "01010010"}, none, none,
       Descriptor{"11111UT1", "11111UT1", "AC??XXXX", "58XXXX??", "11111111"}}}},
    {"ATtiny28",
     {"1E9107"},
     2048,
     0,
     0,
     0,
     1,
     0,
     TTiny1011FuseFrame,
     {{0, 0x20005C, 50, 5, 5,
       Descriptor{"XXXJFCBA", "111JFCBA", "11111111", "58XXXX??", "11111111"}, none, none, none}}},
    {"AT90S1200",
     {"1E9001"},
     1024,
     64,
     0,
     0,
     0,
     30,
     TBaseFuseForm,
     {{30, 0x200010, 19, 9, 9, none, none, none,
       Descriptor{"11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"}}}},
    {"AT90S2333",
     {"1E9105"},
     2048,
     128,
     0,
     0,
     0,
     20,
     TTiny2FuseFrame,
     {{0, 0x20001E, 50, 5, 5,
       Descriptor{"11KIHCBA", "XXKIHCBA", "AC??XXXX", "58XXXX??", "11111111"}, none, none,
       Descriptor{"11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"}},
      {22, 0x00003F, 18, 9, 9,
       Descriptor{"101IHCBA", "xxxIHCBA", "AC??XXXX", "50XXXX??", "10111010"}, none, none,
       Descriptor{"11111UT1", "xxxxxUTx", "AC??XXXX", "58XXXX??", "11111111"}}}},
    {"ATmega8",
     {"1E9307"},
     8192,
     512,
     64,
     0,
     4,
     6,
     TMapFuseFrame,
     {{6, 0x00893F, 9, 9, 5, Descriptor{"IHSRFCBA", "IHSRFCBA", "ACA0XX??", "5000XX??", "11100001"},
       Descriptor{"D+0!QPON", "D+0!QPON", "ACA8XX??", "5808XX??", "11011001"}, none,
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATmega103",
     {"1E9701", "1E0101"},
     131072,
     4096,
     256,
     0,
     0,
     22,
     TMega103FuseFrame,
     {{22, 0x20053F, 112, 10, 56,
       Descriptor{"1011Q1SR", "xxKxQxSR", "AC??XXXX", "50XXXX??", "11111111"}, none, none,
       Descriptor{"11111UT1", "xxxxxUTx", "AC??XXXX", "58XXXX??", "11111111"}}}},
    {"ATmega323",
     {"1E9501"},
     32768,
     1024,
     128,
     0,
     1,
     22,
     TMega83163FuseFrame,
     {{6, 0x00037E, 32, 4, 16,
       Descriptor{"IH11FCBA", "IHxxFCBA", "ACA0XX??", "5000XX??", "11110010"}, none,
       Descriptor{"GZ11QPON", "GZxxQPON", "ACA8XX??", "5808XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACE0XX??", "5800XX??", "11111111"}}}},
    {"ATmega163",
     {"1E9402"},
     16384,
     512,
     128,
     0,
     1,
     22,
     TMega83163FuseFrame,
     {{22, 0x00033F, 32, 4, 16,
       Descriptor{"IH11FCBA", "IHxxFCBA", "ACA0XX??", "5000XX??", "11110010"}, none,
       Descriptor{"11111PON", "xxxxxPON", "ACA8XX??", "5808XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "580000??", "11111111"}}}},
    {"ATmega64",
     {"1E9602"},
     65536,
     2048,
     256,
     0,
     4,
     7,
     TMapFuseFrame,
     {{23, 0x008B3F, 9, 16, 5,
       Descriptor{"IHSRFCBA", "IHSRFCBA", "ACA0XX??", "5000XX??", "11100001"},
       Descriptor{"GZ0!QPON", "GZ0!QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"111111$+", "xxxxxx$+", "ACA4XX??", "5008XX??", "11111101"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATmega162",
     {"1E9404"},
     16384,
     512,
     128,
     4,
     1,
     23,
     TMapFuseFrame,
     {{7, 0x180B7F, 9, 9, 5, Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"GZK+QPON", "GZK+QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"111dihg1", "xxdihgx", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATtiny13",
     {"1E9007"},
     1024,
     64,
     32,
     4,
     1,
     22,
     TMapFuseFrame,
     {{22, 0x18097F, 9, 9, 5,
       Descriptor{"KQ+eSRBA", "KQ+eSRBA", "ACA0XX??", "5000XX??", "01101010"},
       Descriptor{"111jkhgD", "xxxjkhgD", "ACA8XX??", "5808XX??", "11111111"},
       Descriptor{"111dihg1", "xxxdihgx", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"111111UT", "xxxxxxUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATmega640",
     {"1E9608", "1E9607"},
     65536,
     4096,
     256,
     8,
     1,
     7,
     TMapFuseFrame,
     {{7, 0x184B7F, 9, 9, 5, Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"GZK+QPON", "GZK+QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"11111ihg", "11111ihg", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATmega2560",
     {"1E9801"},
     262144,
     4096,
     256,
     8,
     1,
     7,
     TMapFuseFrame,
     {{7, 0x186B7F, 9, 9, 5, Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"GZK+QPON", "GZK+QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"11111ihg", "11111ihg", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"ATtiny45",
     {"1E9206"},
     4096,
     256,
     64,
     4,
     1,
     6,
     TMapFuseFrame,
     {{6, 0x180B7F, 9, 9, 5, Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"DkK+Qihg", "DkK+Qihg", "ACA8XX??", "5808XX??", "11011111"},
       Descriptor{"1111111j", "1111111j", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"111111UT", "111111UT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"TRIVEX8515",
     {"1E9301"},
     8192,
     512,
     0,
     0,
     0,
     30,
     TBaseFuseForm,
     {{30, 0x000031, 18, 9, 9, none, none, none,
       Descriptor{"11111UT1", "TU111111", "AC??XXXX", "58XXXX??", "11111111"}}}},
    {"AT90CAN32*",
     {"1E9581"},
     32768,
     1024,
     256,
     8,
     1,
     23,
     TMapFuseFrame,
     {{7, 0x184B7F, 9, 10, 5,
       Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"GZ0+QPON", "GZ0+QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"1111ihg1", "xxxxihg1", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"AT90CAN64*",
     {"1E9681"},
     65536,
     2048,
     256,
     8,
     1,
     23,
     TMapFuseFrame,
     {{7, 0x184B7F, 9, 10, 5,
       Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"GZ0+QPON", "GZ0+QPON", "ACA8XX??", "5808XX??", "10011001"},
       Descriptor{"1111ihg1", "xxxxihg1", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
    {"AT90PWM316",
     {"1E9483"},
     16384,
     512,
     128,
     4,
     1,
     6,
     TMapFuseFrame,
     {{6, 0x180B7F, 9, 9, 5, Descriptor{"efSRFCBA", "efSRFCBA", "ACA0XX??", "5000XX??", "01100010"},
       Descriptor{"DkK+Qihg", "DkK+Qihg", "ACA8XX??", "5808XX??", "11011111"},
       Descriptor{"lmno1PON", "lmno1ihg", "ACA4XX??", "5008XX??", "11111111"},
       Descriptor{"11YXWVUT", "xxYXWVUT", "ACFFXX??", "5800XX??", "11111111"}}}},
};

std::vector<std::string> Lines(const std::string& text);

const TDevice& CatalogueDevice(std::string_view name) {
    const TDeviceList& catalogue = DeviceCatalogue();
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        if (catalogue.DeviceAt(i).Name == name)
            return catalogue.DeviceAt(i);
    }
    throw std::runtime_error("no device " + std::string(name));
}

void ExpectDescriptor(const char* slot, const TFuseOptions* actual,
                      const std::optional<Descriptor>& expected) {
    SCOPED_TRACE(slot);
    if (!expected) {
        EXPECT_EQ(actual, nullptr);
        return;
    }
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->WriteMap, expected->WriteMap);
    EXPECT_EQ(actual->ReadMap, expected->ReadMap);
    EXPECT_EQ(actual->WriteCommand, expected->WriteCommand);
    EXPECT_EQ(actual->ReadCommand, expected->ReadCommand);
    EXPECT_EQ(actual->DefaultValue, expected->DefaultValue);
}

TEST(CatalogueData, SpelledOutDevices) {
    for (const ExpectedDevice& expected : SpelledOut) {
        SCOPED_TRACE(expected.Name);
        const TDevice& device = CatalogueDevice(expected.Name);
        EXPECT_EQ(device.Signatures,
                  std::vector<std::string>(expected.Signatures.begin(), expected.Signatures.end()));
        EXPECT_EQ(device.FlashSize, expected.Flash);
        EXPECT_EQ(device.EepromSize, expected.Eeprom);
        EXPECT_EQ(device.PageSize, expected.Page);
        EXPECT_EQ(device.EepromPageSize, expected.EepromPage);
        EXPECT_EQ(device.CalibrationBytes, expected.Calibration);
        EXPECT_EQ(device.HardwareMask, expected.Mask);
        EXPECT_EQ(device.FuseFrameClass, expected.Frame);
        EXPECT_EQ(device.EraseDelay, expected.Sets.front().EraseMs);
        EXPECT_EQ(device.EepromDelay, expected.Sets.front().EepromMs);
        EXPECT_EQ(device.FlashDelay, expected.Sets.front().FlashMs);
        ASSERT_EQ(device.Options.size(), expected.Sets.size());
        for (std::size_t i = 0; i < expected.Sets.size(); ++i) {
            SCOPED_TRACE("option set " + std::to_string(i + 1));
            const TDeviceOptions& options = *device.Options[i];
            const ExpectedSet& set = expected.Sets[i];
            EXPECT_EQ(options.HardwareMask, set.Mask);
            EXPECT_EQ(options.Capabilities, set.Capabilities);
            EXPECT_EQ(options.Timings.EraseDelay, set.EraseMs);
            EXPECT_EQ(options.Timings.EepromDelay, set.EepromMs);
            EXPECT_EQ(options.Timings.FlashDelay, set.FlashMs);
            ExpectDescriptor("low", options.LowFuse.get(), set.Low);
            ExpectDescriptor("high", options.HighFuse.get(), set.High);
            ExpectDescriptor("ext", options.ExtFuse.get(), set.Ext);
            ExpectDescriptor("lock", options.LockBits.get(), set.Lock);
        }
    }
}

TEST(CatalogueData, CatalogueOrderAtTheEdges) {
    const TDeviceList& catalogue = DeviceCatalogue();
    EXPECT_EQ(catalogue.DeviceAt(0).Name, "ATtiny12");
    EXPECT_EQ(catalogue.DeviceAt(2).Name, "ATtiny22");
    EXPECT_EQ(catalogue.DeviceAt(8).Name, "AT90S2343");
    EXPECT_EQ(catalogue.DeviceAt(19).Name, "ATmega103");
    EXPECT_EQ(catalogue.DeviceAt(38).Name, "TRIVEXM162");
    EXPECT_EQ(catalogue.DeviceAt(44).Name, "ATmega640");
    EXPECT_EQ(catalogue.DeviceAt(52).Name, "AT90PWM2/3");
    EXPECT_EQ(catalogue.DeviceAt(62).Name, "AT90PWM316");
}

// The few devices with quirks of their own: a fixed programming speed, a longer reset delay.
TEST(CatalogueData, QuirksBelongToTheirDevicesOnly) {
    const TDeviceList& catalogue = DeviceCatalogue();
    std::set<std::string> fixedSpeed, resetDelay;
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        const TDevice& device = catalogue.DeviceAt(i);
        if (device.FixedSckSpeed >= 0)
            fixedSpeed.insert(device.Name + "=" + std::to_string(device.FixedSckSpeed));
        if (device.ResetDelay > 0)
            resetDelay.insert(device.Name + "=" + std::to_string(device.ResetDelay));
    }
    // ATtiny2313A and ATtiny4313 are the ATtiny2313's die with more memory: the same speed.
    EXPECT_EQ(fixedSpeed, (std::set<std::string>{"ATtiny2313=5", "ATtiny2313A=5", "ATtiny4313=5"}));
    EXPECT_EQ(resetDelay, (std::set<std::string>{"TRIVEX8515=250", "TRIVEXM162=250"}));
}

TEST(CatalogueData, HelpTexts) {
    // A default-constructed (null) text is not checked; "" expects an empty text.
    struct Case {
        std::string_view device;
        std::string_view bootSize, clock, bodLevel;
    };
    const Case cases[] = {
        {"ATmega8",
         "11 : 128 Words - 4 Pages\r\n10 : 256 Words - 8 Pages\r\n01 : 512 Words - 16 Pages\r\n"
         "00 : 1024 Words - 32 Pages",
         {},
         ""},
        {"ATmega32",
         "11 : 256 Words - 4 Pages\r\n10 : 512 Words - 8 Pages\r\n01 : 1024 Words - 16 Pages\r\n"
         "00 : 2048 Words - 32 Pages",
         {},
         ""},
        {"ATtiny15", "",
         "00 : Startup time 2.7v=256ms+18 CK, 5.0v=64ms+18 CK\r\n"
         "01 : Startup time 2.7v=256ms+18 CK, 5.0v=64ms+18 CK\r\n"
         "10 : Startup time 2.7v=16ms+18 CK, 5.0v=4ms+18 CK\r\n"
         "11 : Startup time BOD disabled 2.7v=18 CK+32us, 5.0v=18 CK+8us - BOD enabled "
         "2.7v=18 CK+128us, 5.0v=18 CK+32us",
         ""},
        {"ATtiny13", "",
         "00 : External Clock\r\n01 : Calibrated Internal RC Oscillator 4.8MHz\r\n"
         "10 : Calibrated Internal RC Oscillator 9.6MHz\r\n11 : 128kHz Internal Oscillator",
         ""},
        {"ATtiny2313", "", {}, "111 : BOD disabled\r\n110 : 1.8v\r\n101 : 2.7v\r\n100 : 4.3v\r\n"},
        {"AT90CAN128",
         {},
         {},
         "111 : BOD disabled\r\n110 : 4.1v\r\n101 : 4.0v\r\n100 : 3.9v\r\n011 : 3.8v\r\n"
         "010 : 2.7v\r\n001 : 2.6v\r\n000 : 2.5v\r\n"},
        {"ATtiny85",
         "",
         {},
         "111 : BOD disabled\r\n110 : 1.8v\r\n101 : 2.7v\r\n100 : 4.3v\r\n011 : 2.3v\r\n"
         "010 : 2.2v\r\n001 : 1.9v\r\n000 : 2.0v"},
        {"AT90PWM316",
         "11 : 256 Words - 4 Pages\r\n10 : 512 Words - 8 Pages\r\n01 : 1024 Words - 16 Pages\r\n"
         "00 : 2048 Words - 32 Pages",
         {},
         "111 : BOD disabled\r\n110 : 4.5v\r\n101 : 2.7v\r\n100 : 4.3v\r\n011 : 4.4v\r\n"
         "010 : 4.2v\r\n001 : 2.8v\r\n000 : 2.6v"},
        {"AT90S1200", "", "", ""},
        // Brown-out levels of the current parts, every pattern with a line.
        {"ATmega16U2",
         {},
         {},
         "111 : BOD disabled\r\n110 : 2.7v\r\n101 : reserved\r\n100 : 3.0v\r\n011 : 3.5v\r\n"
         "010 : reserved\r\n001 : 4.0v\r\n000 : 4.3v"},
        {"ATmega32U4",
         {},
         {},
         "111 : BOD disabled\r\n110 : 2.0v\r\n101 : 2.2v\r\n100 : 2.4v\r\n011 : 2.6v\r\n"
         "010 : 3.4v\r\n001 : 3.5v\r\n000 : 4.3v"},
        {"ATmega328P",
         {},
         {},
         "111 : BOD disabled\r\n110 : 1.8v\r\n101 : 2.7v\r\n100 : 4.3v\r\n011 : reserved\r\n"
         "010 : reserved\r\n001 : reserved\r\n000 : reserved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const TDevice& device = CatalogueDevice(c.device);
        if (c.bootSize.data()) {
            EXPECT_EQ(device.BootSizeHelp, c.bootSize);
        }
        if (c.clock.data()) {
            EXPECT_EQ(device.ClockHelp, c.clock);
        }
        if (c.bodLevel.data()) {
            EXPECT_EQ(device.BodLevelHelp, c.bodLevel);
        }
    }
}

// Values checked against the datasheets: the lock byte of AT90S2323/AT90S2343 reads LB1 at
// bit 7, the ATmega8515/8535 high fuse leaves S8515C/S8535C unprogrammed, and every boot-size
// list starts with BOOTSZ=11 (the smallest section) in the units of the part's own page.
TEST(CatalogueData, DatasheetMends) {
    struct LockCase {
        std::string_view device;
        std::string_view readMap;
    };
    for (const LockCase& c : {LockCase{"AT90S2323", "TUxxxxxx"}, LockCase{"AT90S2343", "TUxxxxxx"},
                              LockCase{"ATtiny22", "TUxxxxxx"}}) {
        const TDeviceOptions* options = CatalogueDevice(c.device).FindOptions(4);
        ASSERT_TRUE(options && options->LockBits) << c.device;
        EXPECT_EQ(options->LockBits->ReadMap, c.readMap) << c.device;
    }
    for (std::string_view name : {"ATmega8515", "ATmega8535"}) {
        const TDeviceOptions* options = CatalogueDevice(name).FindOptions(4);
        ASSERT_TRUE(options && options->HighFuse) << name;
        EXPECT_EQ(BitsToByte(options->HighFuse->DefaultValue), 0xD9) << name;
    }
    struct BootCase {
        std::string_view device;
        std::string_view firstLine, lastLine;
    };
    const BootCase boots[] = {
        {"ATmega32", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
        {"ATmega323", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
        {"ATmega64", "11 : 512 Words - 4 Pages", "00 : 4096 Words - 32 Pages"},
        {"ATmega164p", "11 : 128 Words - 2 Pages", "00 : 1024 Words - 16 Pages"},
        {"ATmega324p", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
        {"ATmega649", "11 : 512 Words - 4 Pages", "00 : 4096 Words - 32 Pages"},
        {"ATmega6490", "11 : 512 Words - 4 Pages", "00 : 4096 Words - 32 Pages"},
        {"ATmega328P", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
        {"ATmega168PA", "11 : 128 Words - 2 Pages", "00 : 1024 Words - 16 Pages"},
        {"ATmega1284P", "11 : 512 Words - 4 Pages", "00 : 4096 Words - 32 Pages"},
        {"ATmega8U2", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
        {"ATmega32U4", "11 : 256 Words - 4 Pages", "00 : 2048 Words - 32 Pages"},
    };
    for (const BootCase& c : boots) {
        const TDevice& device = CatalogueDevice(c.device);
        const std::vector<std::string> lines = Lines(device.BootSizeHelp);
        ASSERT_EQ(lines.size(), 4u) << c.device;
        EXPECT_EQ(lines.front(), c.firstLine) << c.device;
        EXPECT_EQ(lines.back(), c.lastLine) << c.device;
        // The smallest section is whole pages: words * 2 / page size.
        const int words = std::stoi(lines.front().substr(5));
        const int pages = std::stoi(lines.front().substr(lines.front().find(" - ") + 3));
        EXPECT_EQ(words * 2, pages * device.PageSize) << c.device;
    }
    const std::vector<std::string> pwm316 = Lines(CatalogueDevice("AT90PWM316").ClockHelp);
    ASSERT_EQ(pwm316.size(), 16u);
    for (const std::string& line : pwm316)
        EXPECT_GT(line.size(), std::string_view("0000 : ").size()) << line;
    EXPECT_EQ(pwm316[2], "0010 : Calibrated Internal RC Oscillator 7.3 - 8.1 MHz");
    EXPECT_EQ(pwm316[15], "1111 : External Crystal/Ceramic Resonator 8.0 - 16.0 MHz");
}

TEST(CatalogueData, OddClockLinesKeepTheirSpelling) {
    const std::string mega329 = CatalogueDevice("ATmega329").ClockHelp;
    EXPECT_NE(mega329.find("\r\n1010 : External Cryatal/Ceramic Resonator 0.9 - 3.0 MHz\r\n"),
              std::string::npos);
    const std::string pwm = CatalogueDevice("AT90PWM2/3").ClockHelp;
    EXPECT_NE(pwm.find("\r\n0010 : Calibrated Internal RC Ocillator 7.3 - 8.1 MHz\r\n"),
              std::string::npos);
    EXPECT_NE(pwm.find("\r\n0011 : PLL output divided by 4 : 16 MHz\r\n"), std::string::npos);
    EXPECT_TRUE(CatalogueDevice("ATtiny12")
                    .ClockHelp.starts_with(
                        "0000 : External Clock (Startup time 1.8v=3.6ms+6 CK, 2.7v=4.2ms+6 CK)\r\n"
                        "0001 : External Clock (Startup time 1.8v=6 CK, 2.7v=6 CK)\r\n"));
}

// ---- invariants over the whole catalogue ----

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<const TFuseOptions*> Descriptors(const TDeviceOptions& options) {
    return {options.LowFuse.get(), options.HighFuse.get(), options.ExtFuse.get(),
            options.LockBits.get()};
}

class EveryDevice : public testing::TestWithParam<int> {
protected:
    const TDevice& Device() const { return DeviceCatalogue().DeviceAt(GetParam()); }
};

TEST_P(EveryDevice, SignaturesAreSixUpperCaseHexDigits) {
    ASSERT_FALSE(Device().Signatures.empty());
    for (const std::string& signature : Device().Signatures) {
        ASSERT_EQ(signature.size(), 6u) << signature;
        for (char c : signature)
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << signature;
        EXPECT_EQ(signature.substr(0, 2), "1E") << signature;
    }
}

TEST_P(EveryDevice, AProgrammerOfMask4FindsAnOptionSet) {
    ASSERT_FALSE(Device().Options.empty());
    if (MasksMeet(Device().HardwareMask, 4)) {
        EXPECT_NE(Device().FindOptions(4), nullptr);
    } else {
        EXPECT_EQ(Device().HardwareMask, 0); // only "ATtiny28" is never offered
    }
}

TEST_P(EveryDevice, AnnouncedFuseBytesHaveDescriptors) {
    for (const auto& options : Device().Options) {
        if (options->HardwareMask == 0)
            continue; // never applies
        const TDeviceCapabilities caps = options->Capabilities;
        if (caps & (dcReadFuses | dcWriteFuses)) {
            EXPECT_NE(options->LowFuse, nullptr);
        }
        if (caps & dcExtFuses) {
            EXPECT_NE(options->ExtFuse, nullptr);
        }
        if (caps & dcHighFuses) {
            EXPECT_NE(options->HighFuse, nullptr);
        }
        if (caps & dcPagedFlash) {
            EXPECT_GT(Device().PageSize, 0);
        }
        if (caps & dcEepromPaged) {
            EXPECT_GT(Device().EepromPageSize, 0);
        }
        // Bits 12, 16 and 17 are never set; 7, 10 and 14 occur as inert data.
        EXPECT_EQ(caps & ~TDeviceCapabilities{0x003CEFFF}, 0u);
    }
}

TEST_P(EveryDevice, TheBaseFrameOnlyServesDevicesWithoutFuseBytes) {
    const TDeviceOptions* options = Device().FindOptions(4);
    if (!options)
        return;
    const bool hasFuses =
        (options->Capabilities & (dcReadFuses | dcWriteFuses | dcExtFuses | dcHighFuses)) != 0;
    EXPECT_EQ(Device().FuseFrameClass == TFuseFrameClass::TBaseFuseForm, !hasFuses);
}

TEST_P(EveryDevice, MapsTemplatesAndDefaultsHaveEightCharacters) {
    for (const auto& options : Device().Options) {
        for (const TFuseOptions* descriptor : Descriptors(*options)) {
            if (!descriptor)
                continue;
            EXPECT_EQ(descriptor->WriteMap.size(), 8u) << descriptor->WriteMap;
            // "xxdihgx" is the one short read map; it only switches verification off.
            if (descriptor->ReadMap != "xxdihgx") {
                EXPECT_EQ(descriptor->ReadMap.size(), 8u) << descriptor->ReadMap;
            }
            EXPECT_EQ(descriptor->WriteCommand.size(), 8u) << descriptor->WriteCommand;
            EXPECT_EQ(descriptor->ReadCommand.size(), 8u) << descriptor->ReadCommand;
            EXPECT_EQ(descriptor->DefaultValue.size(), 8u);
            EXPECT_EQ(descriptor->DefaultValue.find_first_not_of("01"), std::string::npos)
                << descriptor->DefaultValue;
        }
    }
}

TEST_P(EveryDevice, ClockTextHasOneLinePerCkselValue) {
    const TDevice& device = Device();
    if (device.ClockHelp.empty())
        return;
    const TDeviceOptions* options = device.FindOptions(4);
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->LowFuse, nullptr);
    const std::string& map = options->LowFuse->WriteMap;
    const auto bits = static_cast<std::size_t>(std::count_if(map.begin(), map.end(), [](char c) {
        return std::string_view("ABCF").find(c) != std::string_view::npos;
    }));
    const std::vector<std::string> lines = Lines(device.ClockHelp);
    ASSERT_EQ(lines.size(), std::size_t{1} << bits) << map;
    for (std::size_t value = 0; value < lines.size(); ++value) {
        std::string prefix;
        for (std::size_t bit = bits; bit-- > 0;)
            prefix += ((value >> bit) & 1) ? '1' : '0';
        prefix += " : ";
        EXPECT_EQ(lines[value].substr(0, prefix.size()), prefix);
    }
    EXPECT_FALSE(device.ClockHelp.ends_with("\r\n"));
}

TEST_P(EveryDevice, BootSizeAndBodLevelTextsAreWholeTables) {
    const TDevice& device = Device();
    if (!device.BootSizeHelp.empty()) {
        EXPECT_EQ(Lines(device.BootSizeHelp).size(), 4u);
        EXPECT_FALSE(device.BootSizeHelp.ends_with("\r\n"));
    }
    if (!device.BodLevelHelp.empty()) {
        const std::vector<std::string> lines = Lines(device.BodLevelHelp);
        EXPECT_TRUE(lines.size() == 4 || lines.size() == 8) << lines.size();
        EXPECT_EQ(lines.front(), "111 : BOD disabled");
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryDevice,
                         testing::Range(0, DeviceCatalogue().DeviceCount()));

TEST(CatalogueData, NamesAreUniqueIgnoringCase) {
    std::set<std::string> seen;
    for (int i = 0; i < DeviceCatalogue().DeviceCount(); ++i) {
        std::string name = DeviceCatalogue().DeviceAt(i).Name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}

TEST(CatalogueData, NoTwoOptionSetsShareADescriptor) {
    std::set<const TFuseOptions*> seen;
    for (int i = 0; i < DeviceCatalogue().DeviceCount(); ++i) {
        for (const auto& options : DeviceCatalogue().DeviceAt(i).Options) {
            for (const TFuseOptions* descriptor : Descriptors(*options)) {
                if (descriptor) {
                    EXPECT_TRUE(seen.insert(descriptor).second);
                }
            }
        }
    }
}

TEST(CatalogueData, OnlyTheX5DevicesCarryTheShortReadMap) {
    std::vector<std::string> owners;
    for (int i = 0; i < DeviceCatalogue().DeviceCount(); ++i) {
        const TDevice& device = DeviceCatalogue().DeviceAt(i);
        for (const auto& options : device.Options) {
            for (const TFuseOptions* descriptor : Descriptors(*options)) {
                if (descriptor && descriptor->ReadMap.size() != 8)
                    owners.push_back(device.Name + ":" + descriptor->ReadMap);
            }
        }
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"ATmega162:xxdihgx", "TRIVEXM162:xxdihgx"}));
}

} // namespace
} // namespace zel
