#include "window/WindowModel.h"

#include <utility>

namespace zel {

TWindowModel::TWindowModel(TSessionContext& context, IUIService& ui, std::string programFolder,
                           std::string version, TMainCommandsConfig commands)
    : Main(context, ui, std::move(programFolder), std::move(version), commands.Menus),
      Commands(Main, std::move(commands)), Files(Main),
      AutoProgram(Main, Commands.Commands, Commands.Tools, Files), Projects(Main, Commands, Files) {
    Files.Attach();
    AutoProgram.Attach();
    Projects.Attach();
}

} // namespace zel
