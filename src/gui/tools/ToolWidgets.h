#pragma once
// Small helpers the tool views share: radio groups and buttons shown from their models.

#include "ui/ControlState.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <string>
#include <vector>

namespace zel::gui {

inline QString ToolText(const std::string& text) {
    return QString::fromStdString(text).replace("\r\n", "\n");
}

inline void ShowToolButton(QPushButton* widget, const TButton& button) {
    widget->setText(ToolText(button.Caption));
    widget->setEnabled(button.Enabled);
    widget->setVisible(button.Visible);
}

// A radio group's box with one button per item, laid out in its columns.
struct RadioGroupView {
    QGroupBox* Box = nullptr;
    QButtonGroup* Group = nullptr;
    std::vector<QRadioButton*> Buttons;

    RadioGroupView(const TRadioGroup& model, QWidget* parent, const char* name);
    void Show(const TRadioGroup& model);
};

} // namespace zel::gui
