#include "gui/fuses/FuseWidgets.h"

#include "gui/controls/ElidedText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolTip>

namespace zel::gui {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The frames' captions have no accelerators: an '&' is shown as it is.
QString Caption(const std::string& text) {
    return Q(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void CopyControl(QWidget* widget, const TControl& state) {
    widget->setEnabled(state.Enabled);
    widget->setVisible(state.Visible);
    widget->setToolTip(Q(state.Hint));
}

// Cuts an item's text at the list's width instead of widening the list, and shows the whole
// text as the tool-tip of an item that is cut.
class ElidingItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }
    bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (e->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(e, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget ? item.widget : view;
        const QRect text =
            widget->style()->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        if (item.fontMetrics.horizontalAdvance(item.text) > text.width() - 4)
            QToolTip::showText(e->globalPos(), item.text, view);
        else
            QToolTip::hideText();
        return true;
    }
};

// A one-column check list as wide as its longest item when it has the room; narrower, the
// items are cut with an ellipsis.
class CheckListWidget : public QListWidget {
public:
    explicit CheckListWidget(QWidget* parent) : QListWidget(parent) {
        setItemDelegate(new ElidingItemDelegate(this));
        setTextElideMode(Qt::ElideRight);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, fontMetrics().horizontalAdvance(item(i)->text()));
        const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int rows = std::max(count(), 2);
        return {widest + indicator + bar + 4 * frameWidth() + 24,
                TFuseWidgets::ListHeight(this, rows)};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * 16, TFuseWidgets::ListHeight(this, 2)};
    }
};

// The CKSEL bits: one row of check boxes that never wraps to a second, hidden row.
class CheckRowWidget : public QListWidget {
public:
    explicit CheckRowWidget(QWidget* parent) : QListWidget(parent) {
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setResizeMode(QListView::Adjust);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSpacing(2);
    }
    QSize minimumSizeHint() const override {
        int width = 2 * frameWidth() + 4;
        for (int i = 0; i < count(); ++i)
            width += sizeHintForIndex(model()->index(i, 0)).width() + 2 * spacing();
        return {width, QListWidget::minimumSizeHint().height()};
    }
    QSize sizeHint() const override {
        return {minimumSizeHint().width(), QListWidget::sizeHint().height()};
    }
};

QStringList Items(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items)
        list << Q(item);
    return list;
}

} // namespace

void TFuseWidgets::Input() {
    if (refreshAll_)
        refreshAll_();
}

void TFuseWidgets::Refresh() {
    if (refreshing_ || detached_)
        return;
    refreshing_ = true;
    for (auto& copy : copiers_)
        copy();
    refreshing_ = false;
}

QLabel* TFuseWidgets::Label(TLabel& state, const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    copiers_.push_back([label, &state] {
        label->setText(Q(state.Caption));
        CopyControl(label, state);
    });
    return label;
}

QComboBox* TFuseWidgets::Combo(TComboBox& state, const char* name, QWidget* parent) {
    auto* combo = new ElidedComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(state.Style == TComboBoxStyle::csDropDown);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    copiers_.push_back([combo, &state] {
        const QSignalBlocker block(combo);
        const QStringList items = Items(state.Items);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        if (shown != items) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentIndex(state.ItemIndex);
        if (combo->isEditable()) {
            if (state.ItemIndex < 0)
                combo->setEditText(Q(state.EditText));
            combo->lineEdit()->setCursorPosition(0); // show the start of a long line
        }
        CopyControl(combo, state);
    });
    QObject::connect(combo, &QComboBox::activated, combo, [this, &state](int index) {
        if (detached_)
            return;
        state.ItemIndex = index;
        if (state.OnChange)
            state.OnChange();
        Input();
    });
    return combo;
}

QCheckBox* TFuseWidgets::CheckBox(TCheckBox& state, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    copiers_.push_back([box, &state] {
        const QSignalBlocker block(box);
        box->setText(Caption(state.Caption));
        box->setChecked(state.Checked);
        CopyControl(box, state);
    });
    QObject::connect(box, &QCheckBox::clicked, box, [this, &state](bool checked) {
        if (detached_)
            return;
        state.Checked = checked;
        if (state.OnClick)
            state.OnClick();
        Input();
    });
    return box;
}

QGroupBox* TFuseWidgets::RadioGroup(TRadioGroup& state, const char* name, QWidget* parent) {
    auto* group = new QGroupBox(parent);
    group->setObjectName(name);
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QGridLayout(group);
    auto* buttons = new QButtonGroup(group);
    buttons->setExclusive(true);
    auto shownItems = std::make_shared<std::vector<std::string>>();
    copiers_.push_back([group, layout, buttons, shownItems, &state] {
        const QSignalBlocker block(buttons);
        if (*shownItems != state.Items) {
            for (QAbstractButton* button : buttons->buttons()) {
                buttons->removeButton(button);
                delete button;
            }
            const int columns = std::max(1, state.Columns);
            for (std::size_t i = 0; i < state.Items.size(); ++i) {
                auto* button = new QRadioButton(Caption(state.Items[i]), group);
                button->setObjectName(QString::fromLatin1(group->objectName().toLatin1() + "_" +
                                                          QByteArray::number(int(i))));
                buttons->addButton(button, static_cast<int>(i));
                layout->addWidget(button, static_cast<int>(i) / columns,
                                  static_cast<int>(i) % columns);
            }
            *shownItems = state.Items;
        }
        group->setTitle(Caption(state.Caption));
        // An exclusive group cannot show "nothing selected" without this.
        buttons->setExclusive(false);
        for (QAbstractButton* button : buttons->buttons()) {
            const QSignalBlocker blockButton(button);
            button->setChecked(buttons->id(button) == state.ItemIndex);
        }
        buttons->setExclusive(true);
        CopyControl(group, state);
    });
    QObject::connect(buttons, &QButtonGroup::idClicked, group, [this, &state](int id) {
        if (detached_)
            return;
        state.ItemIndex = id;
        if (state.OnClick)
            state.OnClick();
        Input();
    });
    return group;
}

QListWidget* TFuseWidgets::CheckList(TCheckListBox& state, const char* name, int columns,
                                     QWidget* parent) {
    QListWidget* list = columns > 1 ? static_cast<QListWidget*>(new CheckRowWidget(parent))
                                    : new CheckListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    copiers_.push_back([list, &state] {
        const QSignalBlocker block(list);
        bool same = list->count() == static_cast<int>(state.Items.size());
        for (int i = 0; same && i < list->count(); ++i)
            same = list->item(i)->text() == Q(state.Items[static_cast<std::size_t>(i)]);
        if (!same) {
            list->clear();
            for (const auto& text : state.Items) {
                auto* item = new QListWidgetItem(Q(text), list);
                item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            }
        }
        for (int i = 0; i < list->count(); ++i) {
            const auto index = static_cast<std::size_t>(i);
            const bool checked = index < state.Checked.size() && state.Checked[index];
            list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
            if (state.IsItemEnabled(i))
                flags |= Qt::ItemIsEnabled;
            list->item(i)->setFlags(flags);
        }
        CopyControl(list, state);
        list->updateGeometry(); // its size follows its items
    });
    QObject::connect(
        list, &QListWidget::itemChanged, list, [this, list, &state](QListWidgetItem* item) {
            if (detached_)
                return;
            const int i = list->row(item);
            if (i < 0 || static_cast<std::size_t>(i) >= state.Checked.size())
                return;
            state.Checked[static_cast<std::size_t>(i)] = item->checkState() == Qt::Checked;
            if (state.OnClickCheck)
                state.OnClickCheck(i);
            Input();
        });
    return list;
}

int TFuseWidgets::ListHeight(const QListWidget* list, int rows) {
    return rows * (list->fontMetrics().height() + 8) + 2 * list->frameWidth() + 4;
}

QGroupBox* TFuseWidgets::GroupBox(TGroupBox& state, const char* name, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    copiers_.push_back([box, &state] {
        box->setTitle(Caption(state.Caption));
        CopyControl(box, state);
    });
    return box;
}

QTabWidget* TFuseWidgets::PageControl(TPageControl& state, const char* name, QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(name);
    tabs->setTabPosition(QTabWidget::East);
    // Every tab on its bar: the frame grows (and scrolls) rather than hide a page's tab.
    tabs->setUsesScrollButtons(false);
    copiers_.push_back([tabs, &state] {
        const QSignalBlocker block(tabs);
        for (int i = 0; i < tabs->count() && i < static_cast<int>(state.Pages.size()); ++i) {
            const TTabSheet& page = state.Pages[static_cast<std::size_t>(i)];
            tabs->setTabText(i, Caption(page.Caption));
            tabs->setTabVisible(i, page.TabVisible);
        }
        if (state.ActivePageIndex >= 0 && state.ActivePageIndex < tabs->count())
            tabs->setCurrentIndex(state.ActivePageIndex);
        CopyControl(tabs, state);
    });
    QObject::connect(tabs, &QTabWidget::tabBarClicked, tabs, [this, &state](int index) {
        if (detached_)
            return;
        if (index < 0 || index >= static_cast<int>(state.Pages.size()))
            return;
        state.ActivePageIndex = index;
        if (const auto& onShow = state.Pages[static_cast<std::size_t>(index)].OnShow)
            onShow();
        Input();
    });
    return tabs;
}

} // namespace zel::gui
