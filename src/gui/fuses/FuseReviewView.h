#pragma once
// The view of the fuse review: the changes in a list, the marked ones with a warning icon
// and their warnings spelled out under it, Yes and No with No the default.

namespace zel::gui {

class QtUIService;

// Registers the view of TFuseReviewForm.
void RegisterFuseViews(QtUIService& ui);

} // namespace zel::gui
