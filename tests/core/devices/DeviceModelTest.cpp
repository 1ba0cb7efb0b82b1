#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zel {
namespace {

std::unique_ptr<TDeviceOptions> Options(THardwareMask mask, TDeviceCapabilities capabilities,
                                        TTimings timings = TTimings(9, 5, 9)) {
    return std::make_unique<TDeviceOptions>(mask, capabilities, nullptr, nullptr, nullptr, nullptr,
                                            timings);
}

std::unique_ptr<TDevice> Device(std::vector<std::unique_ptr<TDeviceOptions>> options) {
    return std::make_unique<TDevice>("Part", 22, 1, 1024, 64, std::move(options));
}

template <class... T> std::vector<std::unique_ptr<TDeviceOptions>> Sets(T... sets) {
    std::vector<std::unique_ptr<TDeviceOptions>> list;
    (list.push_back(std::move(sets)), ...);
    return list;
}

TEST(FindOptions, MaskZeroSetNeverAppliesAndNoMatchMeansNoCapabilities) {
    auto device = Device(Sets(Options(0, 0x00005C), Options(22, 0x2000F7)));

    ASSERT_NE(device->FindOptions(4), nullptr);
    EXPECT_EQ(device->FindOptions(4), device->Options[1].get());
    EXPECT_EQ(device->FindOptions(0), nullptr);
    EXPECT_EQ(device->FindOptions(1), nullptr);
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_FALSE(device->HasCapability(1, TDeviceCapabilities{1} << bit)) << bit;
}

TEST(FindOptions, LaterMatchingSetWins) {
    auto device = Device(Sets(Options(6, dcReadFuses), Options(4, dcWriteFuses), Options(2, 0)));

    EXPECT_EQ(device->FindOptions(4), device->Options[1].get());
    EXPECT_EQ(device->FindOptions(2), device->Options[2].get());
    EXPECT_EQ(device->FindOptions(6), device->Options[2].get());
    EXPECT_TRUE(device->HasCapability(4, dcWriteFuses));
    EXPECT_FALSE(device->HasCapability(4, dcReadFuses));
    EXPECT_FALSE(device->HasCapability(2, dcReadFuses | dcWriteFuses));
}

TEST(HasCapability, AnyBitOfTheFlagCounts) {
    auto device = Device(Sets(Options(4, dcCalibrationByte | dcPagedFlash)));

    EXPECT_TRUE(device->HasCapability(4, dcCalibrationByte | dcFourCalibrationBytes));
    EXPECT_TRUE(device->HasCapability(4, dcPagedFlash));
    EXPECT_FALSE(device->HasCapability(4, dcFourCalibrationBytes));
    EXPECT_FALSE(device->HasCapability(4, 0));
}

TEST(TDevice, DelaysComeFromTheFirstSetEvenWhenItNeverApplies) {
    // Erase 7, Flash 4, EEPROM 7 ms in the first set; the second one is the one that applies.
    auto device =
        Device(Sets(Options(0, 0, TTimings(7, 4, 7)), Options(22, 0, TTimings(50, 5, 6))));

    EXPECT_EQ(device->EraseDelay, 7);
    EXPECT_EQ(device->EepromDelay, 7);
    EXPECT_EQ(device->FlashDelay, 4);
}

TEST(TTimings, ConstructorTakesEraseFlashEeprom) {
    const TTimings timings(112, 56, 10);
    EXPECT_EQ(timings.EraseDelay, 112);
    EXPECT_EQ(timings.FlashDelay, 56);
    EXPECT_EQ(timings.EepromDelay, 10);
}

TEST(TDevice, ConstructorSetsDefaultsAndRefusesAnEmptyOptionList) {
    auto device = Device(Sets(Options(4, 0)));
    EXPECT_EQ(device->FuseFrameClass, TFuseFrameClass::TBaseFuseForm);
    EXPECT_TRUE(device->BootSizeHelp.empty());
    EXPECT_TRUE(device->ClockHelp.empty());
    EXPECT_TRUE(device->BodLevelHelp.empty());
    EXPECT_TRUE(device->Signatures.empty());
    EXPECT_EQ(device->SignatureText(), "");
    EXPECT_EQ(device->FlashSize, 1024);
    EXPECT_EQ(device->EepromSize, 64);
    EXPECT_EQ(device->CalibrationBytes, 1);

    EXPECT_THROW(Device({}), std::invalid_argument);
}

TEST(Signatures, TextJoinsInOrderAndTheMatchIsExact) {
    auto device = Device(Sets(Options(4, 0)));
    const std::array<std::string_view, 2> signatures{"1E9701", "1E0101"};
    device->AddSignatures(signatures);
    const std::array<std::string_view, 1> more{"1E930A"};
    device->AddSignatures(more);

    EXPECT_EQ(device->SignatureText(), "1E9701 - 1E0101 - 1E930A");
    EXPECT_TRUE(device->IsKnownSignature("1E9701"));
    EXPECT_TRUE(device->IsKnownSignature("1E0101"));
    EXPECT_TRUE(device->IsKnownSignature("1E930A"));
    EXPECT_FALSE(device->IsKnownSignature("1E930a"));
    EXPECT_FALSE(device->IsKnownSignature("1E97"));
    EXPECT_FALSE(device->IsKnownSignature("1E9701 - 1E0101"));
    EXPECT_FALSE(device->IsKnownSignature(""));
}

TEST(FrameClassName, NamesEveryFamily) {
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TBaseFuseForm), "TBaseFuseForm");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TMapFuseFrame), "TMapFuseFrame");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TMega103FuseFrame), "TMega103FuseFrame");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TTiny1011FuseFrame), "TTiny1011FuseFrame");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TTiny2FuseFrame), "TTiny2FuseFrame");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TS8535Tiny22FuseFrame), "TS8535Tiny22FuseFrame");
    EXPECT_EQ(FrameClassName(TFuseFrameClass::TMega83163FuseFrame), "TMega83163FuseFrame");
}

} // namespace
} // namespace zel
