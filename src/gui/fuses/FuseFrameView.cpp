#include "gui/fuses/FuseFrameView.h"

#include "fuses/MapFuseFrame.h"
#include "fuses/Mega103FuseFrame.h"
#include "fuses/Mega83163FuseFrame.h"
#include "fuses/S8535Tiny22FuseFrame.h"
#include "fuses/Tiny1011FuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zel::gui {

TFuseFrameView::TFuseFrameView(TBaseFuseForm& frame, QWidget* parent)
    : QWidget(parent), frame_(&frame), widgets_([this] { Refresh(); }) {
    setObjectName(
        QString::fromLatin1(frame.ClassName().data(), static_cast<int>(frame.ClassName().size())));
    setWindowTitle(QString::fromStdString(frame.Caption));
    frame.OnChange = [this] { Refresh(); };
    frame.OnDestroy = [this] {
        frame_ = nullptr;
        widgets_.Detach();
        setEnabled(false);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    content_ = new QWidget(scroll);
    content_->setObjectName("Content");
    scroll->setWidget(content_);
    layout->addWidget(scroll);
}

TFuseFrameView::~TFuseFrameView() {
    if (frame_ != nullptr) {
        frame_->OnChange = nullptr;
        frame_->OnDestroy = nullptr;
    }
}

QWidget* TFuseFrameView::MakeLockRow() {
    TBaseFuseForm* frame = frame_;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widgets_.Label(frame->SecurityLabel, "SecurityLabel", row));
    layout->addWidget(widgets_.Combo(frame->SecuritySelector, "SecuritySelector", row), 1);
    return row;
}

QWidget* TFuseFrameView::MakeValueRow() {
    auto* row = new QWidget(this);
    row->setObjectName("FuseValues");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (auto [label, name] : {std::pair{&frame_->LowValueLab, "LowValueLab"},
                               std::pair{&frame_->HighValueLab, "HighValueLab"},
                               std::pair{&frame_->ExtValueLab, "ExtValueLab"},
                               std::pair{&frame_->LockValueLab, "LockValueLab"}}) {
        QLabel* value = widgets_.Label(*label, name, row);
        QFont mono = value->font();
        mono.setFamily("monospace");
        mono.setStyleHint(QFont::Monospace);
        value->setFont(mono);
        layout->addWidget(value);
    }
    layout->addStretch(1);
    return row;
}

QListWidget* TFuseFrameView::MakeCkselList(TCheckListBox& cksel, QWidget* parent) {
    QListWidget* list = widgets_.CheckList(cksel, "CKSEL", 4, parent);
    list->setFixedHeight(TFuseWidgets::ListHeight(list, 1));
    return list;
}

namespace {

class TBaseFuseFormView : public TFuseFrameView {
public:
    TBaseFuseFormView(TBaseFuseForm& frame, QWidget* parent) : TFuseFrameView(frame, parent) {
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        layout->addWidget(MakeValueRow());
        layout->addStretch(1);
        Refresh();
    }
};

} // namespace

TFuseFrameView* CreateFuseFrameView(TBaseFuseForm& frame, QWidget* parent) {
    // Most derived classes first: TTiny2FuseFrame is a TTiny1011FuseFrame.
    if (auto* f = dynamic_cast<TMapFuseFrame*>(&frame))
        return MakeAtmega128View(*f, parent);
    if (auto* f = dynamic_cast<TMega103FuseFrame*>(&frame))
        return MakeMega103View(*f, parent);
    if (auto* f = dynamic_cast<TTiny1011FuseFrame*>(&frame))
        return MakeTiny1011View(*f, parent);
    if (auto* f = dynamic_cast<TS8535Tiny22FuseFrame*>(&frame))
        return MakeS8535Tiny22View(*f, parent);
    if (auto* f = dynamic_cast<TMega83163FuseFrame*>(&frame))
        return MakeMega83163View(*f, parent);
    return new TBaseFuseFormView(frame, parent);
}

} // namespace zel::gui
