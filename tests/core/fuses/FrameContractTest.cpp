// The frame contract on TBaseFuseForm and the factory.

#include "common/FuseTestSupport.h"

#include "fuses/MapFuseFrame.h"
#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

using fusetest::TSelectedFrame;

// Map and Value are matched character by character, the leftmost being bit 7. StartItem differs
// from Item wherever a change is expected, so a SetLockBits that did nothing would fail.
struct TLockCase {
    const char* Map;
    const char* Value;
    int StartItem;
    int Item;
};

// U and T mark the two lock bits in the map, and 0 means programmed. With "11111UT1" the value
// "11111001" has U=0 and T=0, which is item 2, while "11111101" has T=0 alone, which is item 1.
// The last row moves T to bit 7 and U to bit 6, so the letters must decide and not fixed
// positions.
TEST(BaseFuseForm, SetLockBitsSelectsTheModeOfTheTwoLockBits) {
    const TLockCase cases[] = {
        {"11111UT1", "11111111", 2, 0},
        {"11111UT1", "11111001", 0, 2},
        {"11111UT1", "11111101", 0, 1},
        // LB1 unprogrammed with LB2 programmed is no mode: the selection stays.
        {"11111UT1", "11111011", 1, 1},
        {"TU111111", "01111111", 0, 1},
    };
    for (const auto& c : cases) {
        TBaseFuseForm frame;
        frame.SecuritySelector.ItemIndex = c.StartItem;
        frame.SetLockBits(c.Map, c.Value);
        EXPECT_EQ(frame.SecuritySelector.ItemIndex, c.Item) << c.Map << " " << c.Value;
        EXPECT_EQ(frame.LockMap, c.Map);
    }
}

// The 1 characters of the map pass through, T becomes 0 from item 1 on and U at item 2: item 1
// gives 11111101 = 0xFD and item 2 gives 11111001 = 0xF9.
TEST(BaseFuseForm, GetLockBitsReplacesTheLockLettersOfTheMap) {
    TBaseFuseForm frame;
    EXPECT_EQ(frame.SecuritySelector.ItemIndex, 0);
    frame.SetLockBits("11111UT1", "11111111");
    const std::uint8_t expected[] = {0xFF, 0xFD, 0xF9};
    for (int item = 0; item < 3; ++item) {
        frame.SecuritySelector.ItemIndex = item;
        EXPECT_EQ(frame.GetLockBits(), expected[item]) << item;
    }
}

TEST(BaseFuseForm, ShowLockBitsWithAReadMapKeepsTheWriteMap) {
    TBaseFuseForm frame;
    frame.SetLockBits("11111UT1", "11111111");
    // The value 01111111 read through "TU111111" has T=0 and selects item 1. GetLockBits must then
    // put T at bit 1 of the write map, giving 0xFD and not 0x7F; if the read map replaced the
    // stored one, a later write would put the lock bits in the wrong places.
    frame.ShowLockBits("01111111", "TU111111");
    EXPECT_EQ(frame.SecuritySelector.ItemIndex, 1);
    EXPECT_EQ(frame.LockMap, "11111UT1");
    EXPECT_EQ(frame.GetLockBits(), 0xFD);
    // Without a map the stored one is used.
    frame.ShowLockBits("11111001");
    EXPECT_EQ(frame.SecuritySelector.ItemIndex, 2);
    EXPECT_EQ(frame.LockMap, "11111UT1");
}

TEST(BaseFuseForm, ShowFuseBytesUseTheStoredMaps) {
    TMapFuseFrame frame;
    // The Set calls must come first because the Show calls below bring a value but no map. The
    // shown values differ from the set ones, so the getters have to return the state last shown.
    frame.SetLowFuses("IHSRFCBA", "11100001");
    frame.SetHighFuses("D+0!QPON", "11011001");
    frame.ShowLowFuses("11100100");
    frame.ShowHighFuses("11011111");
    EXPECT_EQ(frame.LowMap, "IHSRFCBA");
    EXPECT_EQ(frame.ClockSource.ItemIndex, -1); // no clock text given
    EXPECT_EQ(frame.GetLowFuses(), "11100100");
    EXPECT_EQ(frame.GetHighFuses(), "11011111");
}

TEST(BaseFuseForm, DevicesWithoutFusesGetTheBaseFrameAndOnlyLockBits) {
    for (const char* name : {"AT90S1200", "AT90S2313", "AT90S4414", "AT90S8515", "TRIVEX8515"}) {
        TSelectedFrame selected(name); // would fault if a fuse operation were called
        EXPECT_EQ(selected.Frame->ClassName(), "TBaseFuseForm") << name;
        EXPECT_EQ(selected.Frame->LockMap, "11111UT1") << name;
        EXPECT_TRUE(selected.Frame->LowMap.empty() && selected.Frame->HighMap.empty() &&
                    selected.Frame->ExtMap.empty());
        EXPECT_EQ(selected.Frame->SecuritySelector.ItemIndex, 0);
    }
}

TEST(BaseFuseForm, AnOptionSetWithoutLockDescriptorGetsTheBasicLockMap) {
    // ATtiny28's only option set never applies, so the frame gets no descriptor at all.
    TSelectedFrame selected("ATtiny28");
    EXPECT_EQ(selected.Frame->ClassName(), "TTiny1011FuseFrame");
    EXPECT_EQ(selected.Frame->LockMap, "11111UT1");
    EXPECT_TRUE(selected.Frame->LowMap.empty());
    EXPECT_EQ(selected.Frame->GetLockBits(), 0xFF);
}

TEST(BaseFuseForm, FactoryAndNewFrameCreateTheDevicesFrameClass) {
    const struct {
        const char* Device;
        const char* Class;
    } cases[] = {
        {"ATmega8", "TMapFuseFrame"},           {"ATmega103", "TMega103FuseFrame"},
        {"ATtiny12", "TTiny1011FuseFrame"},     {"AT90S2333", "TTiny2FuseFrame"},
        {"AT90S8535", "TS8535Tiny22FuseFrame"}, {"ATmega163", "TMega83163FuseFrame"},
        {"AT90S8515", "TBaseFuseForm"},
    };
    for (const auto& c : cases) {
        TSelectedFrame selected(c.Device);
        EXPECT_EQ(selected.Frame->ClassName(), c.Class);
        // The expected name is also derived from the device's own FuseFrameClass, so the device
        // data, the name function and the factory have to agree.
        EXPECT_EQ(selected.Frame->ClassName(),
                  FrameClassName(fusetest::Device(c.Device).FuseFrameClass));
        // NewFrame must give the same class as the frame it is called on, but without its stored
        // lock map.
        const auto fresh = selected.Frame->NewFrame();
        EXPECT_EQ(fresh->ClassName(), c.Class);
        EXPECT_TRUE(fresh->LockMap.empty()) << "a new frame starts empty";
    }
}

TEST(BaseFuseForm, OnChangeFiresForChangesFromTheMainWindow) {
    TBaseFuseForm frame;
    int changes = 0;
    frame.OnChange = [&] { ++changes; };
    frame.SetLockBits("11111UT1", "11111001");
    // This is a lower bound, since setting the bits may notify more than once; the user action
    // below must notify exactly once.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(frame.LockValueLab.Caption, "Lockbits=0xF9");
    EXPECT_TRUE(frame.LockValueLab.Visible);
    // User input: the view sets the state and calls the handler.
    changes = 0;
    frame.SecuritySelector.ItemIndex = 1;
    frame.SecuritySelector.OnChange();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(frame.LockValueLab.Caption, "Lockbits=0xFD");
}

using TFrameMaker = std::unique_ptr<TBaseFuseForm> (*)();
// Gives the makers of the different frame classes one function type, so the table below can hold
// them. T must be default constructible.
template <class T> std::unique_ptr<TBaseFuseForm> Make() {
    return std::make_unique<T>();
}

TEST(FuseFrameContractDeathTest, EmptyMapsOrValuesAreNeverTaken) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Every fuse setter a frame provides, given an empty map or value.
    const struct {
        TFrameMaker Make;
        // Ext and High tell which setters the class provides beyond the low byte. Keep them in
        // step with the classes: a byte that a frame does not provide faults too, so a flag
        // wrongly set to true would pass without testing the empty text.
        bool Ext;
        bool High;
    } frames[] = {
        {Make<TMapFuseFrame>, true, true},           {Make<TMega103FuseFrame>, false, false},
        {Make<TTiny1011FuseFrame>, false, false},    {Make<TTiny2FuseFrame>, false, false},
        {Make<TS8535Tiny22FuseFrame>, false, false}, {Make<TMega83163FuseFrame>, true, false},
    };
    for (const auto& f : frames) {
        auto frame = f.Make();
        SCOPED_TRACE(std::string(frame->ClassName()));
        EXPECT_CONTRACT_FAULT(frame->SetLowFuses("", "11111111"));
        EXPECT_CONTRACT_FAULT(frame->SetLowFuses("IHSRFCBA", ""));
        // Nothing was stored, and no text is ever built from an empty map.
        EXPECT_TRUE(frame->LowMap.empty());
        EXPECT_CONTRACT_FAULT(frame->GetLowFuses());
        if (f.Ext) {
            EXPECT_CONTRACT_FAULT(frame->SetExtFuses("", "11111111"));
            EXPECT_CONTRACT_FAULT(frame->GetExtFuses());
        }
        if (f.High) {
            EXPECT_CONTRACT_FAULT(frame->SetHighFuses("11111111", ""));
            EXPECT_CONTRACT_FAULT(frame->GetHighFuses());
        }
    }
}

TEST(FuseFrameContractDeathTest, BytesAFrameDoesNotProvideAreContractFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TBaseFuseForm base;
    // Map and value are not empty here, so the fault comes from the missing byte and not from the
    // check for empty text. The same holds for the mega103 call below.
    EXPECT_CONTRACT_FAULT(base.SetLowFuses("IHSRFCBA", "11100001"));
    EXPECT_CONTRACT_FAULT(base.GetLowFuses());
    EXPECT_CONTRACT_FAULT(base.GetHighFuses());
    EXPECT_CONTRACT_FAULT(base.GetExtFuses());
    // An empty lock map would make every lock bit programmed.
    EXPECT_CONTRACT_FAULT(base.GetLockBits());
    TMega103FuseFrame mega103;
    EXPECT_CONTRACT_FAULT(mega103.SetExtFuses("111111$+", "11111101"));
    TMega83163FuseFrame mega163;
    EXPECT_CONTRACT_FAULT(mega163.GetHighFuses());
}

} // namespace
} // namespace zel
