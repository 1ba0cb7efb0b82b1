// The view of TMega83163FuseFrame.

#include "fuses/Mega83163FuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class TMega83163FuseFrameView : public TFuseFrameView {
public:
    TMega83163FuseFrameView(TMega83163FuseFrame& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());

        QGroupBox* bootLock = w.GroupBox(f.BootBlock, "BootBlock", this);
        auto* bootGrid = new QGridLayout(bootLock);
        bootGrid->addWidget(w.Label(f.ApplicationLabel, "ApplicationLabel", bootLock), 0, 0);
        bootGrid->addWidget(w.Combo(f.BootBLockB0, "BootBLockB0", bootLock), 0, 1);
        bootGrid->addWidget(w.Label(f.BootLoaderLabel, "BootLoaderLabel", bootLock), 1, 0);
        bootGrid->addWidget(w.Combo(f.BootBlockB1, "BootBlockB1", bootLock), 1, 1);
        bootGrid->setColumnStretch(1, 1);
        layout->addWidget(bootLock);

        auto* columns = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(w.CheckBox(f.SPIEN, "SPIEN", this));
        left->addWidget(w.RadioGroup(f.ResetVector, "ResetVector", this));
        auto* bootSize = new QHBoxLayout;
        bootSize->addWidget(w.Label(f.BootSizeLabel, "BootSizeLabel", this));
        bootSize->addWidget(w.Combo(f.BootSize, "BootSize", this), 1);
        left->addLayout(bootSize);
        left->addWidget(w.RadioGroup(f.BrownOut, "BrownOut", this));
        left->addWidget(w.RadioGroup(f.BodLevel, "BodLevel", this));
        left->addStretch(1);
        columns->addLayout(left, 1);

        auto* right = new QVBoxLayout;
        QGroupBox* clock = w.GroupBox(f.ClockGroup, "ClockGroup", this);
        auto* clockLayout = new QVBoxLayout(clock);
        clockLayout->addWidget(w.Label(f.ClockSelectLabel, "ClockSelectLabel", clock));
        clockLayout->addWidget(w.Combo(f.ClockSource, "ClockSource", clock));
        clockLayout->addWidget(w.Label(f.CkselLabel, "CkselLabel", clock));
        clockLayout->addWidget(MakeCkselList(f.CKSEL, clock));
        right->addWidget(clock);
        right->addWidget(w.CheckBox(f.JTAGEN, "JTAGEN", this));
        right->addWidget(w.CheckBox(f.EESAVE, "EESAVE", this));
        right->addWidget(w.CheckBox(f.OCDEN, "OCDEN", this));
        right->addWidget(MakeBitNote("Ticked CKSEL and Serial Programming boxes are bits set to 1 "
                                     "(unprogrammed)."));
        right->addStretch(1);
        columns->addLayout(right, 1);
        layout->addLayout(columns, 1);
        layout->addWidget(MakeValueRow());
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeMega83163View(TMega83163FuseFrame& frame, QWidget* parent) {
    return new TMega83163FuseFrameView(frame, parent);
}

} // namespace zel::gui
