#pragma once
// The window program's style: the desktop's own, with its tool bar extension icons made when
// they are first drawn, and a list-style pop-up for the combo boxes that ask for one.

#include <QProxyStyle>

class QComboBox;

namespace zel::gui {

class ApplicationStyle final : public QProxyStyle {
public:
    // Takes ownership of the base style; none means the style Qt would choose.
    explicit ApplicationStyle(QStyle* base = nullptr);
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override;
};

// Puts the application style around the style the application has now. Before any widget.
void InstallApplicationStyle();

// Gives a new combo box a list-style pop-up, which keeps to its rows in every style (a
// menu-style one shows all 130 devices at once). The application style answers so for the
// box. Under another application style (a window built without the program's start-up, as
// the tests build it) the box gets a style of its own that does. Before the box shows or
// measures its pop-up.
void UseListPopup(QComboBox* box);

// The style a widget's own proxy style should wrap to look like the rest of the window: the
// application's, without the application style around it.
QStyle* ShownStyle();

} // namespace zel::gui
