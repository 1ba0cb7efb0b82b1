#include "session/Session.h"

#include "base/TextCase.h"
#include "base/isperrors.h"
#include "commands/MainCommands.h"
#include "devices/DeviceObj.h"
#include "platform/FileStorePosix.h"
#include "platform/PpdevLpt.h"
#include "platform/ProcessStart.h"
#include "platform/SerialPosix.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SerialPorts.h"
#include "settings/ISPSettings.h"
#include "settings/SettingValue.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"
#include "sim/SimPtyServer.h"
#include "sim/SimSerialPort.h"

#include <algorithm>
#include <filesystem>

namespace zel::session {

namespace {

constexpr int SimulatedPortCount = 3;

std::string EnvironmentKey() {
    return std::string(EnvironmentRegistryPath) + "\\ENVIRONMENT";
}

std::string HardwareKey(std::string_view hardware) {
    return std::string(EnvironmentRegistryPath) + "\\" + std::string(hardware);
}

std::vector<std::string> CommandLine(const TSessionOptions& options) {
    if (options.Project.empty())
        return {};
    return {std::string(ProjectKeyword) + options.Project};
}

} // namespace

TSession::TSession(TSessionOptions options, IUIService& ui, std::string programFolder,
                   std::string version)
    : options_(std::move(options)), registryFile_(platform::DefaultRegistryFileName(), &files_),
      registry_(registryFile_) {
    context_.UseRegistry(&registry_);
    context_.UseFileStore(&files_);
    RegisterHardwareTypes(context_);
    ChooseHardwareAndDevice();
    InstallLinks();

    TMainCommandsConfig config;
    config.CommandLine = CommandLine(options_);
    config.Launcher = launcher_.get();
    if (board_) {
        sim::TSimBoard* board = board_.get();
        const int port = SimulatedBoardPort(LptHardwareName);
        IClock& clock = context_.Clock();
        config.MakeLptDriver = [&clock, board, port]() -> std::unique_ptr<ILptDriverKit> {
            return std::make_unique<sim::TSimParallelPort>(
                clock, *board, std::max(SimulatedPortCount, port), port);
        };
    } else if (!options_.Offline) {
        config.MakeLptDriver = []() -> std::unique_ptr<ILptDriverKit> {
            return std::make_unique<platform::TPpdevLpt>();
        };
    }
    config.Connect = !options_.Offline;
    config.Menus = options_.Menus;
    window_ = std::make_unique<TWindowModel>(context_, ui, std::move(programFolder),
                                             std::move(version), std::move(config));
    window_->Files.LoadOptions.IgnoreChecksums = options_.IgnoreChecksums;
    // Old projects exported from a Windows registry join the settings file's registry.
    window_->Projects.ImportRegistryExport = [this](const std::string& path) {
        return registryFile_.Import(path);
    };
    if (options_.Force)
        window_->Commands.Commands.WrongDevice = TWrongDevicePolicy::Write;
}

TSession::~TSession() {
    // The window model lives shorter than the links it uses.
    window_.reset();
    context_.SetLptDriver(nullptr);
    context_.SerialPorts.SetFactory({});
    if (pty_) {
        pty_->Stop();
        context_.SerialPorts.ClearPins();
    }
    pty_.reset();
}

bool TSession::SameHardware(std::string_view name) const {
    return SameText(name, hardware_);
}

int TSession::SimulatedBoardPort(std::string_view hardware) const {
    if (options_.Port > 0 && SameHardware(hardware))
        return options_.Port;
    const auto stored = registryFile_.ReadString(HardwareKey(hardware), "BASEPORT");
    const int index = stored ? static_cast<int>(StrToIntDef(*stored, 0)) : 0;
    return index >= 0 && index < 255 ? index + 1 : 1;
}

void TSession::ChooseHardwareAndDevice() {
    const THardwareRegistry& hardware = context_.Hardware;
    if (!options_.Hardware.empty()) {
        const int index = hardware.FindHardware(options_.Hardware);
        if (index < 0 || !hardware.GetHardware(index).Visible)
            throw EUsageError("unknown hardware '" + options_.Hardware + "'");
        hardware_ = hardware.GetHardware(index).Name;
        registry_.Override(EnvironmentKey(), "LASTHARDWARE", hardware_);
    } else {
        const auto stored = registryFile_.ReadString(EnvironmentKey(), "LASTHARDWARE");
        hardware_ = hardware.ValidHardwareName(stored ? *stored : hardware.GetHardware(0).Name);
    }
    const THardwareMask mask = hardware.GetHardwareByName(hardware_).HardwareMask;
    const TDeviceList& catalogue = DeviceCatalogue();
    if (!options_.Device.empty()) {
        device_ = catalogue.FindDeviceByNameOrAlias(options_.Device, mask);
        if (!device_)
            throw EUsageError("unknown device '" + options_.Device + "' for " + hardware_ +
                              " (see --list-devices)");
        registry_.Override(EnvironmentKey(), "LASTDEVICE", device_->Name);
    } else {
        const auto stored = registryFile_.ReadString(EnvironmentKey(), "LASTDEVICE");
        device_ = stored ? catalogue.FindDevice(*stored, mask) : nullptr;
        if (!device_)
            device_ = catalogue.FirstDevice(mask);
        if (!device_)
            throw EUsageError("no device of the catalogue suits " + hardware_);
    }
    if (!options_.PortPath.empty())
        TakePortPath();
    if (options_.Port > 0)
        registry_.Override(HardwareKey(hardware_), "BASEPORT", std::to_string(options_.Port - 1));
}

void TSession::TakePortPath() {
    const std::string& path = options_.PortPath;
    if (SameHardware(ComHardwareName)) {
        // The path stands in for the COM port the hardware would use, for this run only.
        options_.Port = SimulatedBoardPort(ComHardwareName);
        context_.SerialPorts.SetPin(options_.Port, path);
        return;
    }
    // ppdev numbers its ports: LPT n is /dev/parport(n-1); a link to one counts as it.
    std::error_code ec;
    const std::string target = std::filesystem::weakly_canonical(path, ec).string();
    constexpr std::string_view prefix = "/dev/parport";
    int number = -1;
    if (!ec && target.starts_with(prefix) && target.size() > prefix.size() &&
        target.size() <= prefix.size() + 3 &&
        target.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
        number = std::stoi(target.substr(prefix.size()));
    if (number < 0 || number > 254)
        throw EUsageError("--port " + path + ": " + hardware_ +
                          " takes a parallel port device, /dev/parport0 or another /dev/parportN");
    options_.Port = number + 1;
}

void TSession::InstallLinks() {
    if (options_.Offline) {
        // No link at all: a step that needs the chip fails as it would on a machine
        // without the ports, and since nothing can answer, its waits need not be real.
        context_.SetLptDriver(nullptr);
        context_.SerialPorts.SetFactory({});
        context_.UseClock(&virtualClock_);
        return;
    }
    if (!options_.Simulate) {
        context_.SetLptDriver(std::make_unique<platform::TPpdevLpt>());
        platform::InstallSerialPosix(context_.SerialPorts);
        // The firmware updater works on a real board only.
        launcher_ = std::make_unique<platform::TPosixProcessLauncher>();
        return;
    }
    if (!options_.RealTime())
        context_.UseClock(&virtualClock_);
    // A board for each entry (the parallel side holds its board in reset while it is
    // idle), each on the chosen or stored port of its hardware.
    try {
        board_ = sim::TSimBoard::ForDevice(*device_, options_.Faults);
        serialBoard_ = sim::TSimBoard::ForDevice(*device_, options_.Faults);
    } catch (const std::invalid_argument& e) {
        throw EUsageError(std::string("--simulate: ") + e.what());
    }
    const int port = SimulatedBoardPort(LptHardwareName);
    context_.SetLptDriver(std::make_unique<sim::TSimParallelPort>(
        context_.Clock(), *board_, std::max(SimulatedPortCount, port), port));
    if (options_.Pty) {
        // The real serial code end to end: termios on a pseudo-terminal the board serves
        // from a thread of its own, pinned as the chosen COM port.
        pty_ = std::make_unique<sim::TSimPtyServer>(context_.Clock(), *serialBoard_);
        try {
            pty_->Open();
        } catch (const std::system_error& e) {
            throw EUsageError(std::string("--simulate=pty: ") + e.what());
        }
        pty_->Start();
        platform::InstallSerialPosix(context_.SerialPorts);
        context_.SerialPorts.SetPin(SimulatedBoardPort(ComHardwareName), pty_->SlavePath());
        return;
    }
    sim::TSimBoard* board = serialBoard_.get();
    const std::string name = ComPortDeviceName(SimulatedBoardPort(ComHardwareName));
    // So the setup dialog lists the board's port.
    context_.SerialPorts.SetPin(SimulatedBoardPort(ComHardwareName), "simulated board");
    IClock& clock = context_.Clock();
    context_.SerialPorts.SetFactory([&clock, board, name]() -> std::unique_ptr<ISerialPort> {
        auto serial = std::make_unique<sim::TSimSerialPort>(clock, *board, name);
        serial->SetBoardPortName(name);
        return serial;
    });
}

void TSession::Start() {
    Main().FormShow();
    Main().Dispatch([this] { Main().WMStartup(); }, "WMStartup");
    startUpFailed_ = Main().StatusFailed();
}

void TSession::Close() {
    TCloseAction action = TCloseAction::caNone;
    Main().Dispatch([this, &action] { Main().FormClose(action); }, "FormClose");
}

std::string TSession::SimulationText() const {
    if (!Simulated())
        return {};
    std::string text = "Simulated board, target ";
    text += options_.Faults.Chip.empty() ? device_->Name : options_.Faults.Chip;
    text += options_.RealTime() ? ", real time" : ", virtual time";
    return text;
}

} // namespace zel::session
