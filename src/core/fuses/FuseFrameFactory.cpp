#include "fuses/FuseFrameFactory.h"

#include "fuses/atmega128.h"
#include "fuses/mega103.h"
#include "fuses/mega83163.h"
#include "fuses/tiny1011.h"
#include "fuses/tiny228535.h"

namespace zel {

std::unique_ptr<TBaseFuseForm> CreateFuseFrame(TFuseFrameClass frameClass, TFuseFrameEnv env) {
    switch (frameClass) {
    case TFuseFrameClass::Tatmega128f:
        return std::make_unique<Tatmega128f>(std::move(env));
    case TFuseFrameClass::Tfmega103:
        return std::make_unique<Tfmega103>(std::move(env));
    case TFuseFrameClass::Tftiny1011:
        return std::make_unique<Tftiny1011>(std::move(env));
    case TFuseFrameClass::Tftiny2:
        return std::make_unique<Tftiny2>(std::move(env));
    case TFuseFrameClass::Tf8535tiny22:
        return std::make_unique<Tf8535tiny22>(std::move(env));
    case TFuseFrameClass::Tfmega83163:
        return std::make_unique<Tfmega83163>(std::move(env));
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
