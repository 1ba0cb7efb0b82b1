#pragma once
// The view of the "Information" text dialog (TPrintStatusD).

namespace zel::gui {

class QtUIService;

// Registers the dialog's view under its FormName.
void RegisterInformationDialog(QtUIService& ui);

} // namespace zel::gui
