#include "programmer/ThreadPriority.h"

namespace zel {

namespace {
TThreadPriorityHook& hook() {
    static TThreadPriorityHook h;
    return h;
}
} // namespace

void SetThreadPriorityHook(TThreadPriorityHook h) {
    hook() = std::move(h);
}

TLowPriorityScope::TLowPriorityScope() {
    const auto& h = hook();
    if (!h.Get || !h.Set)
        return;
    saved_ = h.Get();
    h.Set(TThreadPriority::tpLowest);
    active_ = true;
}

TLowPriorityScope::~TLowPriorityScope() {
    const auto& h = hook();
    if (active_ && h.Set)
        h.Set(saved_);
}

} // namespace zel
