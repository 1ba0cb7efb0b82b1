#pragma once
// The subsystems' views in the main window, put in as the window program does it: the two
// hex viewers on their pages, showing TMain's viewer models with their colours and pop-up
// menus, and the fuse frame's view in FusesHolder. Built once the window exists; the window
// model behind it is complete by then (every action, menu entry and hot key).
//
//     zel::gui::MainWindow window(session.Main());
//     zel::gui::MainWindowViews views(window);   // destroyed before the window

namespace zel::gui {

class MainWindow;
class HexWindowView;
class QtUIService;

// The dialog views of every subsystem the window program shows: the about box, the
// "Information" text, the programmer's setup and information, the production tools.
void RegisterWindowDialogs(QtUIService& ui);

class MainWindowViews {
public:
    explicit MainWindowViews(MainWindow& window);
    ~MainWindowViews();
    MainWindowViews(const MainWindowViews&) = delete;
    MainWindowViews& operator=(const MainWindowViews&) = delete;

    HexWindowView& FlashViewer() const { return *flashViewer_; }
    HexWindowView& EEPROMViewer() const { return *eepromViewer_; }

private:
    MainWindow& window_;
    // Both belong to their pages in the window, which outlives this object.
    HexWindowView* flashViewer_ = nullptr;
    HexWindowView* eepromViewer_ = nullptr;
};

} // namespace zel::gui
