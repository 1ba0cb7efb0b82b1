#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {
namespace {

std::unique_ptr<TDevice> Device(std::string name, THardwareMask mask,
                                std::string_view signature = {}) {
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(mask, 0, nullptr, nullptr, nullptr, nullptr,
                                                       TTimings(9, 5, 9)));
    auto device = std::make_unique<TDevice>(std::move(name), mask, 0, 1024, 64, std::move(options));
    if (!signature.empty()) {
        const std::array<std::string_view, 1> signatures{signature};
        device->AddSignatures(signatures);
    }
    return device;
}

TEST(TDeviceList, AddDeviceAppendsAndIndexesFromZero) {
    TDeviceList list;
    EXPECT_EQ(list.DeviceCount(), 0);
    EXPECT_EQ(list.FirstDevice(0xFF), nullptr);
    EXPECT_EQ(list.AddDevice(Device("One", 4)), 0);
    EXPECT_EQ(list.AddDevice(Device("Two", 4)), 1);
    EXPECT_EQ(list.DeviceCount(), 2);
    EXPECT_EQ(list.DeviceAt(0).Name, "One");
    EXPECT_EQ(list.DeviceAt(1).Name, "Two");
    EXPECT_EQ(list.LastDevice().Name, "Two");
}

TEST(TDeviceList, FindDeviceTakesTheLastNameMatchAmongDevicesMeetingTheMask) {
    TDeviceList list;
    list.AddDevice(Device("Part", 4, "1E0001"));
    list.AddDevice(Device("PART", 6, "1E0002"));
    list.AddDevice(Device("part", 1, "1E0003"));
    list.AddDevice(Device("Other", 0));

    const TDevice* found = list.FindDevice("pArT", 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->SignatureText(), "1E0002");
    ASSERT_NE(list.FindDevice("part", 1), nullptr);
    EXPECT_EQ(list.FindDevice("part", 1)->SignatureText(), "1E0003");
    EXPECT_EQ(list.FindDevice("Part", 8), nullptr);
    EXPECT_EQ(list.FindDevice("Other", 0xFF), nullptr); // mask 0 is never offered
    EXPECT_EQ(list.FindDevice("Par", 4), nullptr);
}

TEST(TDeviceList, FirstDeviceIsTheFirstMeetingTheMask) {
    TDeviceList list;
    list.AddDevice(Device("Zero", 0));
    list.AddDevice(Device("One", 1));
    list.AddDevice(Device("Six", 6));
    list.AddDevice(Device("Four", 4));

    ASSERT_NE(list.FirstDevice(4), nullptr);
    EXPECT_EQ(list.FirstDevice(4)->Name, "Six");
    EXPECT_EQ(list.FirstDevice(1)->Name, "One");
    EXPECT_EQ(list.FirstDevice(8), nullptr);
}

TEST(TDeviceList, SignatureSearchUsesCatalogueOrderAndIgnoresMasks) {
    TDeviceList list;
    list.AddDevice(Device("Hidden", 0, "1E9103"));
    list.AddDevice(Device("Later", 4, "1E9103"));

    EXPECT_EQ(list.DeviceNameFromSignature("1E9103"), "Hidden");
    EXPECT_EQ(list.DeviceNameFromSignature("1E9999"), "Unknown");
    EXPECT_EQ(list.DeviceNameFromSignature(""), "Unknown");
    EXPECT_EQ(TDeviceList().DeviceNameFromSignature("1E9103"), "Unknown");
}

TEST(DeviceCatalogue, SelectionLookUps) {
    const TDeviceList& catalogue = DeviceCatalogue();
    ASSERT_EQ(catalogue.DeviceCount(), 63);

    const TDevice* mega8 = catalogue.FindDevice("atmega8", 4);
    ASSERT_NE(mega8, nullptr);
    EXPECT_EQ(mega8->Name, "ATmega8");
    for (int mask = 0; mask < 256; ++mask)
        EXPECT_EQ(catalogue.FindDevice("ATtiny28", static_cast<THardwareMask>(mask)), nullptr);
    ASSERT_NE(catalogue.FirstDevice(4), nullptr);
    EXPECT_EQ(catalogue.FirstDevice(4)->Name, "ATtiny12");
    EXPECT_EQ(catalogue.FindDevice("ATtiny84", 4), nullptr); // the star is part of the name
    ASSERT_NE(catalogue.FindDevice("ATtiny84*", 4), nullptr);
    EXPECT_EQ(&DeviceCatalogue(), &catalogue);
}

TEST(DeviceCatalogue, SharedSignaturesNameTheEarlierEntry) {
    const TDeviceList& catalogue = DeviceCatalogue();
    struct Case {
        std::string_view signature;
        std::string_view name;
    };
    const Case cases[] = {
        {"1E9103", "ATtiny22"},  {"1E9301", "AT90S8515"},  {"1E9404", "ATmega162"},
        {"1E930C", "ATtiny84*"}, {"1E9701", "ATmega103"},  {"1E0101", "ATmega103"},
        {"1E9608", "ATmega640"}, {"1E9607", "ATmega640"},  {"1E9307", "ATmega8"},
        {"1E9107", "ATtiny28"},  {"1E9483", "AT90PWM316"}, {"1E9999", "Unknown"},
        {"1e9307", "Unknown"},   {"", "Unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogue.DeviceNameFromSignature(c.signature), c.name) << c.signature;
}

const std::vector<std::string> SortedNamesForMask4 = {
    "AT90CAN128", "AT90CAN32*", "AT90CAN64*", "AT90PWM2/3", "AT90PWM316", "AT90S1200",
    "AT90S2313",  "AT90S2323",  "AT90S2333",  "AT90S2343",  "AT90S4414",  "AT90S4433",
    "AT90S8515",  "AT90S8535",  "ATmega103",  "ATmega128",  "ATmega1280", "ATmega1281",
    "ATmega16",   "ATmega161",  "ATmega162",  "ATmega163",  "ATmega164p", "ATmega165",
    "ATmega168",  "ATmega169",  "ATmega2560", "ATmega2561", "ATmega32",   "ATmega323",
    "ATmega324p", "ATmega325",  "ATmega3250", "ATmega329",  "ATmega3290", "ATmega48",
    "ATmega64",   "ATmega640",  "ATmega644",  "ATmega644p", "ATmega645",  "ATmega6450",
    "ATmega649",  "ATmega6490", "ATmega8",    "ATmega8515", "ATmega8535", "ATmega88",
    "ATtiny12",   "ATtiny13",   "ATtiny15",   "ATtiny22",   "ATtiny2313", "ATtiny24*",
    "ATtiny25",   "ATtiny26",   "ATtiny44*",  "ATtiny45",   "ATtiny84*",  "ATtiny85",
    "TRIVEX8515", "TRIVEXM162",
};

TEST(DeviceCatalogue, DeviceNamesAreSortedIgnoringCase) {
    EXPECT_EQ(DeviceCatalogue().DeviceNames(4), SortedNamesForMask4);
    EXPECT_TRUE(DeviceCatalogue().DeviceNames(0).empty());

    // Mask 1 meets only the devices whose mask has bit 0 (masks 23 and 7).
    const std::vector<std::string> mask1 = DeviceCatalogue().DeviceNames(1);
    EXPECT_EQ(mask1.size(), 27u);
    EXPECT_EQ(mask1.front(), "AT90CAN128");
    EXPECT_EQ(mask1.back(), "ATmega6490");
}

TEST(DeviceListText, SortedNamesEachFollowedByCrLf) {
    std::string expected;
    for (const std::string& name : SortedNamesForMask4)
        expected += name + "\r\n";
    EXPECT_EQ(DeviceListText(4), expected);
    EXPECT_EQ(DeviceListText(0), "");
}

} // namespace
} // namespace zel
