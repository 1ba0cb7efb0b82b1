#pragma once
// The pictures the program carries: the application icon and the tool bar's fallbacks for a
// desktop whose icon theme lacks a name.

#include <QIcon>
#include <QStyle>

#include <string_view>

namespace zel::gui {

// Makes the bundled pictures reachable (":/icons/..."); once is enough, more do no harm.
void LoadIconResources();
// The application icon: the desktop's, else the bundled one.
QIcon ApplicationIcon();
// The standard icon of that style, asked of the style when it is first drawn or measured;
// the option is kept as it is now, the asking widget is not.
QIcon StandardIconWhenDrawn(QStyle* style, QStyle::StandardPixmap which,
                            const QStyleOption* option);
// The desktop icon theme's picture of that name, else the bundled one of the same name.
QIcon ToolBarIcon(std::string_view name);

} // namespace zel::gui
