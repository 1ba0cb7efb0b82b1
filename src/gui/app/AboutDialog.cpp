#include "gui/app/AboutDialog.h"

#include "app/MainForm.h"
#include "gui/app/InformationTextView.h"
#include "gui/app/QtUIService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

TModalResult RunAboutBox(TAboutBox& about, QWidget* parent, const TUserEntry&) {
    QDialog dialog(parent);
    dialog.setObjectName("AboutBox");
    dialog.setWindowTitle(QString::fromStdString(about.Caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* product = new QLabel(QString::fromStdString(about.ProductName), &dialog);
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    layout->addWidget(product);
    auto* version = new QLabel(QString::fromStdString(about.Version), &dialog);
    version->setObjectName("Version");
    layout->addWidget(version);
    auto* description = new QLabel(QString::fromStdString(about.Description), &dialog);
    description->setWordWrap(true);
    layout->addWidget(description);
    for (const auto& line : about.Credits)
        layout->addWidget(new QLabel(QString::fromStdString(line), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    return TModalResult::mrOk;
}

} // namespace

void RegisterAppViews(QtUIService& ui) {
    ui.RegisterFormView<TAboutBox>(RunAboutBox);
    RegisterInformationTextView(ui);
}

} // namespace zel::gui
