// "Auto Program Options": the speed list with its warning, the note on fuses first, the
// thirteen steps as check boxes, the production log and OK.
#include "gui/app/FormDialog.h"
#include "gui/tools/ToolWidgets.h"
#include "tools/AutoProgramForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zel::gui {

TModalResult RunAutoProgramView(TAutoProgramForm& model, QWidget* parent, const TUserEntry& entry) {
    QDialog dialog(parent);
    dialog.setObjectName("AutoProgramView");
    // A fixed border without the title bar's buttons.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(&dialog);

    auto* speedGroup = new QGroupBox(&dialog);
    auto* speedLayout = new QVBoxLayout(speedGroup);
    auto* speed = new QComboBox(speedGroup);
    speed->setObjectName("SpeedList");
    for (const std::string& item : model.SpeedList.Items)
        speed->addItem(ToolText(item));
    auto* speedNote = new QLabel(speedGroup);
    speedNote->setWordWrap(true);
    speedNote->setStyleSheet("color: red");
    speedLayout->addWidget(speed);
    speedLayout->addWidget(speedNote);
    layout->addWidget(speedGroup);

    auto* fusesNote = new QLabel(&dialog);
    fusesNote->setWordWrap(true);
    layout->addWidget(fusesNote);

    auto* steps = new QListWidget(&dialog);
    steps->setObjectName("StepList");
    for (const std::string& item : model.StepList.Items)
        steps->addItem(ToolText(item));
    steps->setMinimumHeight(13 * (steps->fontMetrics().height() + 6));
    layout->addWidget(steps);

    auto* logRow = new QHBoxLayout;
    auto* logCheck = new QCheckBox(&dialog);
    logCheck->setObjectName("LogCheck");
    auto* logFile = new QLabel(&dialog);
    logFile->setObjectName("LogFileLabel");
    auto* logButton = new QPushButton(&dialog);
    logButton->setObjectName("LogFileButton");
    logRow->addWidget(logCheck);
    logRow->addWidget(logFile, 1);
    logRow->addWidget(logButton);
    layout->addLayout(logRow);

    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(&dialog);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);

    auto sync = [&] {
        dialog.setWindowTitle(ToolText(model.Caption));
        speedGroup->setTitle(ToolText(model.SpeedGroup.Caption));
        speedNote->setText(ToolText(model.SpeedNote.Caption));
        fusesNote->setText(ToolText(model.FusesNote.Caption));
        {
            const QSignalBlocker block(speed);
            speed->setCurrentIndex(model.SpeedList.ItemIndex);
        }
        {
            const QSignalBlocker block(steps);
            for (int i = 0; i < steps->count(); ++i) {
                const auto index = static_cast<std::size_t>(i);
                QListWidgetItem* item = steps->item(i);
                item->setText(ToolText(model.StepList.Items[index]));
                item->setCheckState(model.StepList.Checked[index] ? Qt::Checked : Qt::Unchecked);
                Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
                if (model.StepList.IsItemEnabled(i))
                    flags |= Qt::ItemIsEnabled;
                item->setFlags(flags);
            }
        }
        {
            const QSignalBlocker block(logCheck);
            logCheck->setText(ToolText(model.LogCheck.Caption));
            logCheck->setChecked(model.LogCheck.Checked);
        }
        logFile->setText(ToolText(model.LogFileLabel.Caption));
        ShowToolButton(logButton, model.LogFileButton);
        ShowToolButton(ok, model.OKButton);
        if (model.ModalResult != TModalResult::mrNone)
            dialog.done(static_cast<int>(model.ModalResult));
    };
    model.OnChange = sync;

    QObject::connect(speed, &QComboBox::activated, &dialog, [&](int index) {
        model.SpeedList.ItemIndex = index;
        sync();
    });
    QObject::connect(steps, &QListWidget::itemChanged, &dialog, [&](QListWidgetItem* item) {
        const int i = steps->row(item);
        if (i < 0 || static_cast<std::size_t>(i) >= model.StepList.Checked.size())
            return;
        UserEntry(
            entry,
            [&] {
                model.StepList.Checked[static_cast<std::size_t>(i)] =
                    item->checkState() == Qt::Checked;
                if (model.StepList.OnClickCheck)
                    model.StepList.OnClickCheck(i);
            },
            "StepList");
        sync();
    });
    QObject::connect(logCheck, &QCheckBox::clicked, &dialog, [&](bool checked) {
        UserEntry(
            entry,
            [&] {
                model.LogCheck.Checked = checked;
                if (model.LogCheck.OnClick)
                    model.LogCheck.OnClick();
            },
            "LogCheck");
        sync();
    });
    QObject::connect(logButton, &QPushButton::clicked, &dialog, [&] {
        PressButton(entry, model.LogFileButton, "LogFileButton");
        sync();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        PressButton(entry, model.OKButton, "OKButton");
        sync();
    });
    const TModalResult result = RunModal(dialog, model, sync);
    model.OnChange = nullptr;
    return result;
}

} // namespace zel::gui
