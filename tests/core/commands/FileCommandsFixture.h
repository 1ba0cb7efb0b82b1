#pragma once
// TMain headless with the File commands attached: scripted dialogs, a fresh session context
// on the virtual clock, a project on a small catalogue device, a programmer that does
// nothing; TMain's two viewer models show the project's buffers as the window's viewers do.

#include "app/MainForm.h"
#include "app/MainView.h"
#include "base/Clock.h"
#include "commands/FileMenuCommands.h"
#include "common/FakeProgrammer.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"
#include "controls/HexWindow.h"
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace zel::test {

// The window as far as these commands use it.
class TFileWindow : public IMainView {
public:
    TMain* Main = nullptr;
    int ViewerRepaints = 0;
    int CaptionChanges = 0;
    std::vector<TCursor> Cursors;               // each cursor TMain showed, in order
    std::function<int(std::string_view)> Width; // the caption font's measure; none: fixed pitch
    bool StatusBar = true;                      // false: a view without a status bar
    bool ShowsBufferSummary() const override { return StatusBar; }
    int TextWidth(std::string_view text) override {
        return Width ? Width(text) : IMainView::TextWidth(text);
    }
    void ViewersChanged() override { ++ViewerRepaints; }
    void CaptionChanged() override { ++CaptionChanges; }
    void CursorChanged() override { Cursors.push_back(Main->Cursor); }
    void ProcessPendingMessages() override {}
};

inline const TDevice& CatalogueDevice(std::string_view name) {
    const TDeviceList& list = DeviceCatalogue();
    for (int i = 0; i < list.DeviceCount(); ++i)
        if (list.DeviceAt(i).Name == name)
            return list.DeviceAt(i);
    throw std::runtime_error("no device " + std::string(name));
}

// 2 KiB Flash, 128 bytes EEPROM.
inline const TDevice& WithEeprom() {
    return CatalogueDevice("AT90S2313");
}
// 2 KiB Flash, no EEPROM.
inline const TDevice& WithoutEeprom() {
    return CatalogueDevice("ATtiny28");
}

class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest()
        : folder(MakeFolder()), main(OnVirtualTime(context, clock), ui, folder.string(), "1.0") {
        window.Main = &main;
        main.SetView(&window);
        main.CurrentProject = std::make_unique<TZorvaProject>();
        main.CurrentProgrammer = std::make_unique<TFakeProgrammer>(context);
        main.CurrentProgrammer->HardwareName = "AVR ZEL ISP (LPT)";
        SelectDevice(WithEeprom());
    }
    ~FileCommandsTest() override {
        files.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void SetUp() override { files = AttachFileCommands(main); }

    // The window measures the caption's text with `width`.
    void MeasureWith(std::function<int(std::string_view)> width) {
        window.Width = std::move(width);
    }
    // The viewers show no buffer (as before a device is chosen).
    void DetachViewers() {
        main.FlashViewer.SetData(nullptr);
        main.EEPROMViewer.SetData(nullptr);
    }

    void SelectDevice(const TDevice& device) {
        main.CurrentProject->AssignDevice(device);
        main.FlashViewer.SetData(&FlashData());
        main.EEPROMViewer.SetData(device.EepromSize > 0 ? &EepromData() : nullptr);
        main.UpdateActions();
    }

    static std::filesystem::path MakeFolder() {
        static int n = 0;
        auto dir = std::filesystem::temp_directory_path() /
                   ("zel-filecommands-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(dir);
        return dir;
    }

    std::string Path(std::string_view name) const { return (folder / name).string(); }
    std::string Write(std::string_view name, std::string_view content) const {
        const std::string path = Path(name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    THexList& FlashData() { return main.CurrentProject->FlashBuffer; }
    THexList& EepromData() { return main.CurrentProject->EEPROMBuffer; }
    THexList& Buffer(TMemoryKind m) { return m == TMemoryKind::Flash ? FlashData() : EepromData(); }
    THexWindow& Viewer(TMemoryKind m) {
        return m == TMemoryKind::Flash ? main.FlashViewer : main.EEPROMViewer;
    }

    TAction& Action(std::string_view name) { return main.Actions[name]; }
    bool Enabled(std::string_view name) {
        main.UpdateActions();
        return Action(name).Enabled;
    }
    // Runs a command the way the user does.
    void Run(std::string_view action) { main.UserExecute(Action(action)); }
    void Open(const std::string& path) { ui.OpenAnswers.push_back(TFileDialogResult{path, 1}); }
    void SaveAs(const std::string& path, int filterIndex) {
        ui.SaveAnswers.push_back(TFileDialogResult{path, filterIndex});
    }

    const std::vector<std::string>& Log() const { return main.StatusLog.Items; }
    std::string LastLine() const { return Log().empty() ? std::string() : Log().back(); }
    bool Failed() const { return main.StatusText.starts_with("2|"); }

    static bool AllStatus(const THexList& buffer, TProgStatus status) {
        for (std::uint32_t a = 0; a < buffer.Size(); ++a)
            if (!(buffer.GetStatus(a) == status))
                return false;
        return true;
    }

    std::filesystem::path folder;
    TVirtualClock clock;
    TSessionContext context;
    TScriptedUIService ui;
    TFileWindow window;
    TMain main;
    std::unique_ptr<TFileMenuCommands> files;
};

} // namespace zel::test
