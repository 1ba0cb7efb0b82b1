#include "gui/controls/ContentsComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

namespace zel::gui {

ContentsComboBox::ContentsComboBox(QWidget* parent) : QComboBox(parent) {
    ConnectModel();
}

ContentsComboBox::~ContentsComboBox() {
    // The model may outlive this part of the box, or change while its children go.
    for (const auto& connection : modelConnections_)
        disconnect(connection);
}

void ContentsComboBox::setSizeAdjustPolicy(SizeAdjustPolicy policy) {
    if (policy == policy_)
        return;
    policy_ = policy;
    SizeRuleChanged();
}

void ContentsComboBox::setMinimumContentsLength(int characters) {
    if (characters == minimumContentsLength() || characters < 0)
        return;
    QComboBox::setMinimumContentsLength(characters);
    if (policy_ == AdjustToContents || policy_ == AdjustToMinimumContentsLengthWithIcon)
        SizeRuleChanged();
}

void ContentsComboBox::setIconSize(const QSize& size) {
    if (size == iconSizeSet_)
        return;
    iconSizeSet_ = size;
    sizeHint_ = QSize();
    QComboBox::setIconSize(size); // makes the pop-up, for its icons; updates the geometry
}

void ContentsComboBox::setEditable(bool editable) {
    if (editable == isEditable())
        return;
    if (!editable || HasPopup()) {
        QComboBox::setEditable(editable);
        return;
    }
    // What Qt's box does, but for the pop-up, which is made later for an editable box.
    auto* edit = new QLineEdit(this);
    edit->setPalette(palette());
    setLineEdit(edit);
    editedBeforePopup_ = true;
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
}

void ContentsComboBox::showPopup() {
    if (editedBeforePopup_ && isEditable()) {
        // Qt's box lets the list of an editable box scroll where the style's pop-up is a menu.
        if (PopupHint(false))
            view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    editedBeforePopup_ = false;
    QComboBox::showPopup();
}

QSize ContentsComboBox::sizeHint() const {
    return Measured(sizeHint_, true);
}

QSize ContentsComboBox::minimumSizeHint() const {
    return Measured(minimumSizeHint_, false);
}

QSize ContentsComboBox::Measured(QSize& cache, bool full) const {
    if (cache.isValid())
        return cache;
    QSize size; // starts invalid, as Qt's measure does
    bool hasIcon = policy_ == AdjustToMinimumContentsLengthWithIcon;
    const int items = count();
    const QSize icon = iconSize();
    const QFontMetrics metrics = fontMetrics();
    const int characters = minimumContentsLength();

    if (full || characters == 0) {
        if (policy_ != AdjustToMinimumContentsLengthWithIcon) {
            if (items == 0) {
                size.rwidth() = 7 * metrics.horizontalAdvance(u'x');
            } else {
                for (int i = 0; i < items; ++i) {
                    int width = metrics.boundingRect(itemText(i)).width();
                    if (!itemIcon(i).isNull()) {
                        hasIcon = true;
                        width += icon.width() + 4;
                    }
                    size.setWidth(qMax(size.width(), width));
                }
            }
        }
    } else {
        for (int i = 0; i < items && !hasIcon; ++i)
            hasIcon = !itemIcon(i).isNull();
    }
    if (characters > 0) {
        qint64 width = qint64{characters} * metrics.horizontalAdvance(u'X');
        if (hasIcon)
            width += icon.width() + 4;
        if (width <= QWIDGETSIZE_MAX)
            size.setWidth(qMax(size.width(), int(width)));
    }
    if (const QString placeholder = placeholderText(); !placeholder.isEmpty())
        size.setWidth(qMax(size.width(), metrics.boundingRect(placeholder).width()));

    size.setHeight(qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
    if (hasIcon)
        size.setHeight(qMax(size.height(), icon.height() + 2));

    QStyleOptionComboBox option;
    initStyleOption(&option);
    cache = style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
    return cache;
}

void ContentsComboBox::setModel(QAbstractItemModel* model) {
    const bool replaced = model && model != QComboBox::model();
    QComboBox::setModel(model);
    if (!replaced)
        return;
    ConnectModel();
    ItemsChanged(rootModelIndex());
}

void ContentsComboBox::ConnectModel() {
    for (const auto& connection : modelConnections_)
        disconnect(connection);
    QAbstractItemModel* items = model();
    modelConnections_ = {
        connect(items, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft) { ItemsChanged(topLeft.parent()); }),
        connect(items, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent) { ItemsChanged(parent); }),
        connect(items, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent) { ItemsChanged(parent); }),
        connect(items, &QAbstractItemModel::modelReset, this,
                [this] { ItemsChanged(rootModelIndex()); }),
    };
}

void ContentsComboBox::ItemsChanged(const QModelIndex& parent) {
    if (policy_ == AdjustToContents && parent == rootModelIndex())
        SizeRuleChanged();
}

void ContentsComboBox::SizeRuleChanged() {
    sizeHint_ = QSize();
    if (policy_ == AdjustToContents)
        adjustTimer_.start(20, this);
    updateGeometry();
}

void ContentsComboBox::timerEvent(QTimerEvent* e) {
    if (e->timerId() != adjustTimer_.timerId()) {
        QComboBox::timerEvent(e);
        return;
    }
    adjustTimer_.stop();
    if (policy_ == AdjustToContents) {
        updateGeometry();
        adjustSize();
        update();
    }
}

void ContentsComboBox::changeEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::StyleChange:
        sizeHint_ = QSize();
        minimumSizeHint_ = QSize();
        break;
    case QEvent::FontChange:
        sizeHint_ = QSize();
        break;
    default:
        break;
    }
    QComboBox::changeEvent(e);
}

void ContentsComboBox::showEvent(QShowEvent* e) {
    if (!shownOnce_ && policy_ == AdjustToContentsOnFirstShow) {
        sizeHint_ = QSize();
        updateGeometry();
    }
    shownOnce_ = true;
    QComboBox::showEvent(e);
}

bool ContentsComboBox::HasPopup() const {
    for (const QObject* child : children())
        if (child->isWidgetType() && child->inherits("QComboBoxPrivateContainer"))
            return true;
    return false;
}

bool ContentsComboBox::PopupHint(bool editable) const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.editable = editable;
    return style()->styleHint(QStyle::SH_ComboBox_Popup, &option, this);
}

} // namespace zel::gui
