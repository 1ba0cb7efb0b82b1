#pragma once
// Widgets for the control states of a fuse frame. Each widget made here is registered with
// a copier that puts its control's state into it; Refresh runs them all with signals
// blocked. User input (only the user-driven signals are bound) sets the control's state,
// calls the control's handler and copies the whole state again.

#include "fuses/FuseControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <vector>

namespace zel::gui {

class TFuseWidgets {
public:
    explicit TFuseWidgets(std::function<void()> refreshAll) : refreshAll_(std::move(refreshAll)) {}

    QLabel* Label(TLabel& state, const char* name, QWidget* parent);
    QComboBox* Combo(TComboBox& state, const char* name, QWidget* parent);
    QCheckBox* CheckBox(TCheckBox& state, const char* name, QWidget* parent);
    // A group box of radio buttons, laid out in the state's columns.
    QGroupBox* RadioGroup(TRadioGroup& state, const char* name, QWidget* parent);
    QListWidget* CheckList(TCheckListBox& state, const char* name, int columns, QWidget* parent);
    QGroupBox* GroupBox(TGroupBox& state, const char* name, QWidget* parent);
    QTabWidget* PageControl(TPageControl& state, const char* name, QWidget* parent);

    // A height for a list that shows rows rows of check boxes.
    static int ListHeight(const QListWidget* list, int rows);

    // Copies every registered control's state into its widget.
    void Refresh();
    // The control states are gone: no more copying, input is ignored.
    void Detach() { detached_ = true; }

private:
    void Input(); // after user input: copy the whole state again
    std::function<void()> refreshAll_;
    std::vector<std::function<void()>> copiers_;
    bool refreshing_ = false;
    bool detached_ = false;
};

} // namespace zel::gui
