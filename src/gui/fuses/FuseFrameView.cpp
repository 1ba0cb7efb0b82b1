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

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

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
        // The memory viewers' fixed-pitch family: the window needs no second one. Where it
        // is not installed, the style hint makes it the desktop's fixed-pitch font.
        QFont mono = value->font();
        mono.setFamily("DejaVu Sans Mono");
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

QWidget* TFuseFrameView::MakeBitNote(const char* text) {
    auto* note = new QLabel(QString::fromUtf8(text), this);
    note->setObjectName("BitNote");
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    return note;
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

// A family view made for a frame found by its own class.
using FamilyViewMaker = TFuseFrameView* (*)(TBaseFuseForm& frame, QWidget* parent);

template <class Frame, auto Make>
TFuseFrameView* MakeFamilyView(TBaseFuseForm& frame, QWidget* parent) {
    return Make(static_cast<Frame&>(frame), parent); // the table's key is the frame's class
}

// Every frame class with a view of its own; the ATtiny2 frame shares the ATtiny11/12 view.
const std::unordered_map<std::type_index, FamilyViewMaker>& FamilyViews() {
    static const std::unordered_map<std::type_index, FamilyViewMaker> views = {
        {typeid(TMapFuseFrame), MakeFamilyView<TMapFuseFrame, MakeMapFuseFrameView>},
        {typeid(TMega103FuseFrame), MakeFamilyView<TMega103FuseFrame, MakeMega103View>},
        {typeid(TTiny1011FuseFrame), MakeFamilyView<TTiny1011FuseFrame, MakeTiny1011View>},
        {typeid(TTiny2FuseFrame), MakeFamilyView<TTiny2FuseFrame, MakeTiny1011View>},
        {typeid(TS8535Tiny22FuseFrame), MakeFamilyView<TS8535Tiny22FuseFrame, MakeS8535Tiny22View>},
        {typeid(TMega83163FuseFrame), MakeFamilyView<TMega83163FuseFrame, MakeMega83163View>},
    };
    return views;
}

} // namespace

TFuseFrameView* CreateFuseFrameView(TBaseFuseForm& frame, QWidget* parent) {
    const auto& views = FamilyViews();
    const auto view = views.find(std::type_index(typeid(frame)));
    if (view != views.end())
        return view->second(frame, parent);
    return new TBaseFuseFormView(frame, parent);
}

} // namespace zel::gui
