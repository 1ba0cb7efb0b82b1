#include "gui/tools/SerialNumberView.h"

#include "gui/app/UserEntry.h"
#include "gui/controls/HexEditView.h"
#include "gui/tools/ToolWidgets.h"
#include "tools/SerialNumberForm.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

struct SerialNumberView::Widgets {
    RadioGroupView Mode, Size, Base;
    QLabel* CurrentLabel;
    HexEditView* Current;
    QLabel* LocationLabel;
    HexEditView* Location;
    QPushButton *Ok, *Cancel, *Clear;

    Widgets(TSerialNumberForm& m, QWidget* parent)
        : Mode(m.rgSerialNumMode, parent, "rgSerialNumMode"),
          Size(m.rgSerialNumSize, parent, "rgSerialNumSize"),
          Base(m.rgSerialNumBase, parent, "rgSerialNumBase"),
          CurrentLabel(new QLabel(ToolText(m.CurrentSerialLabel.Caption), parent)),
          Current(new HexEditView(m.heCurrentSerial.Edit, parent)),
          LocationLabel(new QLabel(ToolText(m.SerialLocationLabel.Caption), parent)),
          Location(new HexEditView(m.heSerialLocation.Edit, parent)), Ok(new QPushButton(parent)),
          Cancel(new QPushButton(parent)), Clear(new QPushButton(parent)) {
        Current->setObjectName("heCurrentSerial");
        Location->setObjectName("heSerialLocation");
        Ok->setObjectName("OKButton");
        Cancel->setObjectName("CancelButton");
        Clear->setObjectName("ClearButton");
    }
};

SerialNumberView::SerialNumberView(TSerialNumberForm& model, TUserEntry entry, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model), entry_(std::move(entry)) {
    setObjectName("SerialNumberView");
    model_.OnChange = [this] { Sync(); };
    Sync();
}

SerialNumberView::~SerialNumberView() {
    model_.OnChange = nullptr;
}

void SerialNumberView::setVisible(bool visible) {
    // The window's controls are made when it is first shown: most runs never open it.
    if (visible && !w_)
        Build();
    QWidget::setVisible(visible);
}

void SerialNumberView::Build() {
    w_ = std::make_unique<Widgets>(model_, this);
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    choices->addWidget(w_->Mode.Box);
    choices->addWidget(w_->Size.Box);
    layout->addLayout(choices);
    auto* fields = new QFormLayout;
    fields->addRow(w_->CurrentLabel, w_->Current);
    fields->addRow(w_->LocationLabel, w_->Location);
    layout->addLayout(fields);
    layout->addWidget(w_->Base.Box);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(w_->Ok);
    row->addWidget(w_->Cancel);
    row->addWidget(w_->Clear);
    layout->addLayout(row);

    auto forward = [this](const std::function<void()>& entry, const char* sender) {
        UserEntry(entry_, entry, sender);
        Sync();
    };
    auto choose = [forward](TRadioGroup& group, const char* sender) {
        return [&group, forward, sender](int index) {
            forward(
                [&group, index] {
                    group.ItemIndex = index;
                    if (group.OnClick)
                        group.OnClick();
                },
                sender);
        };
    };
    connect(w_->Mode.Group, &QButtonGroup::idClicked, this,
            choose(model_.rgSerialNumMode, "rgSerialNumMode"));
    connect(w_->Size.Group, &QButtonGroup::idClicked, this,
            choose(model_.rgSerialNumSize, "rgSerialNumSize"));
    connect(w_->Base.Group, &QButtonGroup::idClicked, this,
            choose(model_.rgSerialNumBase, "rgSerialNumBase"));
    auto press = [forward](TButton& button, const char* sender) {
        return [&button, forward, sender] {
            forward(
                [&button] {
                    if (button.Enabled && button.OnClick)
                        button.OnClick();
                },
                sender);
        };
    };
    connect(w_->Ok, &QPushButton::clicked, this, press(model_.OKButton, "OKButton"));
    connect(w_->Cancel, &QPushButton::clicked, this, press(model_.CancelButton, "CancelButton"));
    connect(w_->Clear, &QPushButton::clicked, this, press(model_.ClearButton, "ClearButton"));
    SyncControls();
}

void SerialNumberView::Sync() {
    setWindowTitle(ToolText(model_.Caption));
    if (w_)
        SyncControls();
    if (model_.Visible && !isVisible()) {
        show();
        raise();
    } else if (!model_.Visible && isVisible()) {
        hide();
    }
}

void SerialNumberView::SyncControls() {
    w_->Mode.Show(model_.rgSerialNumMode);
    w_->Size.Show(model_.rgSerialNumSize);
    w_->Base.Show(model_.rgSerialNumBase);
    w_->CurrentLabel->setEnabled(model_.CurrentSerialLabel.Enabled);
    w_->LocationLabel->setEnabled(model_.SerialLocationLabel.Enabled);
    for (auto [view, field] : {std::pair{w_->Current, &model_.heCurrentSerial},
                               std::pair{w_->Location, &model_.heSerialLocation}}) {
        const QSignalBlocker block(view);
        view->setMaxLength(field->MaxLength > 0 ? field->MaxLength : 32767);
        view->setEnabled(field->Enabled);
        view->ShowModel();
    }
    ShowToolButton(w_->Ok, model_.OKButton);
    ShowToolButton(w_->Cancel, model_.CancelButton);
    ShowToolButton(w_->Clear, model_.ClearButton);
}

void SerialNumberView::closeEvent(QCloseEvent* e) {
    // The window's close button keeps the settings, as hiding the form does.
    UserEntry(
        entry_, [this] { model_.Close(); }, "SerialNumberView");
    e->accept();
}

} // namespace zel::gui
