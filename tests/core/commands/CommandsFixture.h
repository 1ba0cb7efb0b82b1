#pragma once
// TMain headless with the start-up and device commands installed: a fake window, scripted
// answers and a fresh session context on the virtual clock and an in-memory registry, with
// the simulated board on the parallel port.

#include "app/MainForm.h"
#include "app/MainView.h"
#include "base/Clock.h"
#include "base/ProcessLauncher.h"
#include "commands/MainCommands.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "devices/DeviceObj.h"
#include "programmer/HardwareRegistry.h"
#include "settings/MemoryRegistry.h"
#include "sim/SimBoard.h"
#include "sim/SimParallelPort.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zel::test {

inline constexpr const char* Lpt = "AVR ZEL ISP (LPT)";
inline constexpr const char* Com = "AVR ZEL ISP (COM)";
inline const std::string EnvKey = std::string(EnvironmentRegistryPath) + "\\ENVIRONMENT";

// The window: counts what TMain asks of it and runs the test's input at the points where
// an operation processes pending messages.
class TFakeWindow : public IMainView {
public:
    int Beeps = 0;
    int ViewerRepaints = 0;
    std::function<void()> OnPump;
    void Beep() override { ++Beeps; }
    void ViewersChanged() override { ++ViewerRepaints; }
    void ProcessPendingMessages() override {
        if (OnPump)
            OnPump();
    }
};

// Records the programs started and runs a test's stand-in for them.
class TFakeLauncher : public IProcessLauncher {
public:
    std::vector<std::vector<std::string>> Started;
    std::function<void()> WhileRunning; // what the "updater" does before it ends
    bool Fails = false;

    std::unique_ptr<IStartedProcess> Start(const std::vector<std::string>& argv) override {
        if (Fails)
            throw EProcessStart(argv.front() + ": No such file or directory");
        Started.push_back(argv);
        struct Process : IStartedProcess {
            std::function<void()> run;
            int WaitForExit() override {
                if (run)
                    run();
                return 0;
            }
        };
        auto process = std::make_unique<Process>();
        process->run = WhileRunning;
        return process;
    }
};

class CommandsTest : public ::testing::Test {
protected:
    CommandsTest() : folder(MakeFolder()) {
        OnVirtualTime(context, clock);
        context.UseRegistry(&registry);
        context.Link.ResetDelay = 50;
        context.Link.PartialWrite = true;
    }
    ~CommandsTest() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    static std::filesystem::path MakeFolder() {
        static int n = 0;
        auto dir = std::filesystem::temp_directory_path() /
                   ("zel-commands-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(dir);
        return dir;
    }

    // The board on LPT1, its target the catalogue device `chip`.
    void Board(const std::string& chip, const std::string& faults = {}) {
        board = sim::TSimBoard::ForDeviceName(chip, sim::ParseSimFaults(faults));
        board->KeepLog();
        auto kit = std::make_unique<sim::TSimParallelPort>(clock, *board);
        port = kit.get();
        context.SetLptDriver(std::move(kit));
    }
    void Board(const TDevice& chip) {
        board = sim::TSimBoard::ForDevice(chip);
        board->KeepLog();
        auto kit = std::make_unique<sim::TSimParallelPort>(clock, *board);
        port = kit.get();
        context.SetLptDriver(std::move(kit));
    }

    void StoreEnvironment(const std::string& device, const std::string& hardware,
                          const std::string& ecr = {}) {
        registry.WriteString(EnvKey, "LASTDEVICE", device);
        registry.WriteString(EnvKey, "LASTHARDWARE", hardware);
        if (!ecr.empty())
            registry.WriteString(EnvKey, "ECRregister", ecr);
    }
    std::string Stored(const char* name) const {
        return registry.ReadString(EnvKey, name).value_or("<none>");
    }

    // Creates the window's model with the commands installed (not yet started).
    void Create(std::vector<std::string> commandLine = {}, const TDeviceList* catalogue = nullptr,
                bool connect = true) {
        main = std::make_unique<TMain>(context, ui, folder.string(), "1.2.3");
        main->SetView(&window);
        TMainCommandsConfig config;
        config.CommandLine = std::move(commandLine);
        config.Launcher = &launcher;
        config.Catalogue = catalogue;
        config.Connect = connect;
        commands = AttachDeviceCommands(*main, std::move(config));
    }
    // The window is on screen: the queued start-up message arrives.
    void Start() {
        main->Dispatch([this] { main->WMStartup(); }, "WMStartup");
    }
    // Board with `chip`, stored device and hardware, started.
    void StartWith(const std::string& device, const std::string& chip = {}) {
        Board(chip.empty() ? device : chip);
        StoreEnvironment(device, Lpt);
        Create();
        Start();
    }

    TAction& Action(const char* name) { return main->Actions[name]; }
    bool Enabled(const char* name) {
        TAction& action = Action(name);
        action.Update();
        return action.Enabled;
    }
    // The user runs an action (menu, shortcut or button).
    void Run(const char* name) { main->UserExecute(Action(name)); }
    void Choose(TComboBox& box, const std::string& item) {
        const int index = box.IndexOf(item);
        ASSERT_GE(index, 0) << item;
        main->UserSelect(box, index);
    }

    const std::vector<std::string>& Lines() const { return main->StatusLog.Items; }
    std::string LastLine() const { return Lines().empty() ? "" : Lines().back(); }
    // Lines added since `from`.
    std::vector<std::string> LinesFrom(std::size_t from) const {
        return {Lines().begin() + static_cast<std::ptrdiff_t>(from), Lines().end()};
    }
    std::string Hint() const { return main->HintLabel.Caption; }
    std::string ActivePage() const {
        const TTabSheet* page = main->Tabs.ActivePage();
        return page ? page->Name : "";
    }
    const TDevice& Device(const std::string& name) const {
        const TDevice* device = DeviceCatalogue().FindDevice(name, 4);
        if (!device)
            throw std::runtime_error("no device " + name);
        return *device;
    }
    THexList& Flash() { return main->CurrentProject->FlashBuffer; }
    THexList& Eeprom() { return main->CurrentProject->EEPROMBuffer; }
    static void Fill(THexList& image, std::uint32_t from, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            image.SetValue(from + i, std::uint8_t((from + i) * 13 + 5) == 0xFF
                                         ? 0x11
                                         : std::uint8_t((from + i) * 13 + 5));
    }

    std::filesystem::path folder;
    TVirtualClock clock;
    TMemoryRegistry registry;
    TScriptedUIService ui;
    TFakeWindow window;
    TFakeLauncher launcher;
    std::unique_ptr<sim::TSimBoard> board;
    sim::TSimParallelPort* port = nullptr;
    // After the board, so the kit on it goes first; before what uses it.
    TSessionContext context;
    std::unique_ptr<TMain> main;
    std::unique_ptr<TMainCommands> commands;
};

} // namespace zel::test
