// The programmer's setup and information, the firmware update, the slow-target switch and
// the ECR search.
#include "app/ActionNames.h"
#include "commands/DeviceCommands.h"

#include "app/MainForm.h"
#include "base/ProcessLauncher.h"
#include "base/SilentAbort.h"
#include "commands/StartUp.h"
#include "programmer/SessionContext.h"
#include "programmer/SmartParallel.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace zel {

namespace fs = std::filesystem;

void TDeviceCommands::ProgrammerOptionsExecute() {
    TISPProgrammer* programmer = main_.CurrentProgrammer.get();
    if (!programmer || !programmer->HasOptions)
        return;
    main_.StartOp("Changing ISP Options");
    try {
        programmer->ShowSetup();
    } catch (const EAbort&) {
        main_.FailOp("Options Cancelled");
        return;
    }
    startUp_.ReportDetectedDevice();
}

void TDeviceCommands::ProgrammerStatusExecute() {
    TISPProgrammer* programmer = main_.CurrentProgrammer.get();
    if (!programmer || !programmer->HasInformation)
        return;
    main_.StartOp("Status: Retrieving Status");
    programmer->ShowInformation(main_.FI.FileVersion);
    main_.EndOp("Status: Operation Complete", {});
}

std::string TDeviceCommands::FirmwareFile() const {
    if (!main_.CurrentProgrammer)
        return {};
    std::string family;
    main_.CurrentProgrammer->GetFirmwareFamily(family);
    if (family.empty())
        return {};
    const fs::path file = main_.ProgramFile(family + ".upd");
    std::error_code ec;
    return fs::is_regular_file(file, ec) ? file.string() : std::string{};
}

void TDeviceCommands::RunUpdater() {
    std::uint16_t required = RequiredFirmwareVersion;
    if (auto* parallel = dynamic_cast<TSmartParallel*>(main_.CurrentProgrammer.get()))
        required = parallel->RequiredFirmware();
    char version[8];
    std::snprintf(version, sizeof version, "%04X", static_cast<unsigned>(required));
    const std::vector<std::string> argv = {main_.ProgramFile(FirmwareUpdaterName),
                                           std::string(FirmwareUpdaterProduct), version};
    if (!launcher_)
        throw EISPException("Firmware Update: the updater cannot be started on this system");
    std::unique_ptr<IStartedProcess> updater;
    try {
        updater = launcher_->Start(argv);
    } catch (const EProcessStart& e) {
        // Reported, not skipped: the user must not be told the update ran.
        throw EISPException(std::string("Firmware Update: the updater could not be started (") +
                            e.what() + ")");
    }
    // The window waits for the updater however long it takes. Its exit status is not
    // judged: the board's version answer afterwards says whether the update took.
    updater->WaitForExit();
}

void TDeviceCommands::FirmwareUpdate1Click() {
    std::exception_ptr failure;
    try {
        main_.StartOp("Firmware Update: Running Wizard");
        // The updater needs the port.
        if (main_.CurrentProgrammer)
            main_.CurrentProgrammer->Disconnect();
        RunUpdater();
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever happened, the programmer is rebuilt on the reopened port.
    if (!main_.Context().HasLptDriver() && MakeLptDriver)
        main_.Context().SetLptDriver(MakeLptDriver());
    startUp_.SwitchDevice(main_.DeviceSelector.Text(), main_.HardwareSelector.Text());
    if (failure) {
        // An updater that did not run or did not succeed ends the command with its failure,
        // never with the success line; the board is taken back as far as it answers.
        try {
            main_.CurrentProgrammer->Connect();
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }

    // Complete only once the board answers with the firmware this program needs.
    main_.CurrentProgrammer->Connect();
    main_.EndOp("Firmware Update: Complete", {});
    const TDevice* device = main_.CurrentProgrammer->Device;
    main_.Context().Link.ResetDelay = device && device->ResetDelay > 0 ? device->ResetDelay : 50;
}

void TDeviceCommands::SlowTargetExecute() {
    TISPProgrammer* programmer = main_.CurrentProgrammer.get();
    if (!programmer)
        return;
    TAction& action = main_.Actions[actions::SlowTarget];
    main_.StartOp("Changing Device Options");
    action.Checked = !action.Checked;
    programmer->SetSlowTarget(action.Checked);
    main_.EndOp("Device Options Set", " ");
}

void TDeviceCommands::EcrSearchHotKey() {
    // Refused while an operation runs: the search would talk to the board in the middle of
    // the operation's own traffic.
    if (main_.Busy || !main_.CurrentProgrammer)
        return;
    main_.CurrentProgrammer->DetectEcr();
}

} // namespace zel
