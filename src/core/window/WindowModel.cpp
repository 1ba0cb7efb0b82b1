#include "window/WindowModel.h"

#include <utility>

namespace zel {

TWindowModel::TWindowModel(IUIService& ui, std::string programFolder, std::string version,
                           TMainCommandsConfig commands)
    : Main(ui, std::move(programFolder), std::move(version)), Commands(Main, std::move(commands)),
      Files(Main) {
    Files.Attach();
}

} // namespace zel
