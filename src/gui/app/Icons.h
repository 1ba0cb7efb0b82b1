#pragma once
// The pictures the program carries: the application icon and the tool bar's fallbacks for a
// desktop whose icon theme lacks a name.

#include <QIcon>

#include <string_view>

namespace zel::gui {

// Makes the bundled pictures reachable (":/icons/..."); once is enough, more do no harm.
void LoadIconResources();
// The application icon: the desktop's, else the bundled one.
QIcon ApplicationIcon();
// The desktop icon theme's picture of that name, else the bundled one of the same name.
QIcon ToolBarIcon(std::string_view name);

} // namespace zel::gui
