#pragma once
// Everything the start-up and the device commands add to the main window, installed by the
// window model (TWindowModel) before any view exists; a test attaches them alone:
//
//     TMain main(ui, folder, version);
//     auto commands = zel::AttachDeviceCommands(main, {.CommandLine = args,
//                                                      .Launcher = &launcher});
//
// The returned object must live shorter than TMain; destroying it takes its handlers
// out of TMain again.

#include "commands/DeviceCommands.h"
#include "commands/StartUp.h"
#include "commands/ToolCommands.h"
#include "ui/InformationTextForm.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class TMain;
class TDeviceList;
class IProcessLauncher;
class ILptDriverKit;

// The sender name of the Ctrl+Alt+Z hot key (the ECR search).
inline constexpr const char* EcrSearchHotKeyName = "EcrSearchHotKey";

struct TMainCommandsConfig {
    // The program's arguments after its own name ("PROJECT=<path>" first, if any).
    std::vector<std::string> CommandLine;
    // Starts the firmware updater; none keeps the firmware update disabled.
    IProcessLauncher* Launcher = nullptr;
    // The device catalogue; none means the built-in one.
    const TDeviceList* Catalogue = nullptr;
    // Makes the parallel-port driver kit again if it is gone after a firmware update.
    std::function<std::unique_ptr<ILptDriverKit>()> MakeLptDriver;
    // False: select hardware and device at start-up, never connect (see TStartUp::Connect).
    bool Connect = true;
    // False where nothing shows the window's menus (see TMain's constructor).
    bool Menus = true;
};

class TMainCommands {
public:
    TMainCommands(TMain& main, TMainCommandsConfig config);
    ~TMainCommands();
    TMainCommands(const TMainCommands&) = delete;
    TMainCommands& operator=(const TMainCommands&) = delete;

    // Ctrl+Alt+Z, application-wide: the ECR search through TMain's dispatch, as the
    // window's hot key runs it.
    void ApplicationHotKey();

    TStartUp StartUp;
    TDeviceCommands Commands;
    TToolCommands Tools;                  // serial numbers, calibration, checksums, test data
    TInformationTextForm InformationText; // the "Information" text dialog

private:
    TMain& main_;
};

std::unique_ptr<TMainCommands> AttachDeviceCommands(TMain& main, TMainCommandsConfig config = {});

} // namespace zel
