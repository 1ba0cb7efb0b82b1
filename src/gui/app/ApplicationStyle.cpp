#include "gui/app/ApplicationStyle.h"

#include "gui/app/Icons.h"

#include <QApplication>
#include <QComboBox>
#include <QStyleFactory>

namespace zel::gui {

namespace {

// The property that marks a combo box whose pop-up is a list.
constexpr char ListPopupProperty[] = "zelListPopup";

// A combo box's own style with a list-style pop-up, for a window under another application
// style. A style sheet would bring its engine into the box's every polish and paint. The
// rest is the application's style.
class ListPopupStyle : public QProxyStyle {
public:
    explicit ListPopupStyle(QObject* owner)
        : QProxyStyle(QStyleFactory::create(ShownStyle()->name())) {
        setParent(owner);
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

ApplicationStyle::ApplicationStyle(QStyle* base) : QProxyStyle(base) {}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option,
                                     const QWidget* widget) const {
    // Every tool bar and the menu bar make an extension button, which shows only when their
    // entries do not fit.
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
        return StandardIconWhenDrawn(baseStyle(), which, option);
    return QProxyStyle::standardIcon(which, option, widget);
}

int ApplicationStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* answer) const {
    if (hint == SH_ComboBox_Popup && widget && widget->property(ListPopupProperty).toBool())
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
}

void UseListPopup(QComboBox* box) {
    box->setProperty(ListPopupProperty, true);
    // A second instance of the shown style costs the window some 100 KB; the application
    // style makes it unneeded.
    if (!dynamic_cast<ApplicationStyle*>(QApplication::style()))
        box->setStyle(new ListPopupStyle(box));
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
