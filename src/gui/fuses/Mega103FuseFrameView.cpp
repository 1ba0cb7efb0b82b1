// The view of TMega103FuseFrame.

#include "fuses/Mega103FuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class TMega103FuseFrameView : public TFuseFrameView {
public:
    TMega103FuseFrameView(TMega103FuseFrame& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        auto* grid = new QGridLayout;
        grid->addWidget(w.Label(f.StartupTimeLabel, "StartupTimeLabel", this), 0, 0);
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

TFuseFrameView* MakeMega103View(TMega103FuseFrame& frame, QWidget* parent) {
    return new TMega103FuseFrameView(frame, parent);
}

} // namespace zel::gui
