// zel-isp: the window program. "--batch" and "--list-devices" belong to zel-isp-cli, which
// links no Qt; they are handed over to it before Qt is loaded.
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "devices/DeviceObj.h"
#include "fuses/bfuseframe.h"
#include "gui/QtMessagePump.h"
#include "gui/app/AboutDialog.h"
#include "gui/app/MainWindow.h"
#include "gui/app/QtUIService.h"
#include "gui/controls/HexWindowView.h"
#include "gui/fuses/FuseFrameView.h"
#include "platform/PpdevLpt.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramFolder.h"
#include "platform/RegistryFile.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/ProgrammerState.h"
#include "settings/Registry.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

bool WantsCli(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--batch" || arg.starts_with("--batch=") || arg == "--list-devices")
            return true;
    }
    return false;
}

bool HasDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return true;
    }
    return false;
}

// Replaces this process with zel-isp-cli, same arguments. It lies next to this program when
// installed; in a build tree it is in the cli folder beside this one.
[[noreturn]] void RunCli(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path folder = zel::platform::ProgramFolder();
    std::string cli = (folder / "zel-isp-cli").string();
    std::error_code ec;
    if (!fs::exists(cli, ec) && fs::exists(folder.parent_path() / "cli" / "zel-isp-cli", ec))
        cli = (folder.parent_path() / "cli" / "zel-isp-cli").string();
    std::vector<char*> args;
    args.push_back(cli.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(cli.c_str(), args.data());
    std::fprintf(stderr, "zel-isp: cannot start %s: %s\n", cli.c_str(), std::strerror(errno));
    std::exit(127);
}

} // namespace

int main(int argc, char** argv) {
    if (WantsCli(argc, argv))
        RunCli(argc, argv);
    if (!HasDisplay()) {
        std::fprintf(stderr, "zel-isp: no display found; running zel-isp-cli instead\n");
        RunCli(argc, argv);
    }

    // Before any window: the settings' registry file, the hardware types with the parallel
    // port's driver kit, and the device catalogue.
    zel::platform::TRegistryFile registry;
    const zel::TScopedRegistry useRegistry(registry);
    zel::RegisterHardwareTypes();
    zel::SetLptDriver(std::make_unique<zel::platform::TPpdevLpt>());
    (void)zel::DeviceCatalogue();

    QApplication app(argc, argv);
    QApplication::setApplicationName("ZEL-ISP");
    QApplication::setApplicationVersion(ZEL_VERSION);
    zel::gui::InstallQtMessagePump();

    zel::gui::QtUIService ui;
    zel::gui::RegisterAppViews(ui);
    zel::TMain main(ui, zel::platform::ProgramFolder(), ZEL_VERSION);

    std::vector<std::string> commandLine;
    for (const QString& arg : QApplication::arguments().mid(1))
        commandLine.push_back(arg.toStdString());
    zel::platform::TPosixProcessLauncher launcher;
    zel::TMainCommandsConfig config;
    config.CommandLine = std::move(commandLine);
    config.Launcher = &launcher;
    config.MakeLptDriver = [] { return std::make_unique<zel::platform::TPpdevLpt>(); };
    const auto commands = zel::AttachDeviceCommands(main, std::move(config));

    zel::gui::MainWindow window(main);
    ui.SetParent(&window);

    auto* flashViewer = new zel::gui::HexWindowView;
    flashViewer->setObjectName("FlashViewer");
    flashViewer->SetPopupMenu([&window] { return window.FlashPopupMenu(); });
    window.SetFlashViewer(flashViewer);
    auto* eepromViewer = new zel::gui::HexWindowView;
    eepromViewer->setObjectName("EEPROMViewer");
    eepromViewer->SetPopupMenu([&window] { return window.EEPROMPopupMenu(); });
    window.SetEEPROMViewer(eepromViewer);
    window.OnViewersChanged = [&] {
        flashViewer->ShowBuffer(commands->StartUp.FlashViewerData);
        eepromViewer->ShowBuffer(commands->StartUp.EEPROMViewerData);
    };
    window.SetFuseFrameViewFactory([](zel::TMain& m, QWidget* holder) -> QWidget* {
        return zel::gui::CreateFuseFrameView(*m.FuseFrame, holder);
    });
    // The ECR search, application-wide.
    window.AddApplicationHotKey("Ctrl+Alt+Z",
                                [&] { commands->Commands.JvApplicationHotKey1HotKey(); });
    window.show();
    return app.exec();
}
