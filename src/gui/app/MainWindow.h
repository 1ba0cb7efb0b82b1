#pragma once
// The main window: renders TMain and forwards every user input to it. It holds no behaviour
// of its own; TMain's operations tell it through IMainView what to copy again.

#include "app/MainView.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace zel {
class TMain;
struct TMenuItem;
struct TMenu;
} // namespace zel

namespace zel::gui {

class StatusPanelView;

class MainWindow : public QMainWindow, public IMainView {
    Q_OBJECT
public:
    explicit MainWindow(TMain& main, QWidget* parent = nullptr);
    ~MainWindow() override;

    TMain& Main() { return main_; }

    // ---- hooks for the subsystems' views
    // Puts a viewer widget into the Flash or EEPROM page (the page takes it over; a second
    // call replaces and deletes the first).
    void SetFlashViewer(QWidget* viewer);
    void SetEEPROMViewer(QWidget* viewer);
    QWidget* FlashViewer() const { return flashViewer_; }
    QWidget* EEPROMViewer() const { return eepromViewer_; }
    // The viewers' pop-up menus (FLASHPOPUP, EEPROMPOPUP), for the viewer widgets to show;
    // each is built when it is first asked for.
    QMenu* FlashPopupMenu();
    QMenu* EEPROMPopupMenu();
    // Builds the view of TMain's FuseFrame inside FusesHolder, whenever the frame is
    // replaced; returning nullptr leaves the holder's caption showing.
    using FuseFrameViewFactory = std::function<QWidget*(TMain& main, QWidget* holder)>;
    void SetFuseFrameViewFactory(FuseFrameViewFactory factory);
    // A note at the menu bar's right end, e.g. that the board is simulated: its first word
    // shows, the whole note is the tool-tip; empty hides it.
    void SetSessionNote(const std::string& note);

    // ---- IMainView
    void RepaintStatusBar() override;
    void LogChanged() override;
    void ProgressChanged() override;
    void HintChanged() override;
    void CursorChanged() override;
    void CaptionChanged() override;
    void TabsChanged() override;
    void SelectorsChanged() override;
    void ViewersChanged() override;
    void FuseFrameChanged() override;
    void ActionsChanged() override;
    void BufferSummaryChanged() override;
    void TimerChanged() override;
    int TextWidth(std::string_view text) override;
    void Beep() override;
    void Close() override;

protected:
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Binding {
        TMenuItem* Item;
        QAction* Action;
        std::string Caption; // the text the action was given last
    };
    // A command bar button and the texts its tool-tip and status tip were made from last.
    struct CommandButton {
        QAction* Action;
        std::string Text;
        std::string ShortCut;
        std::string Hint;
        bool Shown = false; // its texts were given at least once
    };

    void BuildCommandBar();
    void SyncCommandBar();
    void SyncCommandButton(std::size_t index);
    void BuildToolBar();
    void BuildPages();
    void BuildStatusBar();
    void BuildMenus();
    void BuildMenuItems(QWidget* into, std::vector<TMenuItem>& items);
    QMenu* BuildPopup(TMenu& menu, const char* name);
    // The pop-up in slot, built at the first call.
    QMenu* Popup(QMenu*& slot, TMenu& menu, const char* name);
    void BuildShortcuts();
    void BuildHotKeys();
    void SyncAll();
    void SyncMenus();
    // Gives an entry's action the state of its menu item.
    void SyncEntry(Binding& b);
    void SetViewer(QWidget* page, QWidget*& slot, QWidget* viewer);
    // The size the window opens at on a screen with room for it.
    QSize DefaultSize() const;
    // Where the last run left the window, or centred at the default size.
    void PlaceWindow();
    // Into the environment store, for the shut-down to save.
    void RememberPlacement();

    TMain& main_;
    QToolBar* commandBar_ = nullptr; // the picture buttons of TMain::ToolBar
    std::vector<CommandButton> commandButtons_;
    QLabel* bufferSummary_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* hardwareLabel_ = nullptr;
    QLabel* deviceLabel_ = nullptr;
    QComboBox* hardwareSelector_ = nullptr;
    QComboBox* deviceSelector_ = nullptr;
    std::vector<std::string> hardwareItems_; // as the selectors were given them last
    std::vector<std::string> deviceItems_;
    QPushButton* setupButton_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QLabel* sessionNote_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* flashPage_ = nullptr;
    QWidget* eepromPage_ = nullptr;
    QWidget* fusePage_ = nullptr;
    QStackedLayout* fusesHolder_ = nullptr;
    QLabel* fusesCaption_ = nullptr;
    QWidget* fuseFrameView_ = nullptr;
    const void* shownFrame_ = nullptr; // the frame fuseFrameView_ was built for
    QListWidget* statusList_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    StatusPanelView* statusPanel_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* flashViewer_ = nullptr;
    QWidget* eepromViewer_ = nullptr;
    QMenu* flashPopup_ = nullptr;
    QMenu* eepromPopup_ = nullptr;
    QMenu* statusPopup_ = nullptr;
    std::vector<Binding> bindings_;
    FuseFrameViewFactory fuseFactory_;
    QTimer blinkTimer_;
    std::uint32_t listResets_ = 0;
    bool shown_ = false;
    bool waitCursor_ = false;
};

} // namespace zel::gui
