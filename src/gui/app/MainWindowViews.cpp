#include "gui/app/MainWindowViews.h"

#include "commands/FileMenuCommands.h"
#include "commands/MainCommands.h"
#include "app/MainForm.h"
#include "fuses/BaseFuseFrame.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/QtUIService.h"
#include "gui/controls/HexWindowView.h"
#include "gui/fuses/FuseFrameView.h"
#include "gui/programmer/ProgrammerViews.h"

#include <QFontMetrics>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

namespace zel::gui {

namespace {

// A viewer for one page; the page takes it over.
HexWindowView* MakeViewer(const char* name, const HexColours& colours,
                          std::function<QMenu*()> popup) {
    auto viewer = std::make_unique<HexWindowView>();
    viewer->setObjectName(name);
    viewer->SetColours(colours);
    viewer->SetPopupMenu(std::move(popup));
    return viewer.release();
}

} // namespace

void RegisterWindowDialogs(QtUIService& ui) {
    RegisterAppViews(ui);
    RegisterProgrammerViews(ui);
}

MainWindowViews::MainWindowViews(MainWindow& window, TMainCommands& commands) : window_(window) {
    MainWindow* w = &window;
    flashViewer_ =
        MakeViewer("FlashViewer", FlashViewerColours(), [w] { return w->FlashPopupMenu(); });
    window.SetFlashViewer(flashViewer_);
    eepromViewer_ =
        MakeViewer("EEPROMViewer", EEPROMViewerColours(), [w] { return w->EEPROMPopupMenu(); });
    window.SetEEPROMViewer(eepromViewer_);

    // A viewer given another buffer (a new device, a new project) starts at its top.
    TStartUp* startUp = &commands.StartUp;
    window.OnViewersChanged = [this, startUp] {
        flashViewer_->ShowBuffer(startUp->FlashViewerData);
        eepromViewer_->ShowBuffer(startUp->EEPROMViewerData);
    };
    window.OnViewersChanged();

    window.SetFuseFrameViewFactory([](TMain& m, QWidget* holder) -> QWidget* {
        return CreateFuseFrameView(*m.FuseFrame, holder);
    });

    TDeviceCommands* device = &commands.Commands;
    window.AddApplicationHotKey("Ctrl+Alt+Z", [device] { device->JvApplicationHotKey1HotKey(); });

    files_ = AttachFileCommands(
        window.Main(),
        {.CaptionTextWidth =
             [w](std::string_view text) {
                 return QFontMetrics(w->font()).horizontalAdvance(
                     QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
             },
         .Viewer = [this](TMemoryKind memory) -> THexWindow* {
             return &(memory == TMemoryKind::Flash ? flashViewer_ : eepromViewer_)->Model();
         }});
    // The binary saves joined the File menu after the window built it.
    window.RebuildMenus();
}

MainWindowViews::~MainWindowViews() {
    files_.reset();
    window_.OnViewersChanged = nullptr;
    window_.SetFuseFrameViewFactory({});
}

} // namespace zel::gui
