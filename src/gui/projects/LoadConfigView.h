#pragma once
// Qt view of the stored-configuration chooser ("Load Configuration" / "Save Configuration").

namespace zel::gui {

class QtUIService;

// Registers the view of TLoadConfigForm.
void RegisterProjectViews(QtUIService& ui);

} // namespace zel::gui
