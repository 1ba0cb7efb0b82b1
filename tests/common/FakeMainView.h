#pragma once
// A main view that counts what TMain asks of it and runs queued user input at the points
// where an operation processes pending messages.

#include "app/MainView.h"

#include <deque>
#include <functional>

namespace zel::test {

class TFakeMainView : public IMainView {
public:
    int Beeps = 0;
    int Closes = 0;
    int Pumps = 0;
    int TimerChanges = 0;
    int ActionChanges = 0;
    // Input that "arrives" at the next message processing, one item per processing.
    std::deque<std::function<void()>> Pending;
    // Runs at every message processing, before Pending.
    std::function<void()> OnPump;

    void Beep() override { ++Beeps; }
    void Close() override { ++Closes; }
    void TimerChanged() override { ++TimerChanges; }
    void ActionsChanged() override { ++ActionChanges; }
    void ProcessPendingMessages() override {
        ++Pumps;
        if (OnPump)
            OnPump();
        if (Pending.empty())
            return;
        auto input = std::move(Pending.front());
        Pending.pop_front();
        input();
    }
};

} // namespace zel::test
