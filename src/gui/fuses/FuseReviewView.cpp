#include "gui/fuses/FuseReviewView.h"

#include "fuses/FuseReviewForm.h"
#include "gui/app/FormDialog.h"
#include "gui/app/QtUIService.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zel::gui {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

TModalResult RunFuseReviewView(TFuseReviewForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("FuseReviewView");
    dialog.setWindowTitle(Text(model.Caption));
    auto* layout = new QVBoxLayout(&dialog);

    const QIcon warning = dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(warning.pixmap(dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize)));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* intro = new QLabel(Text(model.Intro.Caption), &dialog);
    intro->setObjectName("Intro");
    intro->setWordWrap(true);
    top->addWidget(intro, 1);
    layout->addLayout(top);

    auto* changes = new QTreeWidget(&dialog);
    changes->setObjectName("Changes");
    changes->setRootIsDecorated(false);
    changes->setHeaderLabels({"Byte", "Bit", "Name", "Meaning", "Now", "Becomes"});
    for (const TFuseReviewForm::TRow& row : model.Rows) {
        auto* item =
            new QTreeWidgetItem(changes, {Text(row.Byte), Text(row.Bit), Text(row.Name),
                                          Text(row.Meaning), Text(row.Was), Text(row.Becomes)});
        // A cell the column cuts shows whole in its tooltip, with the warning of a marked row.
        for (int column = 0; column < changes->columnCount(); ++column)
            item->setToolTip(column, row.Marked ? item->text(column) + "\n" + Text(row.Warning)
                                                : item->text(column));
        if (row.Marked) {
            item->setIcon(0, warning);
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int column = 0; column < changes->columnCount(); ++column)
                item->setFont(column, bold);
        }
    }
    for (int column = 0; column < changes->columnCount(); ++column)
        changes->resizeColumnToContents(column);
    layout->addWidget(changes, 1);

    // The marked changes in full, one paragraph each, where the list would cut them.
    QString warnings;
    for (const TFuseReviewForm::TRow& row : model.Rows)
        if (row.Marked)
            warnings += "<p><b>" + Text(row.Name).toHtmlEscaped() + "</b> (" +
                        Text(row.Was).toHtmlEscaped() + " &rarr; " +
                        Text(row.Becomes).toHtmlEscaped() +
                        "): " + Text(row.Warning).toHtmlEscaped() + "</p>";
    auto* warningText = new QLabel(warnings, &dialog);
    warningText->setObjectName("Warnings");
    warningText->setWordWrap(true);
    warningText->setTextFormat(Qt::RichText);
    layout->addWidget(warningText);

    auto* question = new QLabel(Text(model.Question.Caption), &dialog);
    question->setObjectName("Question");
    question->setWordWrap(true);
    layout->addWidget(question);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* yes = new QPushButton(Text(model.YesButton.Caption), &dialog);
    yes->setObjectName("YesButton");
    yes->setAutoDefault(false);
    auto* no = new QPushButton(Text(model.NoButton.Caption), &dialog);
    no->setObjectName("NoButton");
    no->setDefault(model.NoButton.Default);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);

    const auto press = [&](TButton& button, const char* sender) {
        PressButton(entry, button, sender);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    QObject::connect(yes, &QPushButton::clicked, &dialog,
                     [&] { press(model.YesButton, "YesButton"); });
    QObject::connect(no, &QPushButton::clicked, &dialog,
                     [&] { press(model.NoButton, "NoButton"); });
    // Escape and the window's close button answer No as well.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] {
        if (model.ModalResult == TModalResult::mrNone && model.NoButton.Cancel)
            model.NoButtonClick();
    });
    no->setFocus();
    // Wide enough for every column and as high as its rows where the screen allows it; on a
    // small screen the list scrolls and the question and buttons stay in sight.
    int width = changes->frameWidth() * 2 + changes->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < changes->columnCount(); ++column)
        width += changes->columnWidth(column);
    width += layout->contentsMargins().left() + layout->contentsMargins().right();
    const int rowHeight = changes->sizeHintForRow(0) > 0 ? changes->sizeHintForRow(0)
                                                         : changes->fontMetrics().height();
    changes->setMinimumHeight(changes->header()->sizeHint().height() + 2 * rowHeight +
                              2 * changes->frameWidth());
    const int listHeight =
        changes->header()->sizeHint().height() + rowHeight * (changes->topLevelItemCount() + 1) +
        changes->horizontalScrollBar()->sizeHint().height() + 2 * changes->frameWidth();
    const QRect screen = dialog.screen() ? dialog.screen()->availableGeometry() : QRect();
    width = std::max(width, 480);
    if (screen.isValid())
        width = std::min(width, screen.width() * 9 / 10);
    const int fitted = dialog.layout()->hasHeightForWidth()
                           ? dialog.layout()->totalHeightForWidth(width)
                           : dialog.sizeHint().height();
    int height = fitted - changes->sizeHint().height() + listHeight;
    if (screen.isValid())
        height = std::min(height, screen.height() * 9 / 10);
    dialog.resize(width, height);
    return RunModal(dialog, model, [] {});
}

} // namespace

void RegisterFuseViews(QtUIService& ui) {
    ui.RegisterFormView<TFuseReviewForm>(RunFuseReviewView);
}

} // namespace zel::gui
