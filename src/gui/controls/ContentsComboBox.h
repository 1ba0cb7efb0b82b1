#pragma once
// A drop-down list that makes its open list only when the list is first shown.
//
// Qt's own box makes its pop-up (a frame window with a list view, scroll bars, scroll arrows
// and a delegate) as soon as it is given any size rule but the first-show one, or made
// editable; with the contents rule it touches the pop-up again on every change of its items.
// This box keeps Qt's first-show rule underneath and answers its size hints itself, as Qt's
// box does under the rule asked for: the same measures, cached and dropped on the same changes,
// and the geometry updated when Qt's box would update it.
//
// The rule, the minimum contents length, the icon size and the editable state are set through
// this type (its members hide QComboBox's own, and its properties QComboBox's properties):
// set through a QComboBox pointer they reach Qt's box, which then makes its pop-up.

#include <QBasicTimer>
#include <QComboBox>
#include <QList>
#include <QMetaObject>

namespace zel::gui {

class ContentsComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QComboBox::SizeAdjustPolicy sizeAdjustPolicy READ sizeAdjustPolicy WRITE
                   setSizeAdjustPolicy)
    Q_PROPERTY(int minimumContentsLength READ minimumContentsLength WRITE setMinimumContentsLength)
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(bool editable READ isEditable WRITE setEditable)
public:
    explicit ContentsComboBox(QWidget* parent = nullptr);
    ~ContentsComboBox() override;

    SizeAdjustPolicy sizeAdjustPolicy() const { return policy_; }
    void setSizeAdjustPolicy(SizeAdjustPolicy policy);
    void setMinimumContentsLength(int characters);
    void setIconSize(const QSize& size);
    void setEditable(bool editable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    void showPopup() override;

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // The hint in `cache`, measured anew when it was dropped; `full` for the size hint, else
    // the minimum size hint.
    QSize Measured(QSize& cache, bool full) const;
    // The items changed: the contents rule measures them again.
    void ItemsChanged(const QModelIndex& parent);
    // The size hint dropped and the geometry updated; the box's own size follows later.
    void SizeRuleChanged();
    void ConnectModel();
    bool HasPopup() const;
    bool PopupHint(bool editable) const;

    SizeAdjustPolicy policy_ = AdjustToContentsOnFirstShow;
    QSize iconSizeSet_;
    mutable QSize sizeHint_;
    mutable QSize minimumSizeHint_;
    bool shownOnce_ = false;
    // Made editable before its pop-up existed: the pop-up is fitted out when first shown.
    bool editedBeforePopup_ = false;
    QBasicTimer adjustTimer_;
    QList<QMetaObject::Connection> modelConnections_;
};

} // namespace zel::gui
