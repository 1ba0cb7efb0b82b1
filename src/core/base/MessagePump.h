#pragma once
// Operations run on the one user-interface thread and process pending window messages at
// the points the system names. The window installs its pump in the session's; without one
// this does nothing.

#include <functional>

namespace zel {

class TMessagePump {
public:
    void Install(std::function<void()> pump) { pump_ = std::move(pump); }
    void ProcessPendingMessages() const {
        if (pump_)
            pump_();
    }

private:
    std::function<void()> pump_;
};

} // namespace zel
