// The view of Tf8535tiny22.

#include "fuses/tiny228535.h"
#include "gui/fuses/FamilyViews.h"

#include <QVBoxLayout>

namespace zel::gui {

namespace {

class Tf8535tiny22View : public TFuseFrameView {
public:
    Tf8535tiny22View(Tf8535tiny22& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        layout->addWidget(w.RadioGroup(f.RCEN, "RCEN", this));
        layout->addWidget(w.RadioGroup(f.FSTRT, "FSTRT", this));
        layout->addWidget(w.CheckBox(f.SPIEN, "SPIEN", this));
        layout->addWidget(MakeValueRow());
        layout->addStretch(1);
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeTiny228535View(Tf8535tiny22& frame, QWidget* parent) {
    return new Tf8535tiny22View(frame, parent);
}

} // namespace zel::gui
