#pragma once
// Qt views of the programmer's dialogs: "ISP Configuration" (Tftolvane) and
// "ISP Information" (TFISPStat). The serial driver's information text uses the main
// window's "Information" dialog, whose view lives with the window.

class QWidget;

namespace zel {
class TFormModel;
}

namespace zel::gui {

class QtUIService;

// Registers both views with the window's UI service; call once at start.
void RegisterProgrammerViews(QtUIService& ui);

// Runs the view of `form` when it is one of the programmer's dialogs; false otherwise.
bool ShowProgrammerDialog(TFormModel& form, QWidget* parent);

} // namespace zel::gui
