#pragma once
// The view of the "Information" text dialog (TInformationTextForm).

namespace zel::gui {

class QtUIService;

// Registers the dialog's view for its form type.
void RegisterInformationTextView(QtUIService& ui);

} // namespace zel::gui
