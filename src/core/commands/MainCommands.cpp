#include "commands/MainCommands.h"

#include "app/MainForm.h"

#include <vector>

namespace zel {

TMainCommands::TMainCommands(TMain& main, TMainCommandsConfig config)
    : StartUp(main, config.Catalogue ? *config.Catalogue : DeviceCatalogue(),
              std::move(config.CommandLine)),
      Commands(main, StartUp, config.Launcher), Tools(main), InformationText(main.UI()),
      main_(main) {
    Commands.MakeLptDriver = std::move(config.MakeLptDriver);
    StartUp.InformationDialog = &InformationText;
    StartUp.Connect = config.Connect;
    main.InitialiseProgrammer = [this] { StartUp.InitialiseProgrammer(); };
    main.SaveEnvironment = [this] { StartUp.SaveEnvironment(); };
    main.DeviceSelector.OnChange = [this] { StartUp.DeviceSelectorChange(); };
    main.HardwareSelector.OnChange = [this] { StartUp.HardwareSelectorChange(); };
    main.ApplicationHotKeys.push_back(
        {EcrSearchHotKeyName, "Ctrl+Alt+Z", [this] { Commands.EcrSearchHotKey(); }});
    Commands.Attach();
    Tools.Attach();
    main.UpdateActions();
}

TMainCommands::~TMainCommands() {
    Tools.Detach();
    Commands.Detach();
    main_.InitialiseProgrammer = nullptr;
    main_.SaveEnvironment = nullptr;
    main_.DeviceSelector.OnChange = nullptr;
    main_.HardwareSelector.OnChange = nullptr;
    std::erase_if(main_.ApplicationHotKeys,
                  [](const TApplicationHotKey& key) { return key.Name == EcrSearchHotKeyName; });
}

void TMainCommands::ApplicationHotKey() {
    for (const TApplicationHotKey& key : main_.ApplicationHotKeys)
        if (key.Name == EcrSearchHotKeyName)
            main_.UserHotKey(key);
}

std::unique_ptr<TMainCommands> AttachDeviceCommands(TMain& main, TMainCommandsConfig config) {
    return std::make_unique<TMainCommands>(main, std::move(config));
}

} // namespace zel
