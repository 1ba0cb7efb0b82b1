// Every catalogue device: the frame given the device's default values returns the same
// texts from its getters, without asking anything.

#include "common/FuseTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace zel {
namespace {

// The text a frame's getter returns for a default value: the same, except that the generic
// frame always writes SPIEN ('K') as programmed.
std::string Expected(const TDevice& device, const TFuseOptions& fuse) {
    std::string expected = fuse.DefaultValue;
    if (device.FuseFrameClass == TFuseFrameClass::TMapFuseFrame)
        for (std::size_t i = 0; i < fuse.WriteMap.size(); ++i)
            if (fuse.WriteMap[i] == 'K')
                expected[i] = '0';
    // Fixed map bits are what the frame writes.
    for (std::size_t i = 0; i < fuse.WriteMap.size(); ++i)
        if (fuse.WriteMap[i] == '0' || fuse.WriteMap[i] == '1')
            expected[i] = fuse.WriteMap[i];
    return expected;
}

TEST(FuseRoundTrip, EveryDeviceReturnsItsDefaults) {
    std::set<std::string> classesSeen;
    int bytesChecked = 0;
    const TDeviceList& catalogue = DeviceCatalogue();
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        const TDevice& device = catalogue.DeviceAt(i);
        // Every option set that applies to some programmer type, and none for ATtiny28.
        std::vector<THardwareMask> masks;
        for (const auto& options : device.Options)
            if (options->HardwareMask != 0)
                masks.push_back(options->HardwareMask);
        if (masks.empty())
            masks.push_back(fusetest::kProgrammerMask);
        for (THardwareMask mask : masks) {
            SCOPED_TRACE(device.Name + " mask " + std::to_string(mask));
            fusetest::TSelectedFrame selected(device.Name, mask);
            TBaseFuseForm& frame = *selected.Frame;
            classesSeen.insert(std::string(frame.ClassName()));
            const TDeviceOptions* options = device.FindOptions(mask);
            const auto has = [options](TDeviceCapabilities flag) {
                return options != nullptr && (options->Capabilities & flag) != 0;
            };
            if (has(dcWriteFuses)) {
                EXPECT_EQ(frame.GetLowFuses(), Expected(device, *options->LowFuse));
                ++bytesChecked;
            }
            if (has(dcExtFuses)) {
                EXPECT_EQ(frame.GetExtFuses(), Expected(device, *options->ExtFuse));
                ++bytesChecked;
            }
            if (has(dcHighFuses)) {
                EXPECT_EQ(frame.GetHighFuses(), Expected(device, *options->HighFuse));
                ++bytesChecked;
            }
            const std::string lockDefault = options != nullptr && options->LockBits
                                                ? options->LockBits->DefaultValue
                                                : std::string("11111111");
            EXPECT_EQ(frame.GetLockBits(), BitsToByte(lockDefault));
            // What was read back shows the same again.
            if (has(dcWriteFuses)) {
                const std::string low = frame.GetLowFuses();
                frame.ShowLowFuses(low);
                EXPECT_EQ(frame.GetLowFuses(), low);
            }
            EXPECT_TRUE(selected.UI.Messages.empty());
        }
    }
    EXPECT_EQ(classesSeen.size(), 7u);
    EXPECT_GT(bytesChecked, 100);
}

// Every letter of every fuse map of the generic frame's devices: a value with that one bit
// changed from the default is shown and comes back from the getter unchanged. SPIEN ('K') is
// always written programmed; RSTDISBL ('D') programmed is confirmed with Yes.
TEST(FuseRoundTrip, EveryLetterOfTheGenericFramesMapsComesBack) {
    const TDeviceList& catalogue = DeviceCatalogue();
    int lettersChecked = 0;
    for (int i = 0; i < catalogue.DeviceCount(); ++i) {
        const TDevice& device = catalogue.DeviceAt(i);
        if (device.FuseFrameClass != TFuseFrameClass::TMapFuseFrame)
            continue;
        const TDeviceOptions* options = device.FindOptions(fusetest::kProgrammerMask);
        ASSERT_NE(options, nullptr) << device.Name;
        struct Byte {
            const char* Slot;
            const TFuseOptions* Fuse;
            void (TBaseFuseForm::*Show)(std::string_view);
            std::string (TBaseFuseForm::*Get)();
        };
        std::vector<Byte> bytes;
        if (options->Capabilities & dcWriteFuses)
            bytes.push_back({"low", options->LowFuse.get(), &TBaseFuseForm::ShowLowFuses,
                             &TBaseFuseForm::GetLowFuses});
        if (options->Capabilities & dcHighFuses)
            bytes.push_back({"high", options->HighFuse.get(), &TBaseFuseForm::ShowHighFuses,
                             &TBaseFuseForm::GetHighFuses});
        if (options->Capabilities & dcExtFuses)
            bytes.push_back({"ext", options->ExtFuse.get(), &TBaseFuseForm::ShowExtFuses,
                             &TBaseFuseForm::GetExtFuses});
        for (const Byte& byte : bytes) {
            const std::string& map = byte.Fuse->WriteMap;
            for (std::size_t bit = 0; bit < map.size(); ++bit) {
                const char letter = map[bit];
                if (letter == '0' || letter == '1' || map.find(letter) != bit)
                    continue;
                SCOPED_TRACE(device.Name + " " + byte.Slot + " '" + letter + "'");
                fusetest::TSelectedFrame selected(device.Name);
                std::string value = Expected(device, *byte.Fuse);
                value[bit] = value[bit] == '0' ? '1' : '0';
                std::string expected = value;
                if (letter == 'K')
                    expected[bit] = '0';
                if (letter == 'D' && value[bit] == '0')
                    selected.UI.Answers = {TModalResult::mrYes};
                (*selected.Frame.*byte.Show)(value);
                EXPECT_EQ((*selected.Frame.*byte.Get)(), expected);
                ++lettersChecked;
            }
        }
    }
    EXPECT_GT(lettersChecked, 1000);
}

} // namespace
} // namespace zel
