// zel-isp: the window program. "--batch" and "--list-devices" belong to zel-isp-cli, which
// links no Qt; they are handed over to it before Qt is loaded. The rest of the command line
// is the session's options (PROJECT=FILE, --hardware, --device, --port, --simulate, ...).
#include "app/MainForm.h"
#include "commands/FileMenuCommands.h"
#include "gui/QtMessagePump.h"
#include "gui/app/ApplicationStyle.h"
#include "gui/app/Icons.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowViews.h"
#include "gui/app/QtUIService.h"
#include "gui/tools/SerialNumberView.h"
#include "platform/ProgramFolder.h"
#include "session/Session.h"
#include "session/SessionOptions.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>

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
        if (arg == "--batch" || arg.starts_with("--batch=") || arg == "--list-devices" ||
            arg == "--version")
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

// A command line that cannot be run: the reason and the options, exit code 2.
int UsageError(const char* reason) {
    std::fprintf(stderr, "zel-isp: %s\nUsage: zel-isp [options]\n%s", reason,
                 zel::session::SessionOptionsHelp().c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (WantsCli(argc, argv))
        RunCli(argc, argv);
    if (!HasDisplay()) {
        std::fprintf(stderr, "zel-isp: no display found; running zel-isp-cli instead\n");
        RunCli(argc, argv);
    }

    QApplication app(argc, argv);
    zel::gui::InstallApplicationStyle();
    // Qt converts images and paints large fills on its global thread pool, one thread per
    // core; each keeps a stack and a malloc arena until it expires. The window's pictures
    // and fills are small, and the painting thread waits for their pieces: one is plenty
    // (the pool always starts one).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setApplicationName("ZEL-ISP");
    QApplication::setApplicationVersion(ZEL_VERSION);
    // The desktop entry's name, so the shell groups the window with its launcher and icon.
    QGuiApplication::setDesktopFileName("org.zelisp.ZelIsp");
    QApplication::setWindowIcon(zel::gui::ApplicationIcon());

    std::vector<std::string> args;
    for (const QString& arg : QApplication::arguments().mid(1))
        args.push_back(arg.toStdString());
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("Usage: zel-isp [options]\n%s  --batch ...       run zel-isp-cli "
                    "(see zel-isp-cli --help)\n",
                    zel::session::SessionOptionsHelp().c_str());
        return 0;
    }
    zel::session::TSessionOptions options;
    try {
        options = zel::session::ParseSessionOptions(args);
    } catch (const zel::session::EUsageError& e) {
        return UsageError(e.what());
    }

    zel::gui::QtUIService ui;
    zel::gui::RegisterWindowDialogs(ui);
    // Before the window: settings file, hardware types, links, catalogue, TMain and its
    // commands.
    std::unique_ptr<zel::session::TSession> created;
    try {
        created = std::make_unique<zel::session::TSession>(
            std::move(options), ui, zel::platform::ProgramFolder(), ZEL_VERSION);
    } catch (const zel::session::EUsageError& e) {
        // An unknown device, hardware or simulator word: the same answer as the command line's.
        return UsageError(e.what());
    }
    zel::session::TSession& session = *created;
    zel::gui::InstallQtMessagePump(session.Context().MessagePump);
    zel::TMain& main = session.Main();

    zel::gui::MainWindow window(main);
    ui.SetParent(&window);
    const zel::gui::TUserEntry entry = [&main](const std::function<void()>& input,
                                               std::string_view sender) {
        main.Dispatch(input, sender);
    };
    ui.SetUserEntry(entry);
    window.SetSessionNote(session.SimulationText());
    // The viewers and the fuse frame's view; destroyed before the window.
    const zel::gui::MainWindowViews views(window);
    // "Serial Numbers": a tool window of the main window, gone before its form.
    const zel::gui::SerialNumberView serialNumbers(session.Window().Commands.Tools.SerialNumberForm,
                                                   entry, &window);

    window.show(); // the start-up runs once the window is on screen
    const int status = app.exec();
    ui.SetParent(nullptr); // boxes after this point must not refer to the closed window
    ui.SetUserEntry({});
    return status;
}
