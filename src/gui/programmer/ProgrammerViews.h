#pragma once
// Qt views of the programmer's dialogs: "ISP Configuration" (TProgrammerSetupForm) and
// "ISP Information" (TProgrammerInfoForm). The serial driver's information text uses the main
// window's "Information" dialog, whose view lives with the window.

namespace zel::gui {

class QtUIService;

// Registers both views with the window's UI service; call once at start.
void RegisterProgrammerViews(QtUIService& ui);

} // namespace zel::gui
