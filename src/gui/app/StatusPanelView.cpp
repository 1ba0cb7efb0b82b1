#include "gui/app/StatusPanelView.h"

#include "app/MainForm.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zel::gui {

namespace {

// The panel's width when the window has the room: the status bar's first panel.
constexpr int PanelWidth = 450;

} // namespace

StatusPanelView::StatusPanelView(TMain& main, QWidget* parent) : QWidget(parent), main_(main) {
    setObjectName("StatusPanel0");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(fontMetrics().height() + 6);
}

QSize StatusPanelView::sizeHint() const {
    return {PanelWidth, fontMetrics().height() + 6};
}

QSize StatusPanelView::minimumSizeHint() const {
    // The indicator, an ellipsis and a success line's " - 00:00".
    if (leastTextWidth_ < 0)
        leastTextWidth_ = fontMetrics().horizontalAdvance(QStringLiteral("W… - 00:00"));
    return {height() + leastTextWidth_ + 12, fontMetrics().height() + 6};
}

QString StatusPanelView::ShownText() const {
    const QFontMetrics fm = fontMetrics();
    const auto paint = main_.StatusBarOwnerDrawPanel(TRect{0, 0, width(), height()}, fm.height());
    if (!paint.Draw)
        return {};
    const QString text = QString::fromStdString(paint.Text);
    const int room = width() - paint.TextX - 4;
    if (fm.horizontalAdvance(text) <= room)
        return text;
    const QString elapsed = QString::fromStdString(paint.Elapsed);
    const QString head = text.left(text.size() - elapsed.size());
    return fm.elidedText(head, Qt::ElideRight, std::max(0, room - fm.horizontalAdvance(elapsed))) +
           elapsed;
}

QString StatusPanelView::ToolTipText() const {
    const QString shown = ShownText();
    const std::string& status = main_.StatusText;
    const QString whole = status.size() >= 2 ? QString::fromStdString(status.substr(2)) : QString();
    return shown != whole ? whole : QString();
}

bool StatusPanelView::event(QEvent* e) {
    if (e->type() == QEvent::FontChange)
        leastTextWidth_ = -1;
    if (e->type() == QEvent::ToolTip) {
        const QString tip = ToolTipText();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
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
    p.drawText(paint.TextX, paint.TextY + fm.ascent(), ShownText());
}

} // namespace zel::gui
