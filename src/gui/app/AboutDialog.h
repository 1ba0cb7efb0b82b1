#pragma once
// The views of the application shell's own forms: the about box and the "Information"
// text dialog.

namespace zel::gui {

class QtUIService;

void RegisterAppViews(QtUIService& ui);

} // namespace zel::gui
