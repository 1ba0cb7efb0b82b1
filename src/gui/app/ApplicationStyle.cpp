#include "gui/app/ApplicationStyle.h"

#include "gui/app/Icons.h"

#include <QApplication>
#include <QStyleFactory>

namespace zel::gui {

ApplicationStyle::ApplicationStyle(QStyle* base) : QProxyStyle(base) {}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const {
    // Every tool bar and the menu bar make an extension button, which shows only when their
    // entries do not fit.
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
        return StandardIconWhenDrawn(baseStyle(), which, option);
    return QProxyStyle::standardIcon(which, option, widget);
}

void InstallApplicationStyle() {
    // The same style as the one the application made, by its name (the command line's
    // -style or the desktop's), in a new instance the application style owns.
    QApplication::setStyle(new ApplicationStyle(QStyleFactory::create(ShownStyle()->name())));
}

QStyle* ShownStyle() {
    QStyle* style = QApplication::style();
    if (auto* own = dynamic_cast<ApplicationStyle*>(style))
        return own->baseStyle();
    return style;
}

} // namespace zel::gui
