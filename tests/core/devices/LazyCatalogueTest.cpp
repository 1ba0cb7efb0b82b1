// The catalogue answers its lookups from the rows and makes a device's objects only when a
// lookup returns it. Every answer must be the one a list of ready-made objects gives.
#include "base/TextCase.h"
#include "devices/DeviceObj.h"
#include "devices/DeviceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel {
namespace {

// The same devices, each made at once and added as an object.
TDeviceList MadeAtOnce() {
    TDeviceList list;
    for (const devicetable::TDeviceRow& row : devicetable::DeviceRows())
        list.AddDevice(devicetable::MakeDevice(row));
    return list;
}

int IndexOf(const TDeviceList& list, const TDevice* device) {
    for (int i = 0; i < list.DeviceCount(); ++i)
        if (&list.DeviceAt(i) == device)
            return i;
    return -1;
}

// Every name, alias and signature of the catalogue in three letter cases, parts of them,
// and words no device has.
std::vector<std::string> Queries() {
    std::vector<std::string> words{"", "Unknown", "ATmega", "1E", "1E95", "- 1E", "m"};
    for (const devicetable::TDeviceRow& row : devicetable::DeviceRows()) {
        std::vector<std::string_view> own{row.Name, row.Aliases[0], row.Aliases[1],
                                          row.Signatures[0], row.Signatures[1]};
        for (std::string_view word : own) {
            if (word.empty())
                continue;
            std::string upper(word), lower(word);
            std::ranges::transform(upper, upper.begin(), UpCaseAscii);
            std::ranges::transform(lower, lower.begin(), LowCaseAscii);
            words.insert(words.end(), {std::string(word), upper, lower, std::string(word.substr(1)),
                                       std::string(word) + "x"});
        }
    }
    return words;
}

TEST(LazyCatalogue, EveryLookupFindsWhatTheReadyMadeListFinds) {
    TDeviceList lazy;
    lazy.BuildCatalogue();
    const TDeviceList ready = MadeAtOnce();
    ASSERT_EQ(lazy.DeviceCount(), ready.DeviceCount());
    // The masks of the programmer types, all of them, and none.
    const std::vector<THardwareMask> masks{0, 1, 2, 4, 8, 16, 32, 64, 128, 0x06, 0xFF};

    for (const THardwareMask mask : masks) {
        SCOPED_TRACE(testing::Message() << "mask " << int(mask));
        EXPECT_EQ(lazy.DeviceNames(mask), ready.DeviceNames(mask));
        EXPECT_EQ(lazy.DeviceNames(mask, TNameOrder::Natural),
                  ready.DeviceNames(mask, TNameOrder::Natural));
        EXPECT_EQ(IndexOf(lazy, lazy.FirstDevice(mask)), IndexOf(ready, ready.FirstDevice(mask)));
    }
    for (const std::string& word : Queries()) {
        SCOPED_TRACE(word);
        EXPECT_EQ(IndexOf(lazy, lazy.FindDeviceBySignature(word)),
                  IndexOf(ready, ready.FindDeviceBySignature(word)));
        EXPECT_EQ(lazy.DeviceNameFromSignature(word), ready.DeviceNameFromSignature(word));
        for (const THardwareMask mask : masks) {
            EXPECT_EQ(IndexOf(lazy, lazy.FindDevice(word, mask)),
                      IndexOf(ready, ready.FindDevice(word, mask)));
            EXPECT_EQ(IndexOf(lazy, lazy.FindDeviceByNameOrAlias(word, mask)),
                      IndexOf(ready, ready.FindDeviceByNameOrAlias(word, mask)));
        }
    }
}

TEST(LazyCatalogue, ADeviceIsMadeOnceAndKeepsItsAddress) {
    TDeviceList lazy;
    lazy.BuildCatalogue();
    const TDevice* found = lazy.FindDevice("ATmega8", 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, lazy.FindDeviceByNameOrAlias("m8", 4));
    EXPECT_EQ(found, &lazy.DeviceAt(IndexOf(lazy, found)));
    // Made like every other one: its signature, delays and fuse bytes as the row gives them.
    EXPECT_EQ(found->SignatureText(), "1E9307");
    ASSERT_NE(found->FindOptions(4), nullptr);
    ASSERT_NE(found->FindOptions(4)->HighFuse, nullptr);
}

// A list with devices added besides the built-in ones sorts its names itself.
TEST(LazyCatalogue, AnAddedDeviceJoinsTheSortedNames) {
    TDeviceList list;
    list.BuildCatalogue();
    const std::vector<std::string> builtIn = list.DeviceNames(4);
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(4, 0, nullptr, nullptr, nullptr, nullptr,
                                                       TTimings(9, 5, 9)));
    list.AddDevice(std::make_unique<TDevice>("ATmega0", 4, 0, 1024, 64, std::move(options)));
    const std::vector<std::string> names = list.DeviceNames(4);
    ASSERT_EQ(names.size(), builtIn.size() + 1);
    EXPECT_TRUE(std::ranges::is_sorted(names, LessText));
    EXPECT_NE(std::ranges::find(names, "ATmega0"), names.end());
    const std::vector<std::string> natural = list.DeviceNames(4, TNameOrder::Natural);
    EXPECT_TRUE(std::ranges::is_sorted(natural, LessNatural));
    EXPECT_EQ(natural.size(), names.size());
}

} // namespace
} // namespace zel
