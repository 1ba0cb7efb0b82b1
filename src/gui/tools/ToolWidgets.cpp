#include "gui/tools/ToolWidgets.h"

#include <QGridLayout>
#include <QSignalBlocker>

namespace zel::gui {

RadioGroupView::RadioGroupView(const TRadioGroup& model, QWidget* parent, const char* name) {
    Box = new QGroupBox(ToolText(model.Caption), parent);
    Box->setObjectName(name);
    Group = new QButtonGroup(Box);
    auto* layout = new QGridLayout(Box);
    const int columns = std::max(model.Columns, 1);
    for (std::size_t i = 0; i < model.Items.size(); ++i) {
        auto* button = new QRadioButton(ToolText(model.Items[i]), Box);
        const int index = static_cast<int>(i);
        Group->addButton(button, index);
        layout->addWidget(button, index / columns, index % columns);
        Buttons.push_back(button);
    }
}

void RadioGroupView::Show(const TRadioGroup& model) {
    const QSignalBlocker block(Group);
    Box->setEnabled(model.Enabled);
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        const QSignalBlocker blockButton(Buttons[i]);
        Buttons[i]->setChecked(static_cast<int>(i) == model.ItemIndex);
    }
}

} // namespace zel::gui
