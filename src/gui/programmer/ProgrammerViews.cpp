#include "gui/programmer/ProgrammerViews.h"

#include "gui/app/FormDialog.h"
#include "gui/app/QtUIService.h"
#include "gui/app/UserEntry.h"
#include "gui/controls/HexEditView.h"
#include "programmer/ProgrammerInfoForm.h"
#include "programmer/ProgrammerSetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

QLabel* helpLabel(const TLabel& label, QWidget* parent) {
    auto* widget = new QLabel(qs(label.Caption), parent);
    widget->setWordWrap(true);
    return widget;
}

void showButton(QPushButton* widget, const TButton& button) {
    widget->setText(qs(button.Caption).replace("&", "&&"));
    widget->setEnabled(button.Enabled);
    widget->setVisible(button.Visible);
}

void showCombo(QComboBox* widget, const TComboBox& combo,
               const std::vector<std::string>* details = nullptr) {
    const QSignalBlocker block(widget);
    QStringList items;
    for (std::size_t i = 0; i < combo.Items.size(); ++i) {
        QString item = qs(combo.Items[i]);
        if (details && i < details->size() && !(*details)[i].empty())
            item += "  (" + qs((*details)[i]) + ")";
        items << item;
    }
    QStringList current;
    for (int i = 0; i < widget->count(); ++i)
        current << widget->itemText(i);
    if (current != items) {
        widget->clear();
        widget->addItems(items);
    }
    widget->setCurrentIndex(combo.ItemIndex);
    widget->setEnabled(combo.Enabled);
}

void showEdit(HexEditView* widget, const THexEditControl& field) {
    const QSignalBlocker block(widget);
    widget->setMaxLength(field.MaxLength > 0 ? field.MaxLength : 32767);
    widget->setEnabled(field.Enabled);
    widget->ShowModel();
}

// An item of combo chosen by the user.
void chooseItem(TComboBox& combo, int index) {
    combo.ItemIndex = index;
    if (combo.OnChange)
        combo.OnChange();
}

TModalResult RunSetup(TProgrammerSetupForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("ProgrammerSetupView");
    auto* layout = new QVBoxLayout(&dialog);

    auto* portGroup = new QGroupBox(qs(model.PortGroup.Caption), &dialog);
    auto* portLayout = new QVBoxLayout(portGroup);
    auto* ports = new QComboBox(portGroup);
    ports->setObjectName("PortSelector");
    portLayout->addWidget(ports);
    portLayout->addWidget(helpLabel(model.PortHelp, portGroup));
    layout->addWidget(portGroup);

    auto* speedGroup = new QGroupBox(qs(model.SpeedGroup.Caption), &dialog);
    auto* speedLayout = new QVBoxLayout(speedGroup);
    auto* speeds = new QComboBox(speedGroup);
    speeds->setObjectName("scksel");
    speedLayout->addWidget(speeds);
    QLabel* speedHelp = helpLabel(model.SpeedHelp, speedGroup);
    speedHelp->setStyleSheet("color: red;");
    speedLayout->addWidget(speedHelp);
    layout->addWidget(speedGroup);

    auto* timingGroup = new QGroupBox(qs(model.TimingGroup.Caption), &dialog);
    auto* timingLayout = new QVBoxLayout(timingGroup);
    timingLayout->addWidget(new QLabel(qs(model.TimingLabel.Caption), timingGroup));
    auto* fields = new QGridLayout;
    auto* flash = new HexEditView(model.FlashTime.Edit, timingGroup);
    flash->setObjectName("FlashTime");
    auto* eeprom = new HexEditView(model.EEPROMTime.Edit, timingGroup);
    eeprom->setObjectName("EEPROMTime");
    fields->addWidget(new QLabel(qs(model.FlashTimeLabel.Caption), timingGroup), 0, 0);
    fields->addWidget(flash, 0, 1);
    fields->addWidget(new QLabel(qs(model.EEPROMTimeLabel.Caption), timingGroup), 1, 0);
    fields->addWidget(eeprom, 1, 1);
    fields->setColumnStretch(1, 1);
    timingLayout->addLayout(fields);
    timingLayout->addWidget(helpLabel(model.TimingHelp, timingGroup));
    layout->addWidget(timingGroup);

    auto* resetGroup = new QGroupBox(qs(model.ResetGroup.Caption), &dialog);
    auto* resetLayout = new QVBoxLayout(resetGroup);
    auto* reset = new HexEditView(model.BODResetDelay.Edit, resetGroup);
    reset->setObjectName("BODResetDelay");
    resetLayout->addWidget(reset);
    resetLayout->addWidget(helpLabel(model.ResetHelp, resetGroup));
    layout->addWidget(resetGroup);

    auto* partial = new QCheckBox(qs(model.PartialWriteBox.Caption), &dialog);
    partial->setObjectName("PartialWriteBox");
    layout->addWidget(partial);
    layout->addWidget(helpLabel(model.PartialWriteHelp, &dialog));

    auto* row = new QHBoxLayout;
    auto* advanced = new QPushButton(&dialog);
    advanced->setObjectName("Advanced");
    auto* defaults = new QPushButton(&dialog);
    defaults->setObjectName("DefaultsButton");
    auto* ok = new QPushButton(&dialog);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(&dialog);
    cancel->setObjectName("CancelButton");
    row->addWidget(advanced);
    row->addWidget(defaults);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(qs(model.Caption));
        showCombo(ports, model.PortSelector, &model.PortDetails);
        showCombo(speeds, model.scksel);
        showEdit(flash, model.FlashTime);
        showEdit(eeprom, model.EEPROMTime);
        showEdit(reset, model.BODResetDelay);
        {
            const QSignalBlocker block(partial);
            partial->setChecked(model.PartialWriteBox.Checked);
            partial->setEnabled(model.PartialWriteBox.Enabled);
        }
        showButton(advanced, model.Advanced);
        showButton(defaults, model.DefaultsButton);
        showButton(ok, model.OkButton);
        showButton(cancel, model.CancelButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    auto forward = [&](const std::function<void()>& input, const char* sender) {
        UserEntry(entry, input, sender);
        sync();
    };
    auto click = [&](TButton& button, const char* sender) {
        PressButton(entry, button, sender);
        sync();
    };
    QObject::connect(ports, &QComboBox::activated, &dialog, [&](int index) {
        forward([&] { chooseItem(model.PortSelector, index); }, "PortSelector");
    });
    QObject::connect(speeds, &QComboBox::activated, &dialog, [&](int index) {
        forward([&] { chooseItem(model.scksel, index); }, "scksel");
    });
    QObject::connect(partial, &QCheckBox::clicked, &dialog, [&](bool checked) {
        forward(
            [&] {
                model.PartialWriteBox.Checked = checked;
                if (model.PartialWriteBox.OnClick)
                    model.PartialWriteBox.OnClick();
            },
            "PartialWriteBox");
    });
    QObject::connect(advanced, &QPushButton::clicked, &dialog,
                     [&] { click(model.Advanced, "Advanced"); });
    QObject::connect(defaults, &QPushButton::clicked, &dialog,
                     [&] { click(model.DefaultsButton, "DefaultsButton"); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The edits normalise their text as they lose the focus.
        flash->Model().FocusExit();
        eeprom->Model().FocusExit();
        reset->Model().FocusExit();
        click(model.OkButton, "OkButton");
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog,
                     [&] { click(model.CancelButton, "CancelButton"); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone)
            click(model.CancelButton, "CancelButton");
    });

    // Room for the word-wrapped help texts at the dialog's width.
    constexpr int SetupWidth = 520;
    dialog.resize(SetupWidth, dialog.heightForWidth(SetupWidth));
    dialog.setMinimumHeight(dialog.heightForWidth(SetupWidth));
    return RunModal(dialog, model, sync);
}

TModalResult RunStatus(TProgrammerInfoForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("ProgrammerInfoView");
    dialog.resize(460, 360);
    auto* layout = new QVBoxLayout(&dialog);
    auto* revisions = new QFormLayout;
    auto* soft = new QLabel(&dialog);
    soft->setObjectName("SoftRev");
    auto* firm = new QLabel(&dialog);
    firm->setObjectName("FirmRev");
    revisions->addRow(qs(model.SoftRevLabel.Caption), soft);
    revisions->addRow(qs(model.FirmRevLabel.Caption), firm);
    layout->addLayout(revisions);
    layout->addWidget(new QLabel(qs(model.InfoLabel.Caption), &dialog));
    auto* info = new QListWidget(&dialog);
    info->setObjectName("Info");
    layout->addWidget(info, 1);
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(&dialog);
    copy->setObjectName("CopyButton");
    copy->setAutoDefault(false);
    auto* close = new QPushButton(&dialog);
    close->setObjectName("CloseButton");
    close->setDefault(true);
    row->addStretch(1);
    row->addWidget(copy);
    row->addWidget(close);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(qs(model.Caption));
        soft->setText(qs(model.SoftRev.Caption));
        firm->setText(qs(model.FirmRev.Caption));
        QStringList lines;
        for (const std::string& line : model.Info.Items)
            lines << qs(line);
        QStringList shown;
        for (int i = 0; i < info->count(); ++i)
            shown << info->item(i)->text();
        if (shown != lines) {
            info->clear();
            info->addItems(lines);
        }
        showButton(copy, model.CopyButton);
        showButton(close, model.CloseButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    auto click = [&](TButton& button, const char* sender) {
        PressButton(entry, button, sender);
        sync();
    };
    QObject::connect(copy, &QPushButton::clicked, &dialog,
                     [&] { click(model.CopyButton, "CopyButton"); });
    QObject::connect(close, &QPushButton::clicked, &dialog,
                     [&] { click(model.CloseButton, "CloseButton"); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone)
            click(model.CloseButton, "CloseButton");
    });

    return RunModal(dialog, model, sync);
}

} // namespace

void RegisterProgrammerViews(QtUIService& ui) {
    ui.RegisterFormView<TProgrammerSetupForm>(RunSetup);
    ui.RegisterFormView<TProgrammerInfoForm>(RunStatus);
}

} // namespace zel::gui
