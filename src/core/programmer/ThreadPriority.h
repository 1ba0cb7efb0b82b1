#pragma once
// Flash transfers run with the thread's priority at its lowest and put it back on every
// path. How a priority is read and set is the platform's business: it installs a hook in
// the session's context. Without one nothing changes (Linux lets an unprivileged thread lower its
// priority but not raise it back, so a platform that cannot restore should leave the hook out).

#include <functional>

namespace zel {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest };

struct TThreadPriorityHook {
    std::function<TThreadPriority()> Get;
    std::function<void(TThreadPriority)> Set;
};

// Lowers the calling thread's priority to tpLowest for its lifetime through `hook`; an empty
// hook (either function missing) leaves the priority alone.
class TLowPriorityScope {
public:
    explicit TLowPriorityScope(const TThreadPriorityHook& hook);
    ~TLowPriorityScope();
    TLowPriorityScope(const TLowPriorityScope&) = delete;
    TLowPriorityScope& operator=(const TLowPriorityScope&) = delete;

private:
    const TThreadPriorityHook& hook_;
    bool active_ = false;
    TThreadPriority saved_ = TThreadPriority::tpNormal;
};

} // namespace zel
