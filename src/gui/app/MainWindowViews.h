#pragma once
// The subsystems' views in the main window, put in as the window program does it: the two
// hex viewers on their pages with their colours and pop-up menus, the fuse frame's view in
// FusesHolder, the File commands (which reset the viewers after a load and measure the
// caption in the window's font) and the ECR hot key. Built once the window exists.
//
//     zel::gui::MainWindow window(main);
//     zel::gui::MainWindowViews views(window, commands);   // destroyed before the window

#include <memory>

namespace zel {
class TMainCommands;
class TFileMenuCommands;
} // namespace zel

namespace zel::gui {

class MainWindow;
class HexWindowView;
class QtUIService;

// The dialog views of every subsystem the window program shows: the about box, the
// "Information" text, the programmer's setup and information.
void RegisterWindowDialogs(QtUIService& ui);

class MainWindowViews {
public:
    MainWindowViews(MainWindow& window, TMainCommands& commands);
    ~MainWindowViews();
    MainWindowViews(const MainWindowViews&) = delete;
    MainWindowViews& operator=(const MainWindowViews&) = delete;

    HexWindowView& FlashViewer() const { return *flashViewer_; }
    HexWindowView& EEPROMViewer() const { return *eepromViewer_; }
    TFileMenuCommands& FileCommands() const { return *files_; }

private:
    MainWindow& window_;
    // Both belong to their pages in the window, which outlives this object.
    HexWindowView* flashViewer_ = nullptr;
    HexWindowView* eepromViewer_ = nullptr;
    std::unique_ptr<TFileMenuCommands> files_;
};

} // namespace zel::gui
