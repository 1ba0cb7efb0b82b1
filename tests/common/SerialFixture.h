#pragma once
// The real serial driver against the simulated board on the in-process serial port, on the
// virtual clock. Every port the driver creates is a new simulated port on the same board.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/isperrors.h"
#include "common/SimDriverFixture.h"
#include "programmer/SerialPorts.h"
#include "programmer/SmartSerial.h"
#include "sim/SimSerialPort.h"

namespace zel {

inline const std::string ComName(ComHardwareName);

class SimSerialTest : public TSimDriverTest<TSmartSerial> {
protected:
    void Make(const std::string& deviceName, const std::string& faults = {}) {
        const TDevice* found = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(found, nullptr) << deviceName;
        MakeBoard(*found, faults);
        context.SerialPorts.SetFactory([this] {
            auto made = std::make_unique<sim::TSimSerialPort>(clock, *board);
            made->SetBoardPortName(boardPortName);
            made->SetPortAvailable(portAvailable);
            port = made.get();
            ++portsMade;
            return std::unique_ptr<ISerialPort>(std::move(made));
        });
        MakeDriver(1, [this](int p, int m) { progress.emplace_back(p, m); });
    }

    // Stores a programmer setting of the serial hardware.
    void Store(std::string_view ident, const TSettingValue& value) {
        settings.PutSetting(ComName, ident, EnvironmentStore, value);
    }

    // Microseconds of virtual time `op` takes.
    template <class F> std::int64_t Elapsed(F&& op) {
        const std::int64_t start = clock.NowUs;
        op();
        return clock.NowUs - start;
    }

    sim::TSimSerialPort* port = nullptr; // the last port made
    int portsMade = 0;
    std::string boardPortName = "COM1";
    bool portAvailable = true;
};

} // namespace zel
