#include "gui/app/InformationTextView.h"

#include "gui/app/FormDialog.h"
#include "gui/app/QtUIService.h"
#include "ui/InformationTextForm.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

TModalResult RunInformation(TInformationTextForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("InformationTextView");
    dialog.resize(480, 360);
    auto* layout = new QVBoxLayout(&dialog);
    auto* memo = new QPlainTextEdit(&dialog);
    memo->setObjectName("TextBox");
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memo, 1);
    auto* row = new QHBoxLayout;
    auto* copy = new QPushButton(&dialog);
    copy->setObjectName("CopyButton");
    copy->setAutoDefault(false);
    auto* close = new QPushButton(&dialog);
    close->setObjectName("CloseButton");
    row->addStretch(1);
    row->addWidget(copy);
    row->addWidget(close);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(QString::fromStdString(model.Caption));
        memo->setReadOnly(model.TextBox.ReadOnly);
        memo->setVerticalScrollBarPolicy(model.TextBoxVerticalScroll ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAsNeeded);
        const QString text = QString::fromStdString(model.TextBox.Text()).replace("\r\n", "\n");
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
        if (model.TextBoxAllSelected)
            memo->selectAll();
        copy->setText(QString::fromStdString(model.CopyButton.Caption));
        copy->setEnabled(model.CopyButton.Enabled);
        close->setText(QString::fromStdString(model.CloseButton.Caption));
        close->setEnabled(model.CloseButton.Enabled);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    auto forward = [&](TButton& button, const char* sender) {
        PressButton(entry, button, sender);
        sync();
    };
    QObject::connect(copy, &QPushButton::clicked, &dialog,
                     [&] { forward(model.CopyButton, "CopyButton"); });
    QObject::connect(close, &QPushButton::clicked, &dialog,
                     [&] { forward(model.CloseButton, "CloseButton"); });
    // Escape is the Cancel button's key.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone && model.CloseButton.Cancel)
            forward(model.CloseButton, "CloseButton");
    });

    return RunModal(dialog, model, sync);
}

} // namespace

void RegisterInformationTextView(QtUIService& ui) {
    ui.RegisterFormView<TInformationTextForm>(RunInformation);
}

} // namespace zel::gui
