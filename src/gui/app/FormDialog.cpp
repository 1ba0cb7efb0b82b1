#include "gui/app/FormDialog.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

namespace zel::gui {

namespace {

// Whether a layout item is the row of buttons that closes the dialog.
bool IsButtonRow(QLayoutItem* item) {
    if (QWidget* w = item->widget())
        return qobject_cast<QAbstractButton*>(w) || !w->findChildren<QAbstractButton*>().isEmpty();
    if (QLayout* row = item->layout()) {
        for (int i = 0; i < row->count(); ++i)
            if (QWidget* w = row->itemAt(i)->widget(); w && qobject_cast<QAbstractButton*>(w))
                continue;
            else if (row->itemAt(i)->widget() || row->itemAt(i)->layout())
                return false;
        return true;
    }
    return false;
}

} // namespace

void FitToScreen(QDialog& dialog) {
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    QScreen* screen =
        dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!layout || !screen || layout->count() == 0)
        return;
    // Room for the window's frame, which is not known before it is shown.
    const QSize room = screen->availableGeometry().size() - QSize(8, 36);
    const QSize need = dialog.sizeHint();
    if (need.width() <= room.width() && need.height() <= room.height()) {
        // Its whole size: a window shown without one is kept to two thirds of the screen,
        // which on a small screen squeezes the dialog's wrapped texts.
        dialog.resize(need);
        return;
    }
    const bool keepButtons = IsButtonRow(layout->itemAt(layout->count() - 1));
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    while (layout->count() > (keepButtons ? 1 : 0)) {
        QLayoutItem* item = layout->takeAt(0);
        if (QWidget* w = item->widget()) {
            bodyLayout->addWidget(w);
            delete item;
        } else if (QLayout* inner = item->layout()) {
            inner->setParent(nullptr);
            bodyLayout->addLayout(inner);
        } else {
            bodyLayout->addItem(item);
        }
    }
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName("DialogBody");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->insertWidget(0, scroll, 1);
    dialog.setMinimumSize(0, 0);
    // As wide as before, plus the scroll bar beside the body.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    dialog.resize(QSize(need.width() + bar + 4, need.height()).boundedTo(room));
}

} // namespace zel::gui
