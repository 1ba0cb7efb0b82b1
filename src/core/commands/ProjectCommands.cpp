// Project load and save, the command line's project and the import of old projects.
#include "commands/ProjectCommands.h"

#include "app/ActionNames.h"
#include "app/MainForm.h"
#include "buffers/FileLoader.h"
#include "commands/FileMenuCommands.h"
#include "commands/MainCommands.h"
#include "fuses/BaseFuseFrame.h"
#include "programmer/HardwareRegistry.h"
#include "settings/IniFile.h"
#include "tools/SerialNumbers.h"

namespace zel {

namespace {

constexpr std::string_view DefaultFuses = "11111111";

std::string Config(const TISPSettings& settings, std::string_view ident,
                   std::string_view fallback = {}) {
    return settings.GetSetting(ConfigSection, ident, fallback).AsString();
}

// The store every entry of a section has (the first one's), or none.
std::optional<std::uint8_t> SectionStore(const TISPSettings& settings, std::string_view section) {
    for (const TSetting& entry : settings.Entries())
        if (entry.Section == section)
            return entry.Store;
    return std::nullopt;
}

} // namespace

TProjectCommands::TProjectCommands(TMain& main, TMainCommands& commands, TFileMenuCommands& files)
    : ConfigForm(main.UI(), main.Context().Registry()), main_(main), commands_(commands),
      files_(files) {}

TProjectCommands::~TProjectCommands() {
    Detach();
}

// ---- wiring

void TProjectCommands::Attach() {
    TAction& load = main_.Actions[actions::LoadWorkSpace];
    load.OnExecute = [this] { LoadWorkSpaceExecute(); };
    load.OnUpdate = [this](TAction& self) { LoadUpdate(self); };
    TAction& save = main_.Actions[actions::SaveWorkspace];
    save.OnExecute = [this] { SaveWorkspaceExecute(); };
    save.OnUpdate = [this](TAction& self) { SaveUpdate(self); };
    if (TMenuItem* item = main_.MainMenu.Find("ImportOldProjects1")) {
        item->OnClick = [this] { ImportOldProjectsClick(); };
        item->OnUpdate = [this](TMenuItem& self) {
            self.Enabled = !main_.Busy && main_.CurrentProject != nullptr &&
                           main_.UI().CanShow(typeid(ConfigForm));
        };
    }
    commands_.StartUp.LoadWorkspace = [this](const std::string& path) { return LoadProject(path); };
    main_.UpdateActions();
}

void TProjectCommands::Detach() {
    for (const char* name : {actions::LoadWorkSpace, actions::SaveWorkspace})
        if (TAction* action = main_.Actions.Find(name)) {
            action->OnExecute = nullptr;
            action->OnUpdate = nullptr;
            action->Enabled = false;
        }
    if (TMenuItem* item = main_.MainMenu.Find("ImportOldProjects1")) {
        item->OnClick = nullptr;
        item->OnUpdate = nullptr;
        item->Enabled = false;
    }
    commands_.StartUp.LoadWorkspace = nullptr;
}

// ---- update rules

void TProjectCommands::LoadUpdate(TAction& action) const {
    // After the start-up made the project: before it, the environment is not loaded yet.
    action.Enabled = !main_.Busy && main_.CurrentProject != nullptr;
}

void TProjectCommands::SaveUpdate(TAction& action) const {
    action.Enabled = main_.CanRunCommand() && Device() != nullptr && main_.FuseFrame != nullptr;
}

// ---- commands

TFileDialogRequest TProjectCommands::DialogRequest(std::string_view title) const {
    TFileDialogRequest request = ProjectDialogRequest(title, main_.WorkspaceFile);
    // Without a project of this session the dialog opens where the last file was chosen.
    if (main_.WorkspaceFile.empty())
        request.InitialDir = files_.Recent().LastFolder();
    return request;
}

void TProjectCommands::LoadWorkSpaceExecute() {
    const auto chosen = main_.UI().OpenFileDialog(DialogRequest("Load Project Settings"));
    if (!chosen)
        return;
    files_.Recent().SetLastFolderOf(chosen->FileName);
    // The project's files and device replace both buffers.
    if (!main_.ConfirmDiscardEdits(true, true, "Load the project"))
        return;
    main_.StartOp("Loading Workspace");
    if (!LoadProject(chosen->FileName))
        return;
    main_.WorkspaceFile = chosen->FileName;
    main_.EndOp("Workspace loaded successfully");
}

void TProjectCommands::SaveWorkspaceExecute() {
    const auto chosen = main_.UI().SaveFileDialog(DialogRequest("Save Project Settings"));
    if (!chosen)
        return;
    files_.Recent().SetLastFolderOf(chosen->FileName);
    main_.StartOp("Saving Workspace");
    if (!SaveProject(chosen->FileName))
        return;
    main_.WorkspaceFile = chosen->FileName;
    main_.EndOp("Workspace Saved successfully");
}

void TProjectCommands::ImportOldProjectsClick() {
    ConfigForm.ImportRegistryExport = ImportRegistryExport;
    std::string key;
    if (!ConfigForm.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Load, key))
        return;
    ImportProject(key);
}

// ---- what the loads share

const TDevice* TProjectCommands::Device() const {
    return main_.CurrentProject ? main_.CurrentProject->Device() : nullptr;
}

void TProjectCommands::Note(const std::string& line) {
    main_.StatusLog.Items.push_back(line);
    main_.View().LogChanged();
}

void TProjectCommands::SwitchToProjectDevice() {
    const TISPSettings& settings = *main_.AppSettings;
    const std::string device = Config(settings, "DEVICE");
    const std::string hardware = Config(settings, "HARDWARE");
    // The switch falls back on names it does not find; the user is told which, first.
    std::string used = hardware;
    if (!hardware.empty() && main_.Context().Hardware.FindHardware(hardware) == -1) {
        used = main_.Context().Hardware.GetHardware(0).Name;
        Note("Project hardware \"" + hardware + "\" is not known: " + used +
             " is selected instead");
    } else if (hardware.empty()) {
        used = main_.CurrentProgrammer ? main_.CurrentProgrammer->HardwareName
                                       : main_.Context().Hardware.GetHardware(0).Name;
    }
    const THardwareMask mask = main_.Context().Hardware.GetHardwareByName(used).HardwareMask;
    const TDeviceList& catalogue = commands_.StartUp.Catalogue();
    if (!catalogue.FindDevice(device, mask)) {
        const TDevice* first = catalogue.FirstDevice(mask);
        Note((device.empty() ? std::string("Project names no device")
                             : "Project device \"" + device + "\" is not known for " + used) +
             ": " + (first ? first->Name : std::string("no device")) + " is selected instead");
    }
    commands_.StartUp.SwitchDevice(device, hardware);
}

void TProjectCommands::HandFusesToFrame() {
    const TDevice* device = Device();
    if (!device || !main_.FuseFrame || !main_.CurrentProgrammer)
        return;
    const TISPSettings& settings = *main_.AppSettings;
    const TDeviceOptions* options = device->FindOptions(main_.CurrentProgrammer->HardwareMask());
    const auto has = [options](TDeviceCapabilities flag) {
        return options != nullptr && (options->Capabilities & flag) != 0;
    };
    TBaseFuseForm& frame = *main_.FuseFrame;
    if (has(dcWriteFuses) && options->LowFuse)
        frame.SetLowFuses(options->LowFuse->WriteMap, Config(settings, "FUSES", DefaultFuses));
    if (has(dcExtFuses) && options->ExtFuse)
        frame.SetExtFuses(options->ExtFuse->WriteMap, Config(settings, "EXTFUSES", DefaultFuses));
    const std::string lockMap =
        options && options->LockBits ? options->LockBits->WriteMap : std::string("11111UT1");
    frame.SetLockBits(lockMap, Config(settings, "LOCKBITS", DefaultFuses));
    if (has(dcHighFuses) && options->HighFuse)
        frame.SetHighFuses(options->HighFuse->WriteMap,
                           Config(settings, "HIGHFUSES", DefaultFuses));
    main_.View().FuseFrameChanged();
}

void TProjectCommands::ShowBuffers() {
    main_.RepaintViewers();
    main_.FlashTabShow();
    main_.View().ProcessPendingMessages();
}

void TProjectCommands::Connect() {
    if (!commands_.StartUp.Connect) {
        main_.EndOp("Offline: " + Device()->Name + " selected, programmer not connected", " ");
        return;
    }
    main_.CurrentProgrammer->Connect();
    commands_.StartUp.ReportDetectedDevice();
}

// ---- project load

bool TProjectCommands::LoadProject(const std::string& path) {
    TMain& m = main_;
    if (!m.CurrentProject)
        m.CurrentProject = std::make_unique<TZorvaProject>();
    m.StartOp("Loading Project");
    TISPSettings& settings = *m.AppSettings;
    // The file's options replace those held, never update them.
    settings.DeleteSection(EnvironmentStore, AutoProgramSectionName);
    settings.LoadStore(path, true, ProjectStore);
    settings.MoveSection(AutoProgramSectionName, EnvironmentStore);
    settings.MoveSection(ProjectSection, EnvironmentStore);
    if (TIniFile(path).ReadInteger(ProjectSection, VersionIdent, 0) == 0)
        settings.PutSetting(ProjectSection, VersionIdent, EnvironmentStore, 1);

    // Program files that changed since the save: the job would program something else.
    bool changed = false;
    for (const TProjectMemory memory : {TProjectMemory::Flash, TProjectMemory::EEPROM}) {
        const std::string file = Config(settings, ProjectFileIdent(memory));
        if (file.empty() || !PinnedFileChanged(settings, memory, file))
            continue;
        changed = true;
        if (RefuseChangedFiles)
            m.FailOp(ChangedFileMessage(memory, file));
        else
            Note(ChangedFileMessage(memory, file));
    }
    if (changed && RefuseChangedFiles)
        return false;

    SwitchToProjectDevice();
    const TDevice& device = *Device();
    TZorvaProject& project = *m.CurrentProject;
    const std::string flashFile = Config(settings, "FLASHFILE");
    const std::string eepromFile = Config(settings, "EEPROMFILE");
    // The names the Load dialogs open on and Reload reads, loaded or not. A device without
    // EEPROM keeps the old EEPROM buffer whole, its name too.
    if (!flashFile.empty() && device.FlashSize > 0)
        project.FlashBuffer.FileName = flashFile;
    if (!eepromFile.empty() && device.EepromSize > 0)
        project.EEPROMBuffer.FileName = eepromFile;

    const auto load = [&](TMemoryKind memory, const std::string& file, THexList& buffer) {
        const TFileCommandResult result = LoadMemoryFile(memory, file, buffer, files_.LoadOptions);
        if (result.Ok)
            m.EndOp(result.Message);
        else
            m.FailOp(result.Message);
        if (result.ShowFile)
            files_.ShowLoadedFile(memory, file, memory == TMemoryKind::Flash);
        else
            m.RepaintViewers();
    };
    if (!eepromFile.empty() && device.EepromSize > 0)
        load(TMemoryKind::EEPROM, eepromFile, project.EEPROMBuffer);
    if (!flashFile.empty() && device.FlashSize > 0)
        load(TMemoryKind::Flash, flashFile, project.FlashBuffer);

    m.CurrentProgrammer->LoadSettings();
    HandFusesToFrame();
    TSerialNumberSettings serial;
    serial.Load(settings);
    commands_.Tools.SerialNumberForm.SetSettings(serial);
    if (OnLoaded)
        OnLoaded();
    ShowBuffers();
    Connect();
    m.EndOp("Project Load Complete");
    return true;
}

// ---- project save

bool TProjectCommands::SaveProject(const std::string& path) {
    TMain& m = main_;
    const TDevice* device = Device();
    if (!device || !m.CurrentProgrammer || !m.FuseFrame)
        return false;
    TISPSettings& settings = *m.AppSettings;
    TISPProgrammer& programmer = *m.CurrentProgrammer;
    // The programmer's own settings belong to the environment, not to the file.
    programmer.SaveSettings();
    settings.PutSetting(ConfigSection, "DEVICE", ProjectStore, device->Name);
    settings.PutSetting(ConfigSection, "HARDWARE", ProjectStore, programmer.HardwareName);
    // An empty name leaves what the store holds: the file of an earlier project stays named.
    const TZorvaProject& project = *m.CurrentProject;
    if (device->EepromSize > 0 && !project.EEPROMFileName().empty())
        settings.PutSetting(ConfigSection, "EEPROMFILE", ProjectStore, project.EEPROMFileName());
    if (!project.FlashFileName().empty())
        settings.PutSetting(ConfigSection, "FLASHFILE", ProjectStore, project.FlashFileName());
    for (const TProjectMemory memory : {TProjectMemory::Flash, TProjectMemory::EEPROM}) {
        const std::string file = Config(settings, ProjectFileIdent(memory));
        if (!file.empty())
            StorePin(settings, memory, file);
    }

    const TDeviceOptions* options = device->FindOptions(programmer.HardwareMask());
    const auto has = [options](TDeviceCapabilities flag) {
        return options != nullptr && (options->Capabilities & flag) != 0;
    };
    TBaseFuseForm& frame = *m.FuseFrame;
    if (has(dcWriteFuses))
        settings.PutSetting(ConfigSection, "FUSES", ProjectStore, frame.GetLowFuses());
    if (has(dcExtFuses))
        settings.PutSetting(ConfigSection, "EXTFUSES", ProjectStore, frame.GetExtFuses());
    if (has(dcHighFuses))
        settings.PutSetting(ConfigSection, "HIGHFUSES", ProjectStore, frame.GetHighFuses());
    settings.PutSetting(ConfigSection, "LOCKBITS", ProjectStore, ByteToBits(frame.GetLockBits()));
    commands_.Tools.SerialNumberForm.Settings().Store(settings);

    // The file says Version 2, so its idents must be in that numbering.
    TranslateAutoProgramIdents(settings);
    settings.PutSetting(ProjectSection, VersionIdent, ProjectStore, CurrentProjectVersion);
    const std::optional<std::uint8_t> autoStore = SectionStore(settings, AutoProgramSectionName);
    const std::optional<std::uint8_t> versionStore = SectionStore(settings, ProjectSection);
    settings.MoveSection(AutoProgramSectionName, ProjectStore);
    // Version goes into the same one write (after a load it sits in the environment store).
    settings.MoveSection(ProjectSection, ProjectStore);
    try {
        settings.SaveStore(path, true, ProjectStore);
    } catch (const std::exception& e) {
        if (autoStore)
            settings.MoveSection(AutoProgramSectionName, *autoStore);
        if (versionStore)
            settings.MoveSection(ProjectSection, *versionStore);
        m.FailOp(e.what());
        return false;
    }
    if (versionStore)
        settings.MoveSection(ProjectSection, *versionStore);
    settings.PutSetting("ENVIRONMENT", "LASTPROJECT", EnvironmentStore, path);
    return true;
}

// ---- import of an old project

void TProjectCommands::ImportProject(const std::string& keyPath) {
    TMain& m = main_;
    m.StartOp("Loading Workspace");
    if (!m.CurrentProject)
        m.CurrentProject = std::make_unique<TZorvaProject>();
    m.WorkspaceFile = keyPath;
    m.StartOp("Loading Project");
    TISPSettings& settings = *m.AppSettings;
    settings.DeleteSection(EnvironmentStore, AutoProgramSectionName);
    settings.LoadStore(keyPath, false, ProjectStore);
    settings.MoveSection(AutoProgramSectionName, EnvironmentStore);

    SwitchToProjectDevice();
    const TDevice& device = *Device();
    TZorvaProject& project = *m.CurrentProject;
    // Old editions read text formats only: a binary image is refused.
    const auto load = [&](std::string_view what, const std::string& file, THexList& buffer) {
        if (TFileLoader::DetectFileType(file) <= 0) {
            m.UI().MessageDlg(std::string(what) + ": Could not open " + file, TMsgDlgType::mtError,
                              mbOK);
            return;
        }
        TFileLoader::LoadFile(file, buffer);
    };
    const std::string eepromFile = Config(settings, "EEPROMFILE");
    const std::string flashFile = Config(settings, "FLASHFILE");
    if (!eepromFile.empty() && device.EepromSize > 0)
        load("EEPROM", eepromFile, project.EEPROMBuffer);
    if (!flashFile.empty() && device.FlashSize > 0)
        load("Flash", flashFile, project.FlashBuffer);

    m.CurrentProgrammer->LoadSettings();
    HandFusesToFrame();
    if (OnLoaded)
        OnLoaded();
    ShowBuffers();
    Connect();
    m.EndOp("Project Load Complete");
    m.EndOp("Workspace loaded successfully");
}

} // namespace zel
