#pragma once
// What every modal form's Qt view does with its model: forward a button press and run the
// dialog until the model closes it.

#include "gui/app/UserEntry.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <QDialog>

#include <functional>

namespace zel::gui {

// A press of button by the user: its handler runs while the button is enabled.
inline void PressButton(const TUserEntry& entry, TButton& button, const char* sender) {
    UserEntry(
        entry,
        [&button] {
            if (button.Enabled && button.OnClick)
                button.OnClick();
        },
        sender);
}

// A dialog taller or wider than its screen (a small screen, a large scale factor) gets its
// body in a scroll area, above its row of buttons, which always shows.
void FitToScreen(QDialog& dialog);

// Shows the dialog until it closes; closed without a result from the model, it is cancelled.
inline TModalResult RunModal(QDialog& dialog, TFormModel& model,
                             const std::function<void()>& sync) {
    sync();
    FitToScreen(dialog);
    dialog.exec();
    if (model.ModalResult == TModalResult::mrNone)
        model.ModalResult = TModalResult::mrCancel;
    return model.ModalResult;
}

} // namespace zel::gui
