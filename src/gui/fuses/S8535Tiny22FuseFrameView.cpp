// The view of TS8535Tiny22FuseFrame.

#include "fuses/S8535Tiny22FuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QVBoxLayout>

namespace zel::gui {

namespace {

class TS8535Tiny22FuseFrameView : public TFuseFrameView {
public:
    TS8535Tiny22FuseFrameView(TS8535Tiny22FuseFrame& f, QWidget* parent)
        : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        layout->addWidget(w.RadioGroup(f.RCEN, "RCEN", this));
        layout->addWidget(w.RadioGroup(f.FSTRT, "FSTRT", this));
        layout->addWidget(w.CheckBox(f.SPIEN, "SPIEN", this));
        layout->addWidget(
            MakeBitNote("A ticked Serial Programming box is a bit set to 1 (unprogrammed)."));
        layout->addWidget(MakeValueRow());
        layout->addStretch(1);
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeS8535Tiny22View(TS8535Tiny22FuseFrame& frame, QWidget* parent) {
    return new TS8535Tiny22FuseFrameView(frame, parent);
}

} // namespace zel::gui
