#pragma once
// Projects on the main window: File "Load Project Settings" and "Save Project Settings" (a
// .prj INI file through the settings store's project store), the start-up's project named
// on the command line, and File "Import old QUORIX projects" (a project kept as a registry
// key by old editions, picked in the stored-configuration chooser). A project restores the
// hardware, the device, both program files, the fuses and lock bits, the serial-number and
// calibration settings and the auto-program options. Installed by the window model:
//
//     TProjectCommands projects(main, commands, files);   // then projects.Attach()

#include "projects/LoadConfigForm.h"
#include "projects/ProjectFile.h"

#include <functional>
#include <string>
#include <string_view>

namespace zel {

class TMain;
class TMainCommands;
class TFileMenuCommands;
struct TAction;
class TDevice;

class TProjectCommands {
public:
    TProjectCommands(TMain& main, TMainCommands& commands, TFileMenuCommands& files);
    ~TProjectCommands();
    TProjectCommands(const TProjectCommands&) = delete;
    TProjectCommands& operator=(const TProjectCommands&) = delete;

    // Sets and clears the handlers of the two actions, the import entry and the start-up's
    // project step.
    void Attach();
    void Detach();

    // True: a load whose program file changed since the project was saved fails (batch mode
    // without --accept-changed-files); false: the load says so and goes on.
    bool RefuseChangedFiles = false;
    // Reads a registry export file into the settings registry (the chooser's import button);
    // none leaves the button disabled.
    std::function<bool(const std::string& path)> ImportRegistryExport;

    // Execute handlers and update rules.
    void LoadWorkSpaceExecute();
    void SaveWorkspaceExecute();
    void ImportOldProjectsClick();
    void LoadUpdate(TAction& action) const;
    void SaveUpdate(TAction& action) const;

    // The project load as the commands and the start-up run it ("Loading Project" ...
    // "Project Load Complete"); false when it stopped with a failure line of its own.
    bool LoadProject(const std::string& path);
    // The project save; false after the failure line (nothing was written).
    bool SaveProject(const std::string& path);
    // The import of the old project at a registry key path.
    void ImportProject(const std::string& keyPath);

    // Told when a load put new settings into the store (auto program reads its options).
    std::function<void()> OnLoaded;

    TLoadConfigForm ConfigForm; // the chooser of the import

private:
    // A project dialog, in the folder last used while no project was loaded or saved.
    TFileDialogRequest DialogRequest(std::string_view title) const;
    const TDevice* Device() const;
    // Both loads: the device switch with a line of its own for names it does not know.
    void SwitchToProjectDevice();
    void HandFusesToFrame();
    void ShowBuffers();
    void Connect();
    void Note(const std::string& line);

    TMain& main_;
    TMainCommands& commands_;
    TFileMenuCommands& files_;
};

} // namespace zel
