#include "base/MessagePump.h"

namespace zel {

namespace {
std::function<void()>& pump() {
    static std::function<void()> p;
    return p;
}
} // namespace

void ProcessPendingMessages() {
    if (pump())
        pump()();
}

void SetMessagePump(std::function<void()> p) {
    pump() = std::move(p);
}

} // namespace zel
