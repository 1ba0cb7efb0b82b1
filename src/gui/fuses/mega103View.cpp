// The view of Tfmega103.

#include "fuses/mega103.h"
#include "gui/fuses/FamilyViews.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class Tfmega103View : public TFuseFrameView {
public:
    Tfmega103View(Tfmega103& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        auto* grid = new QGridLayout;
        grid->addWidget(w.Label(f.Label2, "Label2", this), 0, 0);
        grid->addWidget(w.Combo(f.Startup, "Startup", this), 0, 1);
        grid->addWidget(w.RadioGroup(f.EESAVE, "EESAVE", this), 1, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        layout->addLayout(grid);
        layout->addWidget(MakeValueRow());
        layout->addStretch(1);
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeMega103View(Tfmega103& frame, QWidget* parent) {
    return new Tfmega103View(frame, parent);
}

} // namespace zel::gui
