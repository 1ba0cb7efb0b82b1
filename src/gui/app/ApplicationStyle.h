#pragma once
// The window program's style: the desktop's own, with its tool bar extension icons made when
// they are first drawn.

#include <QProxyStyle>

namespace zel::gui {

class ApplicationStyle final : public QProxyStyle {
public:
    // Takes ownership of the base style; none means the style Qt would choose.
    explicit ApplicationStyle(QStyle* base = nullptr);
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// Puts the application style around the style the application has now. Before any widget.
void InstallApplicationStyle();

// The style a widget's own proxy style should wrap to look like the rest of the window: the
// application's, without the application style around it.
QStyle* ShownStyle();

} // namespace zel::gui
