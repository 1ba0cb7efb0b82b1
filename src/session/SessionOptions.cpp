#include "session/SessionOptions.h"

#include "base/TextCase.h"
#include "commands/StartUp.h"

#include <charconv>

namespace zel::session {

namespace {

// "--name VALUE" or "--name=VALUE"; false when args[i] is not --name.
bool TakeValue(std::span<const std::string> args, std::size_t& i, std::string_view name,
               std::string& value) {
    std::string_view arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size() || args[i + 1].empty())
            throw EUsageError("option " + std::string(name) + " needs a value");
        value = args[i + 1];
        i += 2;
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        if (value.empty())
            throw EUsageError("option " + std::string(name) + " needs a value");
        ++i;
        return true;
    }
    return false;
}

// The simulator's list with the session's own word `pty` taken out.
void TakeSimulateList(std::string_view list, TSessionOptions& options) {
    std::string rest;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = TrimBlanks(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        if (item == "pty") {
            options.Pty = true;
            continue;
        }
        if (!rest.empty())
            rest += ',';
        rest += item;
    }
    try {
        sim::AddSimFaults(options.Faults, rest);
    } catch (const std::invalid_argument& e) {
        throw EUsageError(std::string("--simulate: ") + e.what());
    }
}

} // namespace

bool TakeSessionOption(std::span<const std::string> args, std::size_t& i,
                       TSessionOptions& options) {
    const std::string_view arg = args[i];
    std::string value;
    if (StartsWithText(arg, ProjectKeyword)) {
        options.Project = std::string(arg.substr(ProjectKeyword.size()));
        if (options.Project.empty())
            throw EUsageError("PROJECT= needs a file name");
        ++i;
        return true;
    }
    if (TakeValue(args, i, "--hardware", value)) {
        options.Hardware = value;
        return true;
    }
    if (TakeValue(args, i, "--device", value)) {
        options.Device = value;
        return true;
    }
    if (TakeValue(args, i, "--port", value)) {
        if (value.starts_with("/")) {
            options.PortPath = value;
            options.Port = 0;
            return true;
        }
        options.PortPath.clear();
        int port = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
        if (ec != std::errc{} || end != value.data() + value.size() || port < 1 || port > 255)
            throw EUsageError("--port needs a port number from 1 or a device path, not '" + value +
                              "'");
        options.Port = port;
        return true;
    }
    if (arg == "--simulate") {
        options.Simulate = true;
        ++i;
        return true;
    }
    if (arg.starts_with("--simulate=")) {
        options.Simulate = true;
        TakeSimulateList(arg.substr(std::string_view("--simulate=").size()), options);
        ++i;
        return true;
    }
    if (arg == "--offline") {
        options.Offline = true;
        ++i;
        return true;
    }
    if (arg == "--yes") {
        options.Yes = true;
        ++i;
        return true;
    }
    if (arg == "--force" || arg == "-F") {
        options.Force = true;
        ++i;
        return true;
    }
    if (arg == "--ignore-checksums") {
        options.IgnoreChecksums = true;
        ++i;
        return true;
    }
    return false;
}

TSessionOptions ParseSessionOptions(std::span<const std::string> args) {
    TSessionOptions options;
    for (std::size_t i = 0; i < args.size();)
        if (!TakeSessionOption(args, i, options))
            throw EUsageError("unknown option '" + args[i] + "'");
    return options;
}

std::string SessionOptionsHelp() {
    return "  PROJECT=FILE        load this project at the end of the start-up (the keyword in\n"
           "                      any letter case, the path as given)\n"
           "  --hardware NAME     start with this programmer hardware (letter case ignored):\n"
           "                      \"AVR ZEL ISP (LPT)\" or \"AVR ZEL ISP (COM)\"\n"
           "  --device NAME       start with this target device, by name or avrdude part name\n"
           "                      such as m328p, in any case (see --list-devices)\n"
           "  --port N|PATH       port of the hardware, LPT1 or COM1 is 1, or its device\n"
           "                      path: /dev/ttyUSB0, /dev/serial/by-id/..., a pseudo-terminal,\n"
           "                      /dev/parport0 (see --list-ports)\n"
           "                      (--hardware, --device and --port hold for this run only;\n"
           "                      the next start takes the stored ones)\n"
           "  --simulate[=LIST]   talk to the built-in simulated board and target instead of\n"
           "                      a real board; LIST: comma-separated simulator words below\n"
           "  --offline           select hardware and device but do not connect\n"
           "  --yes               answer confirmations Yes (the default answer is No)\n"
           "  --force, -F         erase and program a chip whose signature is another\n"
           "                      device's than the selected one (refused otherwise)\n"
           "  --ignore-checksums  load program-file records whose checksum is wrong (a record\n"
           "                      with a wrong checksum fails the load otherwise)\n";
}

std::string SimulatorFaultsHelp() {
    return "  pty             the COM entry goes through a real pseudo-terminal (real time)\n" +
           sim::SimWordsHelp("  ");
}

} // namespace zel::session
