#pragma once
// Panel 0 of the status bar: the indicator circle and status text, drawn as TMain says.

#include <QWidget>

namespace zel {
class TMain;
}

namespace zel::gui {

class StatusPanelView : public QWidget {
public:
    StatusPanelView(TMain& main, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TMain& main_;
};

} // namespace zel::gui
