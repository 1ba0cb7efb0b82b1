#pragma once
// Controls that never widen their window: a text longer than the room it has is cut with an
// ellipsis, and then the whole text is the control's tool-tip (else the tool-tip set on it).

#include <QLabel>

#include "gui/controls/ContentsComboBox.h"
#include "gui/controls/TextLabel.h"

namespace zel::gui {

// A one-line label; text() is always the whole text.
class ElidedLabel : public TextLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // The text as it is drawn at the present width.
    QString ShownText() const;
    bool IsElided() const { return ShownText() != text(); }
    // What the tool-tip shows at the present width.
    QString ToolTipText() const { return IsElided() ? text() : toolTip(); }

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    Qt::TextElideMode mode_;
};

// A drop-down list whose chosen item is cut at the box's width; the items of its open list
// carry their whole text as tool-tips.
class ElidedComboBox : public ContentsComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    QString ShownText() const;
    bool IsElided() const { return ShownText() != currentText(); }
    QString ToolTipText() const { return IsElided() ? currentText() : toolTip(); }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

} // namespace zel::gui
