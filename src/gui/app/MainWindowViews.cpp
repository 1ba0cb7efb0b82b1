#include "gui/app/MainWindowViews.h"

#include "app/MainForm.h"
#include "fuses/BaseFuseFrame.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/QtUIService.h"
#include "gui/controls/HexWindowView.h"
#include "gui/fuses/FuseFrameView.h"
#include "gui/fuses/FuseReviewView.h"
#include "gui/programmer/ProgrammerViews.h"
#include "gui/projects/LoadConfigView.h"
#include "gui/tools/ToolViews.h"

#include <functional>
#include <memory>

namespace zel::gui {

namespace {

// A viewer of one of TMain's viewer models; the page takes it over.
HexWindowView* MakeViewer(THexWindow& model, const char* name, const HexColours& colours,
                          std::function<QMenu*()> popup) {
    auto viewer = std::make_unique<HexWindowView>(model);
    viewer->setObjectName(name);
    viewer->SetColours(colours);
    viewer->SetPopupMenu(std::move(popup));
    return viewer.release();
}

} // namespace

void RegisterWindowDialogs(QtUIService& ui) {
    RegisterAppViews(ui);
    RegisterProgrammerViews(ui);
    RegisterToolViews(ui);
    RegisterFuseViews(ui);
    RegisterProjectViews(ui);
}

MainWindowViews::MainWindowViews(MainWindow& window) : window_(window) {
    MainWindow* w = &window;
    TMain& main = window.Main();
    flashViewer_ = MakeViewer(main.FlashViewer, "FlashViewer", FlashViewerColours(),
                              [w] { return w->FlashPopupMenu(); });
    window.SetFlashViewer(flashViewer_);
    eepromViewer_ = MakeViewer(main.EEPROMViewer, "EEPROMViewer", EEPROMViewerColours(),
                               [w] { return w->EEPROMPopupMenu(); });
    window.SetEEPROMViewer(eepromViewer_);

    window.SetFuseFrameViewFactory([](TMain& m, QWidget* holder) -> QWidget* {
        return CreateFuseFrameView(*m.FuseFrame, holder);
    });
}

MainWindowViews::~MainWindowViews() {
    window_.SetFuseFrameViewFactory({});
}

} // namespace zel::gui
