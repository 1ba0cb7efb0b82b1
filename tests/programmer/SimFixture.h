#pragma once
// The real parallel driver against the simulated board on the virtual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Clock.h"
#include "app/isperrors.h"
#include "buffers/HexList.h"
#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ProgrammerState.h"
#include "programmer/SmartParallel.h"
#include "programmer/ThreadPriority.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "ui/ScriptedUIService.h"

namespace zel {

class SimParallelTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetLptDriver(nullptr);
        SetThreadPriorityHook({});
    }

    // A programmer made by the registry for `deviceName`, wired to a fresh board.
    void Make(const std::string& deviceName, const std::string& faults = {}) {
        const TDevice* found = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(found, nullptr) << deviceName;
        MakeFor(*found, faults);
    }

    void MakeFor(const TDevice& target, const std::string& faults = {}) {
        RegisterHardwareTypes();
        LinkMode = 0;
        SckSpeed = 0;
        PartialWrite = true;
        device = &target;
        board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults(faults));
        auto kit = std::make_unique<sim::TSimParallelPort>(*board);
        port = kit.get();
        SetLptDriver(std::move(kit));
        owner = CreateHardware(0);
        programmer = dynamic_cast<TSmartParallel*>(owner.get());
        ASSERT_NE(programmer, nullptr);
        programmer->SetDevice(*device);
        programmer->SetUIService(&ui);
        programmer->SetSettings(&settings);
        programmer->SetOnProgress([this](int p, int m) {
            progress.emplace_back(p, m);
            if (abortAt > 0 && int(progress.size()) == abortAt)
                throw EAbortOp();
        });
        programmer->SetOnStatusLine([this](const std::string& line) { lines.push_back(line); });
    }

    void Connect() {
        programmer->Connect();
        board->ClearLog();
        progress.clear();
    }

    // A buffer of the device's Flash or EEPROM size, blank.
    THexList Image(std::int32_t size) const {
        THexList image;
        image.SetSize(std::uint32_t(size));
        return image;
    }

    static void Fill(THexList& image, std::uint32_t from, std::uint32_t count,
                     std::uint8_t seed = 1) {
        for (std::uint32_t i = 0; i < count; ++i)
            image.SetValue(from + i, std::uint8_t((from + i) * 7 + seed) == 0xFF
                                         ? 0x5A
                                         : std::uint8_t((from + i) * 7 + seed));
    }

    const sim::TSimLog& Log() const { return board->Log(); }

    TVirtualClock clock;
    TScopedClock scopedClock{clock};
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    sim::TSimParallelPort* port = nullptr;
    std::unique_ptr<TISPProgrammer> owner;
    TSmartParallel* programmer = nullptr;
    TScriptedUIService ui;
    TISPSettings settings;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> lines;
    int abortAt = 0;
};

// Runs `op` and returns the message of the exception of type E it must raise.
template <class E, class F> std::string MessageOf(F&& op) {
    try {
        op();
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("wrong exception: ") + e.what();
    }
    return "no exception";
}

} // namespace zel
