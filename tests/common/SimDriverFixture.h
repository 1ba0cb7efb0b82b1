#pragma once
// What the driver tests against the simulated board share: a fresh session context on the
// virtual clock, a board for the device, the driver made by the context's hardware registry
// and wired to the test's UI service, settings and records, and the image helpers. Each link's
// fixture adds its port.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "buffers/HexList.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ISPProgrammer.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"

namespace zel {

template <class Driver> class TSimDriverTest : public ::testing::Test {
protected:
    TSimDriverTest() { OnVirtualTime(context, clock); }

    // Fresh link values (the partial EEPROM write on, as the stored default has it; the reset
    // delay kept) and a board for target with the given faults; the port comes next.
    void MakeBoard(const TDevice& target, const std::string& faults) {
        context.Link.LinkMode = 0;
        context.Link.SckSpeed = 0;
        context.Link.PartialWrite = true;
        device = &target;
        board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults(faults));
        board->KeepLog();
    }

    // The registry's hardware `index` for the device, reporting progress to onProgress.
    void MakeDriver(int index, TProgressEvent onProgress) {
        owner = context.Hardware.CreateHardware(index);
        programmer = dynamic_cast<Driver*>(owner.get());
        ASSERT_NE(programmer, nullptr);
        programmer->SetDevice(*device);
        programmer->SetUIService(&ui);
        programmer->SetSettings(&settings);
        programmer->SetOnProgress(std::move(onProgress));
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

    // A pattern without 0xFF bytes, so every byte counts as data.
    static void Fill(THexList& image, std::uint32_t from, std::uint32_t count,
                     std::uint8_t seed = 1) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t v = std::uint8_t((from + i) * 7 + seed);
            image.SetValue(from + i, v == 0xFF ? 0x5A : v);
        }
    }

    const sim::TSimLog& Log() const { return board->Log(); }

    TVirtualClock clock;
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    // After the board, so the ports on it go first; before the programmer that uses it.
    TSessionContext context;
    std::unique_ptr<TISPProgrammer> owner;
    Driver* programmer = nullptr;
    TScriptedUIService ui;
    TISPSettings settings;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> lines;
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
