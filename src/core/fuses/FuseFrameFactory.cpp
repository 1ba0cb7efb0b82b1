#include "fuses/FuseFrameFactory.h"

#include "fuses/MapFuseFrame.h"
#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"

namespace zel {

std::unique_ptr<TBaseFuseForm> CreateFuseFrame(TFuseFrameClass frameClass, TFuseFrameEnv env) {
    switch (frameClass) {
    case TFuseFrameClass::TMapFuseFrame:
        return std::make_unique<TMapFuseFrame>(std::move(env));
    case TFuseFrameClass::TMega103FuseFrame:
        return std::make_unique<TMega103FuseFrame>(std::move(env));
    case TFuseFrameClass::TTiny1011FuseFrame:
        return std::make_unique<TTiny1011FuseFrame>(std::move(env));
    case TFuseFrameClass::TTiny2FuseFrame:
        return std::make_unique<TTiny2FuseFrame>(std::move(env));
    case TFuseFrameClass::TS8535Tiny22FuseFrame:
        return std::make_unique<TS8535Tiny22FuseFrame>(std::move(env));
    case TFuseFrameClass::TMega83163FuseFrame:
        return std::make_unique<TMega83163FuseFrame>(std::move(env));
    case TFuseFrameClass::TBaseFuseForm:
        break;
    }
    return std::make_unique<TBaseFuseForm>(std::move(env));
}

std::unique_ptr<TBaseFuseForm> CreateFuseFrame(const TDevice& device, IUIService& ui) {
    return CreateFuseFrame(device.FuseFrameClass, TFuseFrameEnv{&ui, device.Name});
}

void ShowDeviceDefaults(TBaseFuseForm& frame, const TDevice& device, THardwareMask mask) {
    frame.SetBootSizeHelp(device.BootSizeHelp);
    frame.SetClockHelp(device.ClockHelp);
    frame.SetBodLevelHelp(device.BodLevelHelp);
    const TDeviceOptions* options = device.FindOptions(mask);
    const auto has = [options](TDeviceCapabilities flag) {
        return options != nullptr && (options->Capabilities & flag) != 0;
    };
    if (has(dcWriteFuses) && options->LowFuse)
        frame.SetLowFuses(options->LowFuse->WriteMap, options->LowFuse->DefaultValue);
    if (has(dcExtFuses) && options->ExtFuse)
        frame.SetExtFuses(options->ExtFuse->WriteMap, options->ExtFuse->DefaultValue);
    if (has(dcHighFuses) && options->HighFuse)
        frame.SetHighFuses(options->HighFuse->WriteMap, options->HighFuse->DefaultValue);
    if (options != nullptr && options->LockBits)
        frame.SetLockBits(options->LockBits->WriteMap, options->LockBits->DefaultValue);
    else
        frame.SetLockBits("11111UT1", "11111111");
}

} // namespace zel
