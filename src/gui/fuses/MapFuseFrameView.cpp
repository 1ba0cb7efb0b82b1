// The view of TMapFuseFrame: a page control with the lock-bit page and the fuse page.

#include "fuses/MapFuseFrame.h"
#include "gui/fuses/FamilyViews.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zel::gui {

namespace {

class TMapFuseFrameView : public TFuseFrameView {
public:
    TMapFuseFrameView(TMapFuseFrame& f, QWidget* parent) : TFuseFrameView(f, parent) {
        TFuseWidgets& w = Widgets();
        auto* layout = new QVBoxLayout(Content());
        layout->setContentsMargins(0, 0, 0, 0);
        QTabWidget* pages = w.PageControl(f.Tabs, "Tabs", this);
        layout->addWidget(pages, 1);
        // The bytes under both pages, as the status list names them.
        layout->addWidget(MakeValueRow());

        auto* lockbits = new QWidget(pages);
        lockbits->setObjectName("Lockbits");
        auto* grid = new QGridLayout(lockbits);
        grid->addWidget(w.Label(f.LockBitsLabel, "LockBitsLabel", lockbits), 0, 0);
        grid->addWidget(w.Combo(f.LB, "LB", lockbits), 0, 1);
        grid->addWidget(w.Label(f.Blb0Label, "Blb0Label", lockbits), 1, 0);
        grid->addWidget(w.Combo(f.BootBlockB0, "BootBlockB0", lockbits), 1, 1);
        grid->addWidget(w.Label(f.Blb1Label, "Blb1Label", lockbits), 2, 0);
        grid->addWidget(w.Combo(f.BootBlockB1, "BootBlockB1", lockbits), 2, 1);
        grid->addWidget(w.Label(f.BootSizeLabel, "BootSizeLabel", lockbits), 3, 0);
        grid->addWidget(w.Combo(f.BootSize, "BootSize", lockbits), 3, 1);
        grid->addWidget(w.RadioGroup(f.ResetVector, "ResetVector", lockbits), 4, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(5, 1);

        auto* fuses = new QWidget(pages);
        fuses->setObjectName("FusesTab");
        auto* columns = new QHBoxLayout(fuses);
        auto* left = new QVBoxLayout;
        left->addWidget(w.Label(f.GeneralOptionsLabel, "GeneralOptionsLabel", fuses));
        left->addWidget(w.CheckList(f.GeneralOptions, "GeneralOptions", 1, fuses), 1);
        left->addWidget(w.Label(f.SutLabel, "SutLabel", fuses));
        QListWidget* sut = w.CheckList(f.SutList, "SutList", 1, fuses);
        sut->setFixedHeight(TFuseWidgets::ListHeight(sut, 2));
        left->addWidget(sut);
        left->addWidget(w.RadioGroup(f.BodLevel, "BodLevel", fuses));
        left->addWidget(w.Label(f.BrownOutLabel, "BrownOutLabel", fuses));
        left->addWidget(w.Combo(f.BODdetlevel, "BODdetlevel", fuses));
        columns->addLayout(left);

        auto* right = new QVBoxLayout;
        QGroupBox* clock = w.GroupBox(f.ClockGroup, "ClockGroup", fuses);
        auto* clockLayout = new QVBoxLayout(clock);
        clockLayout->addWidget(w.Label(f.ClockSelectLabel, "ClockSelectLabel", clock));
        clockLayout->addWidget(w.Combo(f.ClockSource, "ClockSource", clock));
        clockLayout->addWidget(w.Label(f.CkselLabel, "CkselLabel", clock));
        clockLayout->addWidget(MakeCkselList(f.CKSEL, clock));
        right->addWidget(clock);
        for (auto [label, name] :
             {std::pair{&f.NotesLabel, "NotesLabel"}, std::pair{&f.NotesText, "NotesText"}}) {
            QLabel* bold = w.Label(*label, name, fuses);
            QFont font = bold->font();
            font.setBold(true);
            bold->setFont(font);
            bold->setWordWrap(true);
            right->addWidget(bold);
        }
        QLabel* message = w.Label(f.MessageLab, "MessageLab", fuses);
        message->setWordWrap(true);
        right->addWidget(message);
        right->addStretch(1);
        columns->addLayout(right);

        pages->addTab(lockbits, QString());
        pages->addTab(fuses, QString());
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeMapFuseFrameView(TMapFuseFrame& frame, QWidget* parent) {
    return new TMapFuseFrameView(frame, parent);
}

} // namespace zel::gui
