#include "gui/app/StatusPanelView.h"

#include "app/MainForm.h"

#include <QPainter>

namespace zel::gui {

StatusPanelView::StatusPanelView(TMain& main, QWidget* parent) : QWidget(parent), main_(main) {
    setObjectName("StatusPanel0");
    setFixedWidth(450);
    setMinimumHeight(fontMetrics().height() + 6);
}

void StatusPanelView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const QFontMetrics fm = fontMetrics();
    const auto paint = main_.StatusBarOwnerDrawPanel(TRect{0, 0, width(), height()}, fm.height());
    if (!paint.Draw)
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::black);
    p.setBrush(QColor(paint.Indicator.R, paint.Indicator.G, paint.Indicator.B));
    // Right and bottom are exclusive; Qt's outline covers one pixel more than the rectangle.
    const auto& c = paint.Circle;
    p.drawEllipse(QRectF(c.Left + 0.5, c.Top + 0.5, c.Width() - 1, c.Height() - 1));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.drawText(paint.TextX, paint.TextY + fm.ascent(), QString::fromStdString(paint.Text));
}

} // namespace zel::gui
