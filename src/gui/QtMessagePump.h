#pragma once

namespace zel::gui {

// Lets operations keep the window alive at the points where they process messages.
void InstallQtMessagePump();

} // namespace zel::gui
