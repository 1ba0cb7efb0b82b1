// An input box: the prompt, one line, OK and Cancel.
#include "gui/app/FormDialog.h"
#include "gui/tools/ToolWidgets.h"
#include "tools/InputBoxForm.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zel::gui {

TModalResult RunInputBoxView(TInputBoxForm& model, QWidget* parent, const TUserEntry&) {
    QDialog dialog(parent);
    dialog.setObjectName("InputBoxView");
    dialog.setWindowTitle(ToolText(model.Caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* prompt = new QLabel(ToolText(model.Prompt), &dialog);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* text = new QLineEdit(ToolText(model.Text), &dialog);
    text->setObjectName("Text");
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        model.Text = text->text().toStdString();
        model.ModalResult = TModalResult::mrOk;
        dialog.done(static_cast<int>(model.ModalResult));
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, [&] {
        model.ModalResult = TModalResult::mrCancel;
        dialog.done(static_cast<int>(model.ModalResult));
    });
    return RunModal(dialog, model, [] {});
}

} // namespace zel::gui
