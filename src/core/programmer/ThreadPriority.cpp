#include "programmer/ThreadPriority.h"

namespace zel {

TLowPriorityScope::TLowPriorityScope(const TThreadPriorityHook& hook) : hook_(hook) {
    if (!hook_.Get || !hook_.Set)
        return;
    saved_ = hook_.Get();
    hook_.Set(TThreadPriority::tpLowest);
    active_ = true;
}

TLowPriorityScope::~TLowPriorityScope() {
    if (active_ && hook_.Set)
        hook_.Set(saved_);
}

} // namespace zel
