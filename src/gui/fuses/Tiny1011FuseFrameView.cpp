// The view of TTiny1011FuseFrame and TTiny2FuseFrame (the same controls; TTiny2FuseFrame hides two
// of them).

#include "fuses/Tiny1011FuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class TTiny1011FuseFrameView : public TFuseFrameView {
public:
    TTiny1011FuseFrameView(TTiny1011FuseFrame& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->addWidget(MakeLockRow());
        auto* columns = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(w.CheckBox(f.SPIEN, "SPIEN", this));
        left->addWidget(w.RadioGroup(f.BodLevel, "BodLevel", this));
        left->addWidget(w.RadioGroup(f.BrownOut, "BrownOut", this));
        left->addWidget(w.RadioGroup(f.ResetDisable, "ResetDisable", this));
        left->addWidget(w.RadioGroup(f.StartUp, "StartUp", this));
        left->addWidget(w.RadioGroup(f.INtCap, "INtCap", this));
        left->addStretch(1);
        columns->addLayout(left, 1);
        QGroupBox* clock = w.GroupBox(f.ClockGroup, "ClockGroup", this);
        auto* clockLayout = new QVBoxLayout(clock);
        clockLayout->addWidget(w.Combo(f.ClockSource, "ClockSource", clock));
        clockLayout->addWidget(MakeCkselList(f.CKSEL, clock));
        clockLayout->addWidget(MakeBitNote("Ticked CKSEL boxes are bits set to 1 (unprogrammed)."));
        clockLayout->addStretch(1);
        columns->addWidget(clock, 1);
        layout->addLayout(columns, 1);
        layout->addWidget(MakeValueRow());
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeTiny1011View(TTiny1011FuseFrame& frame, QWidget* parent) {
    return new TTiny1011FuseFrameView(frame, parent);
}

} // namespace zel::gui
