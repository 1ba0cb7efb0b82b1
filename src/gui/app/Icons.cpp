#include "gui/app/Icons.h"

#include <QString>

// Outside any namespace, as Qt's resource initialiser must be named.
static void InitIconsResource() {
    Q_INIT_RESOURCE(icons);
}

namespace zel::gui {

void LoadIconResources() {
    static const bool loaded = (InitIconsResource(), true);
    (void)loaded;
}

QIcon ApplicationIcon() {
    LoadIconResources();
    QIcon icon;
    for (const char* size : {"32", "64", "256"})
        icon.addFile(QString(":/icons/zel-isp-%1.png").arg(size));
    return QIcon::fromTheme("org.zelisp.ZelIsp", icon);
}

QIcon ToolBarIcon(std::string_view name) {
    LoadIconResources();
    const QString theme = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    QIcon bundled;
    for (const char* size : {"24", "48"})
        bundled.addFile(QString(":/icons/toolbar/%1-%2.png").arg(theme, size));
    return QIcon::fromTheme(theme, bundled);
}

} // namespace zel::gui
