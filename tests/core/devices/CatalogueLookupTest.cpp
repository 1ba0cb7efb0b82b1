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
    ASSERT_EQ(catalogue.DeviceCount(), 131);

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

TEST(DeviceCatalogue, ANewerPartAcceptsTheSignatureItSharesWithAnOlderRow) {
    struct Case {
        std::string_view newer, older;
    };
    for (const Case& c :
         {Case{"ATmega8A", "ATmega8"}, Case{"ATmega16A", "ATmega16"}, Case{"ATmega32A", "ATmega32"},
          Case{"ATmega64A", "ATmega64"}, Case{"ATmega128A", "ATmega128"},
          Case{"ATmega168PA", "ATmega168P"}, Case{"ATmega644PA", "ATmega644p"},
          Case{"ATtiny84A", "ATtiny84*"}, Case{"ATtiny13A", "ATtiny13"}}) {
        const TDevice* newer = DeviceCatalogue().FindDevice(c.newer, 4);
        const TDevice* older = DeviceCatalogue().FindDevice(c.older, 4);
        ASSERT_TRUE(newer && older) << c.newer;
        EXPECT_EQ(newer->Signatures, older->Signatures) << c.newer;
        EXPECT_TRUE(newer->IsKnownSignature(older->Signatures.front())) << c.newer;
        EXPECT_EQ(DeviceCatalogue().DeviceNameFromSignature(newer->Signatures.front()), c.older);
    }
    // ATmega328 and ATmega328P differ in their signatures: neither accepts the other's.
    const TDevice* mega328 = DeviceCatalogue().FindDevice("ATmega328", 4);
    const TDevice* mega328p = DeviceCatalogue().FindDevice("ATmega328P", 4);
    ASSERT_TRUE(mega328 && mega328p);
    EXPECT_FALSE(mega328->IsKnownSignature(mega328p->Signatures.front()));
    EXPECT_FALSE(mega328p->IsKnownSignature(mega328->Signatures.front()));
}

TEST(DeviceCatalogue, AliasesFindTheirDeviceIgnoringCase) {
    const TDeviceList& catalogue = DeviceCatalogue();
    struct Case {
        std::string_view given;
        std::string_view name; // empty: none
    };
    const Case cases[] = {
        {"m8", "ATmega8"},
        {"M328P", "ATmega328P"},
        {"m328", "ATmega328"},
        {"t13", "ATtiny13"},
        {"T84", "ATtiny84*"},
        {"t84a", "ATtiny84A"},
        {"pwm3", "AT90PWM2/3"},
        {"pwm2", "AT90PWM2/3"},
        {"c32", "AT90CAN32*"},
        {"8515", "AT90S8515"},
        {"m8515", "ATmega8515"},
        {"m32u4", "ATmega32U4"},
        {"atmega328p", "ATmega328P"}, // the name itself, in another case
        {"m328p ", ""},
        {"m", ""},
        {"", ""},
        {"t28", ""}, // ATtiny28's alias, but the device is never offered
    };
    for (const Case& c : cases) {
        const TDevice* device = catalogue.FindDeviceByNameOrAlias(c.given, 4);
        if (c.name.empty()) {
            EXPECT_EQ(device, nullptr) << c.given;
        } else {
            ASSERT_NE(device, nullptr) << c.given;
            EXPECT_EQ(device->Name, c.name) << c.given;
        }
    }
    // Aliases are not names: the selection by name alone does not take them.
    EXPECT_EQ(catalogue.FindDevice("m8", 4), nullptr);
}

TEST(TDeviceList, ANameWinsOverAnAliasOfAnotherDevice) {
    TDeviceList list;
    list.AddDevice(Device("Alpha", 4));
    const std::array<std::string_view, 1> aliases{"beta"};
    list.LastDevice().AddAliases(aliases);
    list.AddDevice(Device("Beta", 4));
    EXPECT_EQ(list.FindDeviceByNameOrAlias("BETA", 4)->Name, "Beta");
    EXPECT_EQ(list.FindDeviceByNameOrAlias("beta", 1), nullptr);
    EXPECT_TRUE(list.DeviceAt(0).HasAlias("Beta"));
    EXPECT_FALSE(list.DeviceAt(0).HasAlias("Bet"));
}

TEST(DeviceCatalogue, SharedSignaturesNameTheEarlierEntry) {
    const TDeviceList& catalogue = DeviceCatalogue();
    struct Case {
        std::string_view signature;
        std::string_view name;
    };
    const Case cases[] = {
        {"1E9103", "ATtiny22"},
        {"1E9301", "AT90S8515"},
        {"1E9404", "ATmega162"},
        {"1E930C", "ATtiny84*"},
        {"1E9701", "ATmega103"},
        {"1E0101", "ATmega103"},
        {"1E9608", "ATmega640"},
        {"1E9607", "ATmega640"},
        {"1E9307", "ATmega8"},
        {"1E9107", "ATtiny28"},
        {"1E9483", "AT90PWM316"},
        {"1E9999", "Unknown"},
        {"1e9307", "Unknown"},
        {"", "Unknown"},
        // Newer parts after the older row with the same signature leave its name; parts with
        // a signature of their own are named by it.
        {"1E9403", "ATmega16"},
        {"1E940B", "ATmega168P"},
        {"1E920A", "ATmega48P"},
        {"1E9514", "ATmega328"},
        {"1E950F", "ATmega328P"},
        {"1E9516", "ATmega328PB"},
        {"1E940A", "ATmega164p"},
        {"1E9705", "ATmega1284P"},
        {"1E9587", "ATmega32U4"},
        {"1E930D", "ATtiny861"},
        {"1E910A", "ATtiny2313"},
        {"1E9487", "ATtiny167"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalogue.DeviceNameFromSignature(c.signature), c.name) << c.signature;
}

const std::vector<std::string> SortedNamesForMask4 = {
    "AT90CAN128",  "AT90CAN32*",  "AT90CAN64*",  "AT90PWM2/3",  "AT90PWM316",  "AT90S1200",
    "AT90S2313",   "AT90S2323",   "AT90S2333",   "AT90S2343",   "AT90S4414",   "AT90S4433",
    "AT90S8515",   "AT90S8535",   "AT90USB1286", "AT90USB1287", "AT90USB162",  "AT90USB646",
    "AT90USB647",  "AT90USB82",   "ATmega103",   "ATmega128",   "ATmega1280",  "ATmega1281",
    "ATmega1284",  "ATmega1284P", "ATmega128A",  "ATmega16",    "ATmega161",   "ATmega162",
    "ATmega163",   "ATmega164A",  "ATmega164p",  "ATmega164PA", "ATmega165",   "ATmega165A",
    "ATmega165PA", "ATmega168",   "ATmega168A",  "ATmega168P",  "ATmega168PA", "ATmega169",
    "ATmega169A",  "ATmega169PA", "ATmega16A",   "ATmega16U2",  "ATmega16U4",  "ATmega2560",
    "ATmega2561",  "ATmega32",    "ATmega323",   "ATmega324A",  "ATmega324p",  "ATmega324PA",
    "ATmega324PB", "ATmega325",   "ATmega3250",  "ATmega325A",  "ATmega325PA", "ATmega328",
    "ATmega328P",  "ATmega328PB", "ATmega329",   "ATmega3290",  "ATmega329A",  "ATmega329PA",
    "ATmega32A",   "ATmega32U2",  "ATmega32U4",  "ATmega48",    "ATmega48A",   "ATmega48P",
    "ATmega48PA",  "ATmega64",    "ATmega640",   "ATmega644",   "ATmega644A",  "ATmega644p",
    "ATmega644PA", "ATmega645",   "ATmega6450",  "ATmega645A",  "ATmega645P",  "ATmega649",
    "ATmega6490",  "ATmega649A",  "ATmega649P",  "ATmega64A",   "ATmega8",     "ATmega8515",
    "ATmega8535",  "ATmega88",    "ATmega88A",   "ATmega88P",   "ATmega88PA",  "ATmega8A",
    "ATmega8U2",   "ATtiny12",    "ATtiny13",    "ATtiny13A",   "ATtiny15",    "ATtiny1634",
    "ATtiny167",   "ATtiny22",    "ATtiny2313",  "ATtiny2313A", "ATtiny24*",   "ATtiny24A",
    "ATtiny25",    "ATtiny26",    "ATtiny261",   "ATtiny261A",  "ATtiny4313",  "ATtiny44*",
    "ATtiny441",   "ATtiny44A",   "ATtiny45",    "ATtiny461",   "ATtiny461A",  "ATtiny48",
    "ATtiny84*",   "ATtiny841",   "ATtiny84A",   "ATtiny85",    "ATtiny861",   "ATtiny861A",
    "ATtiny87",    "ATtiny88",    "TRIVEX8515",  "TRIVEXM162",
};

TEST(DeviceCatalogue, DeviceNamesAreSortedIgnoringCase) {
    EXPECT_EQ(DeviceCatalogue().DeviceNames(4), SortedNamesForMask4);
    EXPECT_TRUE(DeviceCatalogue().DeviceNames(0).empty());

    // Mask 1 meets only the devices whose mask has bit 0 (masks 23 and 7).
    const std::vector<std::string> mask1 = DeviceCatalogue().DeviceNames(1);
    EXPECT_EQ(mask1.size(), 58u);
    EXPECT_EQ(mask1.front(), "AT90CAN128");
    EXPECT_EQ(mask1.back(), "ATmega64A");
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
