#pragma once
// The real parallel driver against the simulated board on the virtual clock.

#include <memory>
#include <string>

#include "base/isperrors.h"
#include "common/SimDriverFixture.h"
#include "programmer/SmartParallel.h"
#include "programmer/ThreadPriority.h"
#include "sim/SimParallelPort.h"

namespace zel {

class SimParallelTest : public TSimDriverTest<TSmartParallel> {
protected:
    // A programmer made by the registry for `deviceName`, wired to a fresh board.
    void Make(const std::string& deviceName, const std::string& faults = {}) {
        const TDevice* found = DeviceCatalogue().FindDevice(deviceName, 4);
        ASSERT_NE(found, nullptr) << deviceName;
        MakeFor(*found, faults);
    }

    void MakeFor(const TDevice& target, const std::string& faults = {}) {
        MakeBoard(target, faults);
        auto kit = std::make_unique<sim::TSimParallelPort>(clock, *board);
        port = kit.get();
        context.SetLptDriver(std::move(kit));
        MakeDriver(0, [this](int p, int m) {
            progress.emplace_back(p, m);
            if (abortAt > 0 && int(progress.size()) == abortAt)
                throw EAbortOp();
        });
    }

    sim::TSimParallelPort* port = nullptr;
    int abortAt = 0;
};

} // namespace zel
