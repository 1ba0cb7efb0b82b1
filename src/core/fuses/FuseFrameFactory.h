#pragma once
// The frame class of a device turned into a frame, and the values every new frame is
// given when its device is selected.

#include "devices/DeviceObj.h"
#include "fuses/BaseFuseFrame.h"

#include <memory>

namespace zel {

class IUIService;

// A new frame of the given class.
std::unique_ptr<TBaseFuseForm> CreateFuseFrame(TFuseFrameClass frameClass, TFuseFrameEnv env);
// A new frame of the device's class, asking its questions through ui.
std::unique_ptr<TBaseFuseForm> CreateFuseFrame(const TDevice& device, IUIService& ui);

// What the main window gives a frame at device selection, in this order: the three help
// texts, then the default value of every fuse byte the option set for mask announces,
// then the lock bits (the basic lock map when the option set has no lock descriptor).
void ShowDeviceDefaults(TBaseFuseForm& frame, const TDevice& device, THardwareMask mask);

} // namespace zel
