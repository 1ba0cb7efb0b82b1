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
        QTabWidget* pages = w.PageControl(f.PageControl1, "PageControl1", this);
        layout->addWidget(pages);

        auto* lockbits = new QWidget(pages);
        lockbits->setObjectName("Lockbits");
        auto* grid = new QGridLayout(lockbits);
        grid->addWidget(w.Label(f.Label5, "Label5", lockbits), 0, 0);
        grid->addWidget(w.Combo(f.LB, "LB", lockbits), 0, 1);
        grid->addWidget(w.Label(f.Label6, "Label6", lockbits), 1, 0);
        grid->addWidget(w.Combo(f.BootBlockB0, "BootBlockB0", lockbits), 1, 1);
        grid->addWidget(w.Label(f.Label10, "Label10", lockbits), 2, 0);
        grid->addWidget(w.Combo(f.BootBlockB1, "BootBlockB1", lockbits), 2, 1);
        grid->addWidget(w.Label(f.Label7, "Label7", lockbits), 3, 0);
        grid->addWidget(w.Combo(f.BootSize, "BootSize", lockbits), 3, 1);
        grid->addWidget(w.RadioGroup(f.ResetVector, "ResetVector", lockbits), 4, 0, 1, 2);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(5, 1);

        auto* fuses = new QWidget(pages);
        fuses->setObjectName("TabSheet1");
        auto* columns = new QHBoxLayout(fuses);
        auto* left = new QVBoxLayout;
        left->addWidget(w.Label(f.Label4, "Label4", fuses));
        left->addWidget(w.CheckList(f.GeneralOptions, "GeneralOptions", 1, fuses), 1);
        left->addWidget(w.Label(f.Label8, "Label8", fuses));
        QListWidget* sut = w.CheckList(f.SutList, "SutList", 1, fuses);
        sut->setFixedHeight(TFuseWidgets::ListHeight(sut, 2));
        left->addWidget(sut);
        left->addWidget(w.RadioGroup(f.BodLevel, "BodLevel", fuses));
        left->addWidget(w.Label(f.Label11, "Label11", fuses));
        left->addWidget(w.Combo(f.BODdetlevel, "BODdetlevel", fuses));
        columns->addLayout(left, 3);

        auto* right = new QVBoxLayout;
        QGroupBox* clock = w.GroupBox(f.GroupBox1, "GroupBox1", fuses);
        auto* clockLayout = new QVBoxLayout(clock);
        clockLayout->addWidget(w.Label(f.Label13, "Label13", clock));
        clockLayout->addWidget(w.Combo(f.ClockSource, "ClockSource", clock));
        clockLayout->addWidget(w.Label(f.Label3, "Label3", clock));
        clockLayout->addWidget(MakeCkselList(f.CKSEL, clock));
        right->addWidget(clock);
        for (auto [label, name] :
             {std::pair{&f.Label12, "Label12"}, std::pair{&f.Label9, "Label9"}}) {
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
        right->addWidget(MakeValueRow());
        columns->addLayout(right, 2);

        pages->addTab(lockbits, QString());
        pages->addTab(fuses, QString());
        Refresh();
    }
};

} // namespace

TFuseFrameView* MakeAtmega128View(TMapFuseFrame& frame, QWidget* parent) {
    return new TMapFuseFrameView(frame, parent);
}

} // namespace zel::gui
