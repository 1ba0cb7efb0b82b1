#pragma once
// The real serial driver against the simulated board on the in-process serial port, on the
// virtual clock. Every port the driver creates is a new simulated port on the same board.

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
#include "programmer/SerialPorts.h"
#include "programmer/SmartSerial.h"
#include "settings/ISPSettings.h"
#include "sim/SimBoard.h"
#include "sim/SimSerialPort.h"
#include "ui/ScriptedUIService.h"

namespace zel {

inline const std::string ComName(ComHardwareName);

class SimSerialTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetSerialPortFactory({});
        SetSerialDeviceLister({});
        ClearComPortPins();
    }

    void Make(const std::string& deviceName, const std::string& faults = {}) {
        const TDevice* found = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(found, nullptr) << deviceName;
        RegisterHardwareTypes();
        LinkMode = 0;
        SckSpeed = 0;
        PartialWrite = true;
        device = found;
        board = sim::TSimBoard::ForDevice(*device, sim::ParseSimFaults(faults));
        SetSerialPortFactory([this] {
            auto made = std::make_unique<sim::TSimSerialPort>(*board);
            made->SetBoardPortName(boardPortName);
            made->SetPortAvailable(portAvailable);
            port = made.get();
            ++portsMade;
            return std::unique_ptr<ISerialPort>(std::move(made));
        });
        owner = CreateHardware(1);
        programmer = dynamic_cast<TSmartSerial*>(owner.get());
        ASSERT_NE(programmer, nullptr);
        programmer->SetDevice(*device);
        programmer->SetUIService(&ui);
        programmer->SetSettings(&settings);
        programmer->SetOnProgress([this](int p, int m) { progress.emplace_back(p, m); });
        programmer->SetOnStatusLine([this](const std::string& line) { lines.push_back(line); });
    }

    void Connect() {
        programmer->Connect();
        board->ClearLog();
        progress.clear();
    }

    // Stores a programmer setting of the serial hardware.
    void Store(std::string_view ident, const TSettingValue& value) {
        settings.PutSetting(ComName, ident, EnvironmentStore, value);
    }

    THexList Image(std::int32_t size) const {
        THexList image;
        image.SetSize(std::uint32_t(size));
        return image;
    }

    static void Fill(THexList& image, std::uint32_t from, std::uint32_t count,
                     std::uint8_t seed = 1) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t v = std::uint8_t((from + i) * 7 + seed);
            image.SetValue(from + i, v == 0xFF ? 0x5A : v);
        }
    }

    // Microseconds of virtual time `op` takes.
    template <class F> std::int64_t Elapsed(F&& op) {
        const std::int64_t start = clock.NowUs;
        op();
        return clock.NowUs - start;
    }

    const sim::TSimLog& Log() const { return board->Log(); }

    TVirtualClock clock;
    TScopedClock scopedClock{clock};
    const TDevice* device = nullptr;
    std::unique_ptr<sim::TSimBoard> board;
    sim::TSimSerialPort* port = nullptr; // the last port made
    int portsMade = 0;
    std::string boardPortName = "COM1";
    bool portAvailable = true;
    std::unique_ptr<TISPProgrammer> owner;
    TSmartSerial* programmer = nullptr;
    TScriptedUIService ui;
    TISPSettings settings;
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> lines;
};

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
