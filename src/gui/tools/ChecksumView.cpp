// "Checksum:": the algorithm list and the four read-only fields.
#include "gui/app/FormDialog.h"
#include "gui/tools/ToolWidgets.h"
#include "tools/ChecksumForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

TModalResult RunChecksumView(TChecksumForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("ChecksumView");
    auto* layout = new QVBoxLayout(&dialog);
    auto* algorithms = new QComboBox(&dialog);
    algorithms->setObjectName("Algorithms");
    for (const std::string& item : model.Algorithms.Items)
        algorithms->addItem(ToolText(item));
    layout->addWidget(algorithms);
    auto* fields = new QFormLayout;
    struct Field {
        TChecksumField* Model;
        QLabel* Label;
        QLineEdit* Edit;
        const char* Name;
    };
    std::vector<Field> shown;
    for (auto [field, name] : {std::pair{&model.FlashField, "FlashField"},
                               std::pair{&model.UsedFlashField, "UsedFlashField"},
                               std::pair{&model.EEPROMField, "EEPROMField"},
                               std::pair{&model.UsedEEPROMField, "UsedEEPROMField"}}) {
        auto* label = new QLabel(ToolText(field->Label.Caption), &dialog);
        auto* edit = new QLineEdit(&dialog);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        fields->addRow(label, edit);
        shown.push_back({field, label, edit, name});
    }
    layout->addLayout(fields);
    auto* row = new QHBoxLayout;
    auto* close = new QPushButton(&dialog);
    close->setObjectName("CloseButton");
    close->setDefault(true);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(ToolText(model.Caption));
        {
            const QSignalBlocker block(algorithms);
            algorithms->setCurrentIndex(model.Algorithms.ItemIndex);
        }
        for (const Field& f : shown) {
            f.Edit->setText(ToolText(f.Model->Text));
            f.Edit->setEnabled(f.Model->Enabled);
            f.Label->setEnabled(f.Model->Label.Enabled);
        }
        ShowToolButton(close, model.CloseButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    QObject::connect(algorithms, &QComboBox::activated, &dialog, [&](int index) {
        // A whole Flash takes a moment on the large devices.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        UserEntry(
            entry,
            [&] {
                model.Algorithms.ItemIndex = index;
                if (model.Algorithms.OnChange)
                    model.Algorithms.OnChange();
            },
            "Algorithms");
        QApplication::restoreOverrideCursor();
        sync();
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, [&] {
        PressButton(entry, model.CloseButton, "CloseButton");
        sync();
    });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone)
            PressButton(entry, model.CloseButton, "CloseButton");
    });
    return RunModal(dialog, model, sync);
}

} // namespace zel::gui
