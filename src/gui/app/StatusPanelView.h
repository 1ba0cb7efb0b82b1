#pragma once
// Panel 0 of the status bar: the indicator circle and status text, drawn as TMain says. A
// text wider than the panel is cut with an ellipsis before a success line's elapsed time,
// which always shows; the whole line is then the panel's tool-tip.

#include <QWidget>

namespace zel {
class TMain;
}

namespace zel::gui {

class StatusPanelView : public QWidget {
public:
    StatusPanelView(TMain& main, QWidget* parent);

    // The text as drawn at the present width, and the whole line when it is cut.
    QString ShownText() const;
    QString ToolTipText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    TMain& main_;
    // The width of the shortest cut line's text in the present font; -1 until measured. The
    // status bar asks for the minimum size at every change of its panels.
    mutable int leastTextWidth_ = -1;
};

} // namespace zel::gui
