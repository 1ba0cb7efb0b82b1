#pragma once
// Operations run on the one user-interface thread and process pending window messages at
// the points the system names. The window installs its pump; without one this does nothing.

#include <functional>

namespace zel {

void ProcessPendingMessages();
void SetMessagePump(std::function<void()> pump);

} // namespace zel
