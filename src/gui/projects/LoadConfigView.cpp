// "Load Configuration" / "Save Configuration": the stored projects' names, the edit line under
// them, and Import, Delete, Cancel and OK.
#include "gui/projects/LoadConfigView.h"

#include "gui/app/FormDialog.h"
#include "gui/app/QtUIService.h"
#include "gui/tools/ToolWidgets.h"
#include "projects/LoadConfigForm.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

TModalResult RunLoadConfigView(TLoadConfigForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("LoadConfigView");
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("lbselect");
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list, 1);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("Edit");
    layout->addWidget(edit);

    auto* importRow = new QHBoxLayout;
    auto* import = new QPushButton(&dialog);
    import->setObjectName("ImportButton");
    import->setAutoDefault(false);
    importRow->addWidget(import);
    importRow->addStretch(1);
    layout->addLayout(importRow);

    auto* row = new QHBoxLayout;
    auto* remove = new QPushButton(&dialog);
    remove->setObjectName("DeleteButton");
    remove->setAutoDefault(false);
    auto* cancel = new QPushButton(&dialog);
    cancel->setObjectName("CancelButton");
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(&dialog);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    row->addWidget(remove);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(ok);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(ToolText(model.Caption));
        {
            const QSignalBlocker block(list);
            QStringList names;
            for (const std::string& item : model.lbselect.Items)
                names << ToolText(item);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            if (shown != names) {
                list->clear();
                list->addItems(names);
            }
            list->setCurrentRow(model.lbselect.ItemIndex);
            if (model.lbselect.ItemIndex < 0)
                list->clearSelection();
        }
        {
            const QSignalBlocker block(edit);
            if (edit->text().toStdString() != model.Edit.Text)
                edit->setText(ToolText(model.Edit.Text));
            edit->setReadOnly(model.Edit.ReadOnly);
        }
        ShowToolButton(import, model.ImportButton);
        ShowToolButton(remove, model.DeleteButton);
        ShowToolButton(cancel, model.CancelButton);
        ShowToolButton(ok, model.OKButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    model.OnChange = sync;

    // A selection is the user's click or arrow key; the list taking the focus only moves
    // its cursor and chooses nothing.
    QObject::connect(list, &QListWidget::itemSelectionChanged, &dialog, [&] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        const int index = selected.isEmpty() ? -1 : list->row(selected.front());
        UserEntry(
            entry, [&] { model.lbselectClick(index); }, "lbselect");
        sync();
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem* item) {
        const int index = list->row(item);
        UserEntry(
            entry,
            [&] {
                if (model.lbselect.ItemIndex != index)
                    model.lbselectClick(index);
                model.lbselectDblClick();
            },
            "lbselect");
        sync();
    });
    QObject::connect(edit, &QLineEdit::textEdited, &dialog, [&](const QString& text) {
        UserEntry(
            entry, [&] { model.EditChange(text.toStdString()); }, "Edit");
        sync();
    });
    const auto press = [&](QPushButton* widget, TButton& button, const char* name) {
        QObject::connect(widget, &QPushButton::clicked, &dialog, [&, target = &button, name] {
            PressButton(entry, *target, name);
            sync();
        });
    };
    press(import, model.ImportButton, "ImportButton");
    press(remove, model.DeleteButton, "DeleteButton");
    press(cancel, model.CancelButton, "CancelButton");
    press(ok, model.OKButton, "OKButton");
    // Escape and the title bar's close are Cancel.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone)
            PressButton(entry, model.CancelButton, "CancelButton");
    });
    const TModalResult result = RunModal(dialog, model, sync);
    model.OnChange = nullptr;
    return result;
}

} // namespace

void RegisterProjectViews(QtUIService& ui) {
    ui.RegisterFormView<TLoadConfigForm>(RunLoadConfigView);
}

} // namespace zel::gui
