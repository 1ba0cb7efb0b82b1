#pragma once

namespace zel {
class TMessagePump;
}

namespace zel::gui {

// Lets operations keep the window alive at the points where they process messages.
void InstallQtMessagePump(TMessagePump& pump);

} // namespace zel::gui
