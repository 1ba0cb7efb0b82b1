// zel-isp-cli: the system without a window. Links no Qt, so it starts in milliseconds.
//
//     zel-isp-cli [PROJECT=FILE] [OPTIONS] STEP...
//     zel-isp-cli --list-devices | --list-ports | --version | --help
//
// The same TMain, start-up, operations and status lines as the window; each step is one
// of its commands. Exit code 0 when every step ended with a success line, 1 when a failure
// line ended one (the rest are skipped), 2 for a command line that cannot be run.
#include "app/MainForm.h"
#include "base/StatusText.h"
#include "cli/BatchRun.h"
#include "cli/BatchSteps.h"
#include "cli/BatchUIService.h"
#include "cli/BatchView.h"
#include "commands/FileMenuCommands.h"
#include "devices/DeviceListing.h"
#include "platform/PortListing.h"
#include "platform/ProgramFolder.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"
#include "session/Session.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* Synopsis =
    "Usage: zel-isp-cli [PROJECT=FILE] [OPTIONS] STEP...\n"
    "       zel-isp-cli --list-devices | --list-ports | --version | --help\n";

// Standard output flushed and closed: 0 when all of it was written, 1 (with the reason on
// standard error) when it was not, as on a full disk or a closed pipe.
// errno is cleared before the output starts, so a failed write's reason is the one told.
int Finished() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::fclose(stdout) == 0)
        return 0;
    const int error = errno;
    std::fprintf(stderr, "zel-isp-cli: standard output: %s\n",
                 error ? std::strerror(error) : "write error");
    return 1;
}

// A listing, made in memory, goes out through stdio as everything else does: the program
// has no iostream objects to set up for a run that lists nothing.
int ListingFinished(const std::ostringstream& listing) {
    const std::string text = listing.str();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return Finished();
}

void Help() {
    std::string text = Synopsis;
    text += "\nRuns the main window's commands without a window: each STEP is one command with\n"
            "its own operation and status line; every status line is printed as it is added.\n"
            "Exit code 0 when every step succeeded, 1 when one failed (later steps are\n"
            "skipped; with --repeat, when any board failed), 2 for a usage error.\n\nOptions:\n";
    text += zel::session::SessionOptionsHelp();
    text += zel::cli::SerialOptionsHelp();
    text += zel::cli::RunOptionsHelp();
    text += "  --accept-changed-files\n"
            "                      load a project whose Flash or EEPROM file changed since the\n"
            "                      project was saved (the load fails otherwise)\n";
    text += "  --list-devices      print the device catalogue, one TAB-separated line per device\n"
            "  --list-ports        print the serial and parallel ports, one TAB-separated line\n"
            "                      each: name, device path, the device behind it (USB vendor\n"
            "                      and product id, maker, product, serial number), whether\n"
            "                      this user may open it\n"
            "  --version           print the program version\n"
            "  --help              print this text\n\nSteps, run in order:\n";
    text += zel::cli::StepsHelp();
    // Both programmer entries take the same devices.
    zel::TSessionContext context;
    zel::RegisterHardwareTypes(context);
    text +=
        "\nFuse bytes program-fuses takes, by device (ATmega163/323: the second byte is ext):\n";
    text += zel::cli::FuseBytesHelp(
        context.Hardware.GetHardwareByName(zel::LptHardwareName).HardwareMask);
    text += "\nFormats for save-flash and save-eeprom (FILE:FORMAT); loading detects the format:\n";
    text += zel::cli::FormatsHelp();
    text += "\nSimulator words for --simulate=LIST (comma-separated):\n";
    text += zel::session::SimulatorFaultsHelp();
    text += "\nThe settings live in $XDG_CONFIG_HOME/zel-isp/registry.reg (~/.config when unset).\n"
            "Example:\n"
            "  zel-isp-cli --simulate --device ATmega8 load-flash examples/blink/blink.hex \\\n"
            "      erase program-flash verify-flash read-fuses\n";
    std::fputs(text.c_str(), stdout);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "zel-isp-cli: %s\n%s", zel::EscapeControls(message).c_str(), Synopsis);
    std::fputs("Try 'zel-isp-cli --help' for every option, step, format and simulator fault.\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A closed standard output (`| head -1`) must not end the run in the middle of a chip
    // operation: writes fail with EPIPE instead, the view says so once, the steps run on.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(Synopsis, stderr);
        std::fputs("Try 'zel-isp-cli --help' for every option, step, format and simulator fault.\n",
                   stderr);
        return 2;
    }
    errno = 0;
    for (const std::string& arg : args) {
        if (arg == "--version") {
            std::printf("zel-isp %s\n", ZEL_VERSION);
            return Finished();
        }
        if (arg == "--list-devices") {
            std::ostringstream listing;
            zel::WriteDeviceListing(listing);
            return ListingFinished(listing);
        }
        if (arg == "--list-ports") {
            const auto ports = zel::platform::ListPorts();
            if (ports.empty())
                std::fputs("zel-isp-cli: no serial or parallel port found\n", stderr);
            std::ostringstream listing;
            zel::platform::WritePortListing(listing, ports);
            return ListingFinished(listing);
        }
        if (arg == "--help" || arg == "-h") {
            Help();
            return Finished();
        }
    }

    zel::session::TSessionOptions options;
    options.Menus = false; // no window, so no menu to keep up to date
    std::vector<zel::cli::TBatchStep> steps;
    zel::cli::TBatchSerialOptions serial;
    zel::cli::TBatchRunOptions run;
    bool acceptChangedFiles = false;
    try {
        for (std::size_t i = 0; i < args.size();) {
            // zel-isp --batch hands its whole command line over.
            if (i == 0 && args[i] == "--batch") {
                ++i;
                continue;
            }
            if (zel::session::TakeSessionOption(args, i, options))
                continue;
            if (args[i] == "--accept-changed-files") {
                acceptChangedFiles = true;
                ++i;
                continue;
            }
            if (zel::cli::TakeSerialOption(args, i, serial))
                continue;
            if (zel::cli::TakeRunOption(args, i, run))
                continue;
            if (zel::cli::TakeStep(args, i, steps))
                continue;
            const std::string& word = args[i];
            return UsageError(word.starts_with("-") ? "unknown option '" + word + "'"
                                                    : "unknown step '" + word + "'");
        }
    } catch (const zel::session::EUsageError& e) {
        return UsageError(e.what());
    }

    // Data on standard output keeps it to itself: the status lines go to standard error then.
    std::FILE* statusOut = zel::cli::WritesToStandardOutput(steps) ? stderr : stdout;
    zel::cli::TBatchUIService ui(options.Yes, statusOut, stderr);
    try {
        zel::session::TSession session(options, ui, zel::platform::ProgramFolder(), ZEL_VERSION);
        zel::cli::TBatchView view(session.Main(), statusOut, stderr, ::isatty(STDERR_FILENO) == 1);
        session.Main().SetView(&view);
        // An operator's job runs the files the engineer saved, or says why not.
        session.Window().Projects.RefuseChangedFiles = !acceptChangedFiles;
        zel::cli::TBatchView::InstallInterruptHandler();
        const int code = zel::cli::RunBatch(session, ui, view, steps, serial, run);
        session.Main().SetView(nullptr);
        return code;
    } catch (const zel::session::EUsageError& e) {
        return UsageError(e.what());
    }
}
