// The view of Tftiny1011 and Tftiny2 (the same controls; Tftiny2 hides two of them).

#include "fuses/tiny1011.h"
#include "gui/fuses/FamilyViews.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class Tftiny1011View : public TFuseFrameView {
public:
    Tftiny1011View(Tftiny1011& f, QWidget* parent) : TFuseFrameView(f, parent) {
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
        QGroupBox* clock = w.GroupBox(f.GroupBox1, "GroupBox1", this);
        auto* clockLayout = new QVBoxLayout(clock);
        clockLayout->addWidget(w.Combo(f.ClockSource, "ClockSource", clock));
        clockLayout->addWidget(MakeCkselList(f.CKSEL, clock));
        clockLayout->addStretch(1);
        columns->addWidget(clock, 1);
        layout->addLayout(columns, 1);
        layout->addWidget(MakeValueRow());
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeTiny1011View(Tftiny1011& frame, QWidget* parent) {
    return new Tftiny1011View(frame, parent);
}

} // namespace zel::gui
