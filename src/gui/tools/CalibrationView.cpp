// "Configure Internal RC Calibrator": four radio buttons, the location edit, the note.
#include "gui/app/FormDialog.h"
#include "gui/controls/HexEditView.h"
#include "gui/tools/ToolWidgets.h"
#include "tools/CalibrationForm.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

TModalResult RunCalibrationView(TCalibrationForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("CalibrationView");
    auto* layout = new QVBoxLayout(&dialog);
    auto* info = new QLabel(&dialog);
    info->setObjectName("InfoLabel");
    layout->addWidget(info);
    std::vector<QRadioButton*> choices;
    for (std::size_t i = 0; i < model.Choices.size(); ++i) {
        auto* button = new QRadioButton(ToolText(model.Choices[i].Caption), &dialog);
        button->setObjectName(QString("Choice%1").arg(i + 1));
        layout->addWidget(button);
        choices.push_back(button);
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(ToolText(model.LocationLabel.Caption), &dialog));
    auto* location = new HexEditView(model.Location.Edit, &dialog);
    location->setObjectName("Location");
    row->addWidget(location, 1);
    layout->addLayout(row);
    auto* note = new QLabel(ToolText(model.Note.Caption), &dialog);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(&dialog);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(&dialog);
    cancel->setObjectName("CancelButton");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    auto sync = [&] {
        dialog.setWindowTitle(ToolText(model.Caption));
        info->setText(ToolText(model.InfoLabel.Caption));
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const QSignalBlocker block(choices[i]);
            choices[i]->setChecked(model.Choices[i].Checked);
            choices[i]->setEnabled(model.Choices[i].Enabled);
        }
        {
            const QSignalBlocker block(location);
            location->setEnabled(model.Location.Enabled);
            location->ShowModel();
        }
        ShowToolButton(ok, model.OKButton);
        ShowToolButton(cancel, model.CancelButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    for (std::size_t i = 0; i < choices.size(); ++i)
        QObject::connect(choices[i], &QRadioButton::clicked, &dialog, [&, i] {
            UserEntry(
                entry, [&] { model.Choices[i].OnClick(); }, "Choice");
            sync();
        });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        location->Model().FocusExit();
        PressButton(entry, model.OKButton, "OKButton");
        sync();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&] {
        PressButton(entry, model.CancelButton, "CancelButton");
        sync();
    });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone)
            PressButton(entry, model.CancelButton, "CancelButton");
    });
    return RunModal(dialog, model, sync);
}

} // namespace zel::gui
