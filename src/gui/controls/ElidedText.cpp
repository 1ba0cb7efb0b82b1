#include "gui/controls/ElidedText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace zel::gui {

namespace {

// The tool-tip of a control that may cut its text: the whole text when cut. The text is
// measured for a tool-tip event only, not for every event the control gets.
template <class Tip> bool ShowToolTip(QEvent* e, QWidget* w, Tip toolTipText) {
    if (e->type() != QEvent::ToolTip)
        return false;
    const QString tip = toolTipText();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, w);
    return true;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : TextLabel(parent), mode_(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // The layout may give it less than the text needs; it cuts the text instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::ShownText() const {
    return ElidedText(mode_, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = TextLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("W…")) + m.left() + m.right(),
            full.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), ShownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* e) {
    return ShowToolTip(e, this, [this] { return ToolTipText(); }) || TextLabel::event(e);
}

ElidedComboBox::ElidedComboBox(QWidget* parent) : ContentsComboBox(parent) {
    // Each item's whole text as its tool-tip in the open list, where a long one is cut too.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int i = first; i <= last; ++i)
                    setItemData(i, itemText(i), Qt::ToolTipRole);
            });
}

QString ElidedComboBox::ShownText() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, field.width() - 6);
}

bool ElidedComboBox::event(QEvent* e) {
    if (!isEditable() && ShowToolTip(e, this, [this] { return ToolTipText(); }))
        return true;
    return ContentsComboBox::event(e);
}

void ElidedComboBox::paintEvent(QPaintEvent* e) {
    if (isEditable()) {
        ContentsComboBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = ShownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace zel::gui
