#pragma once
// Every test makes its own session context; this wires a fresh one the way most fixtures
// want it: on the test's virtual clock, with this system's two hardware types registered.

#include "base/Clock.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"

namespace zel {

inline TSessionContext& OnVirtualTime(TSessionContext& context, TVirtualClock& clock) {
    context.UseClock(&clock);
    RegisterHardwareTypes(context);
    return context;
}

} // namespace zel
