// Start-up, hardware and device switching, shut-down.
#include "commands/StartUp.h"

#include "app/MainForm.h"
#include "base/StatusText.h"
#include "base/TextCase.h"
#include "base/isperrors.h"
#include "fuses/FuseFrameFactory.h"
#include "programmer/HardwareRegistry.h"
#include "programmer/SessionContext.h"

#include <filesystem>

namespace zel {

namespace {

constexpr std::string_view SlowDeviceHint =
    "A slower speed has been selected because an older device was selected";

} // namespace

TStartUp::TStartUp(TMain& main, const TDeviceList& catalogue, std::vector<std::string> commandLine)
    : main_(main), catalogue_(catalogue), commandLine_(std::move(commandLine)) {}

void TStartUp::InitialiseProgrammer() {
    TMain& m = main_;
    // The viewers must let go of the old project's buffers first.
    m.ShowViewerBuffers(nullptr, nullptr);
    m.CurrentProject = std::make_unique<TZorvaProject>();

    m.AppSettings->LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    environmentLoaded_ = true;
    m.LoadViewerSettings();
    if (const std::string failure = m.AppSettings->RegistryReadFailure();
        !failure.empty() && !readFailureShown_) {
        readFailureShown_ = true;
        m.UI().MessageDlg(failure + "\r\nThe program runs on its default settings and leaves "
                                    "that file as it is.",
                          TMsgDlgType::mtWarning, mbOK);
    }

    const std::string hardware = main_.Context().Hardware.ValidHardwareName(
        m.AppSettings
            ->GetSetting("ENVIRONMENT", "LASTHARDWARE",
                         main_.Context().Hardware.GetHardware(0).Name)
            .AsString());
    const THardwareMask mask = main_.Context().Hardware.GetHardwareByName(hardware).HardwareMask;
    const TDevice* first = catalogue_.FirstDevice(mask);
    const std::string device =
        m.AppSettings->GetSetting("ENVIRONMENT", "LASTDEVICE", first ? first->Name : std::string{})
            .AsString();

    SwitchDevice(device, hardware);
    if (!Connect) {
        m.EndOp("Offline: " + m.CurrentProject->Device()->Name +
                    " selected, programmer not connected",
                " ");
        CommandLineProject();
        return;
    }

    // The connects report no progress of their own: a cancel asked for before or during
    // one ends the start-up after it, before any later step.
    TISPProgrammer& programmer = *m.CurrentProgrammer;
    PollCancel();
    programmer.Connect();
    PollCancel();
    programmer.Disconnect();
    programmer.Connect();
    PollCancel();
    programmer.EcrValue = static_cast<std::uint8_t>(
        m.AppSettings->GetSetting("ENVIRONMENT", "ECRregister", 0).AsInteger() & 0xFF);
    programmer.ApplyEcr();
    ReportDetectedDevice();

    CommandLineProject();
}

void TStartUp::CommandLineProject() {
    TMain& m = main_;
    if (commandLine_.empty())
        return;
    // The keyword in any letter case; the path keeps its own, since file names differ by case.
    const std::string& argument = commandLine_.front();
    if (!SameText(std::string_view(argument).substr(0, ProjectKeyword.size()), ProjectKeyword))
        return;
    const std::string path = argument.substr(ProjectKeyword.size());
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        m.FailOp("Project file specified in commandline not found!");
        return;
    }
    if (!LoadWorkspace)
        return;
    m.StartOp("Loading Workspace");
    if (!LoadWorkspace(path))
        return;
    m.WorkspaceFile = path;
    m.CurrentProgrammer->SaveSettings();
    m.EndOp("Workspace loaded successfully");
}

void TStartUp::SwitchDevice(std::string_view deviceName, std::string_view hardwareName) {
    TMain& m = main_;
    m.StartOp("Attempting to switch to Device:" + std::string(deviceName) +
              " Hardware:" + std::string(hardwareName));
    if (!m.CurrentProject)
        m.CurrentProject = std::make_unique<TZorvaProject>();
    if (!hardwareName.empty() || !m.CurrentProgrammer)
        ReplaceProgrammer(hardwareName);
    const TDevice& device = ChooseDevice(deviceName);
    AssignDevice(device);
    ReplaceFuseFrame(device);
    ShowDevicePages(device);
    ApplyDeviceLinkRules(device);
    m.CurrentProgrammer->SaveSettings();
}

// A new programmer of the named hardware (the first one for an unknown name), and the
// selectors' lists for it. The old frame and programmer go first: both refer to the device.
void TStartUp::ReplaceProgrammer(std::string_view hardwareName) {
    TMain& m = main_;
    if (m.FuseFrame) {
        m.FuseFrame.reset();
        m.View().FuseFrameChanged();
    }
    if (m.CurrentProgrammer) {
        m.CurrentProgrammer->Disconnect();
        m.CurrentProgrammer.reset();
    }
    std::string name(hardwareName);
    int index = main_.Context().Hardware.FindHardware(name);
    if (index == -1) {
        index = 0;
        name = main_.Context().Hardware.GetHardware(0).Name;
    }
    m.CurrentProgrammer = main_.Context().Hardware.CreateHardware(index);
    TISPProgrammer& created = *m.CurrentProgrammer;
    created.HardwareName = name;
    created.Settings = m.AppSettings.get();
    created.UIService = &m.UI();
    created.InformationDialog = InformationDialog;
    created.OnStatusLine = [&m](const std::string& line) {
        m.StatusLog.Items.push_back(line);
        m.View().LogChanged();
    };
    // Asked in the selector's own order, the names need no sort there.
    m.DeviceSelector.SetItems(catalogue_.DeviceNames(
        created.HardwareMask(), m.DeviceSelector.Sorted && m.DeviceSelector.NaturalOrder
                                    ? TNameOrder::Natural
                                    : TNameOrder::Text));
    m.HardwareSelector.SetItems(main_.Context().Hardware.HardwareNames());
    m.View().SelectorsChanged();
}

// The named device if the programmer serves it, else the first one it serves.
const TDevice& TStartUp::ChooseDevice(std::string_view deviceName) const {
    const TISPProgrammer& programmer = *main_.CurrentProgrammer;
    const THardwareMask mask = programmer.HardwareMask();
    const TDevice* device = catalogue_.FindDevice(deviceName, mask);
    if (!device)
        device = catalogue_.FirstDevice(mask);
    if (!device)
        throw EISPException("No device of the catalogue suits this programmer", false, {},
                            programmer.HardwareName);
    return *device;
}

void TStartUp::AssignDevice(const TDevice& device) {
    TMain& m = main_;
    // The viewers let go of the buffers while they are resized, and show them again from
    // their top: the old cursor and first line mean nothing for another device.
    m.ShowViewerBuffers(nullptr, nullptr);
    m.CurrentProject->AssignDevice(device);
    TISPProgrammer& programmer = *m.CurrentProgrammer;
    programmer.SetDevice(device);
    programmer.LoadSettings();
}

void TStartUp::ReplaceFuseFrame(const TDevice& device) {
    TMain& m = main_;
    // Help texts first, then the default of every byte the option set announces.
    m.FuseFrame = Own(CreateFuseFrame(device, m.UI()));
    ShowDeviceDefaults(*m.FuseFrame, device, m.CurrentProgrammer->HardwareMask());
    m.View().FuseFrameChanged();
    m.CurrentProgrammer->OnProgress = [&m](std::int32_t position, std::int32_t maximum) {
        m.ProgressPoll(position, maximum);
    };
}

// The memory pages the device has, its buffers in the viewers, the selectors on the new pair,
// and the Flash page shown.
void TStartUp::ShowDevicePages(const TDevice& device) {
    TMain& m = main_;
    TTabSheet& flashTab = m.Page("FlashTab");
    TTabSheet& eepromTab = m.Page("EEPROMTab");
    const bool hasEeprom = device.EepromSize > 0;
    const bool hasFlash = device.FlashSize > 0;
    eepromTab.Enabled = eepromTab.Visible = eepromTab.TabVisible = hasEeprom;
    flashTab.Enabled = flashTab.Visible = hasFlash;
    m.ShowViewerBuffers(hasFlash ? &m.CurrentProject->FlashBuffer : nullptr,
                        hasEeprom ? &m.CurrentProject->EEPROMBuffer : nullptr);

    const int flashIndex = m.Tabs.IndexOfName("FlashTab");
    m.Tabs.ActivePageIndex = flashIndex;
    const int hardwareIndex =
        main_.Context().Hardware.FindHardware(m.CurrentProgrammer->HardwareName);
    m.HardwareSelector.ItemIndex =
        hardwareIndex < static_cast<int>(m.HardwareSelector.Items.size()) ? hardwareIndex : -1;
    m.DeviceSelector.SelectText(device.Name);
    m.View().SelectorsChanged();
    // Shown again as a tab and made active, so its show handler sets the caption.
    flashTab.TabVisible = false;
    flashTab.TabVisible = true;
    m.TabsChange(flashIndex);
}

// The speed a slow device needs or a device is fixed at, and a board's own reset delay.
void TStartUp::ApplyDeviceLinkRules(const TDevice& device) {
    TMain& m = main_;
    const THardwareMask mask = m.CurrentProgrammer->HardwareMask();
    if (device.HasCapability(mask, dcSlowDevice)) {
        main_.Context().Link.SckSpeed = 1;
        m.SetStatusMessage({}, smBusy, SlowDeviceHint);
    } else {
        main_.Context().Link.SckSpeed = 0;
    }
    if (device.FixedSckSpeed >= 0)
        main_.Context().Link.SckSpeed = device.FixedSckSpeed;
    if (device.ResetDelay > 0)
        main_.Context().Link.ResetDelay = device.ResetDelay;
}

void TStartUp::PollCancel() {
    main_.ProgressPoll(-1, -1);
}

const TDevice* TStartUp::OtherDevice(std::string_view signature) const {
    const TISPProgrammer* programmer = main_.CurrentProgrammer.get();
    const TDevice* selected = programmer ? programmer->Device : nullptr;
    if (!selected || selected->IsKnownSignature(signature))
        return nullptr;
    const TDevice* detected = catalogue_.FindDeviceBySignature(signature);
    return detected == selected ? nullptr : detected;
}

std::string TStartUp::WrongDeviceText(const TDevice& detected, std::string_view signature,
                                      const TDevice& selected) {
    return "Wrong Device: Detected Device " + detected.Name + " with Signature " +
           std::string(signature) + " is not the selected " + selected.Name;
}

void TStartUp::ReportDetectedDevice() {
    std::string signature;
    main_.CurrentProgrammer->ReadSignature(signature);
    // Closing the operation would forget a cancel asked for while the programmer connected.
    PollCancel();
    if (const TDevice* detected = OtherDevice(signature)) {
        main_.WarnOp("ISP Initialized; " +
                         WrongDeviceText(*detected, signature, *main_.CurrentProgrammer->Device),
                     "Select the detected device, or check the target's wiring");
        return;
    }
    main_.EndOp("ISP Initialized; Detected Device: " + DeviceNameFromSignature(signature) +
                    " with Signature: " + signature,
                DetectedDeviceHint);
}

void TStartUp::DeviceSelectorChange() {
    TMain& m = main_;
    const TISPProgrammer* programmer = m.CurrentProgrammer.get();
    if (programmer && programmer->Device && m.HardwareSelector.Text() == programmer->HardwareName &&
        m.DeviceSelector.Text() == programmer->Device->Name)
        return;
    // The switch clears both buffers: edits typed into a viewer are asked for first, and a
    // No puts the selectors back on what is in use.
    if (!m.ConfirmDiscardEdits(true, true, "Switch the device")) {
        if (programmer && programmer->Device) {
            m.DeviceSelector.SelectText(programmer->Device->Name);
            m.HardwareSelector.SelectText(programmer->HardwareName);
            m.View().SelectorsChanged();
        }
        return;
    }
    SwitchDevice(m.DeviceSelector.Text(), m.HardwareSelector.Text());
    m.CurrentProgrammer->Connect();
    ReportDetectedDevice();
}

void TStartUp::HardwareSelectorChange() {
    DeviceSelectorChange();
}

std::string TStartUp::DeviceNameFromSignature(std::string_view signature) const {
    return catalogue_.DeviceNameFromSignature(signature);
}

void TStartUp::SaveEnvironment() {
    TMain& m = main_;
    // Before the start-up loaded the environment there is nothing to store, and saving the
    // empty store would erase what the registry holds.
    if (!environmentLoaded_)
        return;
    TISPSettings& settings = *m.AppSettings;
    if (m.CurrentProject && m.CurrentProject->Device())
        settings.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore,
                            m.CurrentProject->Device()->Name);
    TISPProgrammer* programmer = m.CurrentProgrammer.get();
    if (programmer)
        settings.PutSetting("ENVIRONMENT", "LASTHARDWARE", EnvironmentStore,
                            programmer->HardwareName);
    if (programmer && !Connect) {
        // The ECR value was never read from the port: the stored one stays.
        programmer->SaveSettings();
    } else if (programmer) {
        settings.PutSetting("ENVIRONMENT", "ECRregister", EnvironmentStore,
                            static_cast<int>(programmer->EcrValue));
        // A board that stopped answering must not keep the window open or the settings
        // unsaved: every step is tried, the first failure is logged.
        std::string failure;
        auto attempt = [&failure](auto&& step) {
            try {
                step();
            } catch (const std::exception& e) {
                if (failure.empty())
                    failure = e.what();
            }
        };
        attempt([&] { programmer->LeaveProgMode(); });
        attempt([&] { programmer->RestoreEcr(); });
        attempt([&] { programmer->Disconnect(); });
        if (!failure.empty())
            m.FailOp(failure);
    }
    settings.SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    if (const std::string failure = settings.RegistryReadFailure(); !failure.empty())
        m.FailOp("Settings not saved: " + failure);
    m.ShowViewerBuffers(nullptr, nullptr);
    m.CurrentProgrammer.reset();
    m.CurrentProject.reset();
}

} // namespace zel
