#pragma once
// A frame for a catalogue device, given what the main window gives it at selection.

#include "devices/DeviceObj.h"
#include "fuses/FuseFrameFactory.h"
#include "common/ScriptedUIService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace zel::fusetest {

// The mask of the registered programmer type.
inline constexpr THardwareMask kProgrammerMask = 4;

inline const TDevice& Device(std::string_view name) {
    for (int i = 0; i < DeviceCatalogue().DeviceCount(); ++i)
        if (DeviceCatalogue().DeviceAt(i).Name == name)
            return DeviceCatalogue().DeviceAt(i);
    throw std::out_of_range(std::string(name));
}

struct TSelectedFrame {
    TScriptedUIService UI;
    std::unique_ptr<TBaseFuseForm> Frame;

    explicit TSelectedFrame(std::string_view deviceName, THardwareMask mask = kProgrammerMask) {
        const TDevice& device = Device(deviceName);
        Frame = CreateFuseFrame(device, UI);
        ShowDeviceDefaults(*Frame, device, mask);
    }

    template <class T> T& As() {
        auto* frame = dynamic_cast<T*>(Frame.get());
        if (frame == nullptr)
            throw std::logic_error("unexpected frame class " + std::string(Frame->ClassName()));
        return *frame;
    }
};

// Runs a statement that breaks the frame contract: a debug build stops on the assertion,
// a release build raises EFuseFrameError.
#ifdef NDEBUG
#define EXPECT_CONTRACT_FAULT(statement) EXPECT_THROW(statement, ::zel::EFuseFrameError)
#else
#define EXPECT_CONTRACT_FAULT(statement) EXPECT_DEATH(statement, "Assertion failed")
#endif

} // namespace zel::fusetest
