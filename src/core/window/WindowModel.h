#pragma once
// TWindowModel: the whole model of the main window in one object. It owns TMain (actions,
// menus, pages, status log, the memory viewers' models, the about box) and the command
// groups that give TMain's actions their work: the start-up and device commands with the
// "Information" text dialog, the File commands, auto program with the self-test, and the
// project commands. Every action, menu entry and hot key is in place once it is constructed,
// so a view built afterwards finds the whole window and never has to build its menus again.
// Both programs get theirs from the session:
//
//     TWindowModel& model = session.Window();
//     zel::gui::MainWindow window(model.Main);      // or the batch front end's view
//
// A new command group is one more member here, constructed after TMain (see its Attach).

#include "app/MainForm.h"
#include "commands/AutoProgramCommands.h"
#include "commands/FileMenuCommands.h"
#include "commands/MainCommands.h"
#include "commands/ProjectCommands.h"

#include <string>

namespace zel {

class TWindowModel {
public:
    TWindowModel(TSessionContext& context, IUIService& ui, std::string programFolder,
                 std::string version, TMainCommandsConfig commands);
    TWindowModel(const TWindowModel&) = delete;
    TWindowModel& operator=(const TWindowModel&) = delete;

    // Declared in construction order; the command groups go before TMain.
    TMain Main;
    TMainCommands Commands;           // start-up, device switch, Device menu, "Information" dialog
    TFileMenuCommands Files;          // File menu and the memory pop-ups' buffer commands
    TAutoProgramCommands AutoProgram; // F5, its options dialog and the self-test routine
    TProjectCommands Projects;        // project load and save, the import of old projects
};

} // namespace zel
