#pragma once
// TMain: the main window's view-model and the application. It owns the settings store, the
// project, the programmer and the fuse frame, the action list and menus, and the state of
// the operation that runs. Its work is spread over files by concern: MainForm.cpp (start,
// close, caption, pages, help, readme, about, dispatch), Operations.cpp (operation lifecycle
// and status log), AppException.cpp (the one exception handler) and MainMenu.cpp (actions,
// menus and their update rules).
//
// A subsystem plugs its commands in by giving the existing actions and entries their work:
//
//     TAction& a = main.Actions[actions::ProgramFlash]; // caption, hint, shortcut are set
//     a.OnExecute = [&] { ProgramFlashExecute(); };
//     a.OnUpdate = [&](TAction& self) { self.Enabled = main.CanRunCommand(); };
//     main.MainMenu.Find("SerialNumbers1")->OnClick = [&] { ... };  // entries without action
//
// New actions come from Actions.Add; user input reaches them through UserExecute /
// UserClick, which run Dispatch, so exceptions end in AppException.

#include "app/ActionNames.h"
#include "app/FolderListing.h"
#include "app/MainView.h"
#include "app/StatusPanel.h"
#include "base/FileVersionInfo.h"
#include "buffers/HexList.h"
#include "controls/HexWindow.h"
#include "programmer/ISPProgrammer.h"
#include "programmer/SessionContext.h"
#include "settings/ISPSettings.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TBaseFuseForm;

// Owning pointer whose deleter travels with the object, so the owner needs no more than the
// owned class's name. Make one with Own(std::make_unique<T>(...)).
template <class T> using TOwned = std::unique_ptr<T, void (*)(T*)>;

template <class T> TOwned<T> Own(std::unique_ptr<T> object) {
    return TOwned<T>(object.release(), [](T* p) { std::default_delete<T>()(p); });
}
template <class T> TOwned<T> NoObject() {
    return TOwned<T>(nullptr, [](T*) {});
}

// A button of the tool bar: the action it runs and follows, and the desktop icon theme's name
// of its picture (the window bundles a picture of that name for desktops without one).
struct TToolButton {
    TAction* Action = nullptr;
    std::string Icon;
    std::string Text; // the button's tool-tip: what it does
};

// Entries of the File menu's recent-files list ("RecentFile1" ...); the File commands fill them.
inline constexpr int RecentFileSlots = 8;

// Kinds of a status line, a bit set: the first of smDone, smBusy, smFailed, smWarning that is
// set decides. A warning ("3|") closes an operation that worked but found something wrong.
enum TStatusKind : std::uint32_t {
    smNone = 0,
    smDone = 1,
    smBusy = 2,
    smFailed = 4,
    smWarning = 8
};

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// A key of the main window and what it runs: an action, or a menu entry without one.
struct TKeyBinding {
    TShortCut Keys;
    TAction* Action = nullptr;
    TMenuItem* Item = nullptr;
};

// Ctrl+Alt+F1..F12 switch the virtual console on Linux and never reach the window, so a
// command on one of them also answers Ctrl+Shift with the same function key.
inline constexpr std::string_view ConsoleSwitchKeys = "Ctrl+Alt+F";
inline constexpr std::string_view ConsoleFreeKeys = "Ctrl+Shift+F";

// A key the program answers while any of its windows has the focus; its work runs through
// TMain::Dispatch outside the action list's update rules.
struct TApplicationHotKey {
    std::string Name; // the sender AppException names
    TShortCut ShortCut;
    std::function<void()> OnHotKey;
};

// The about box. The window shows it through the UI service.
class TAboutBox : public TFormModel {
public:
    std::string ProductName;
    std::string Version; // "Version: " + FileVersion
    std::string Description;
    std::vector<std::string> Credits;
};

class TMain {
public:
    // FormCreate: programFolder is the executable's folder (readme, help, .upd files);
    // version is the program's file version.
    // `context` is the session's: clock, registry, ports, hardware types, link values.
    // Without menusShown (nothing shows a menu: the command-line program) the menus' own update
    // rules are not run; every action still has its rule, asked again before it runs.
    TMain(TSessionContext& context, IUIService& ui, std::string programFolder, std::string version,
          bool menusShown = true);
    ~TMain(); // FormDestroy
    TMain(const TMain&) = delete;
    TMain& operator=(const TMain&) = delete;

    void SetView(IMainView* view); // nullptr: no window
    IMainView& View() { return *view_; }
    IUIService& UI() { return ui_; }
    TSessionContext& Context() { return context_; }

    // ---- application-wide objects
    std::unique_ptr<TISPSettings> AppSettings;
    std::unique_ptr<TZorvaProject> CurrentProject;
    std::unique_ptr<TISPProgrammer> CurrentProgrammer;
    TOwned<TBaseFuseForm> FuseFrame = NoObject<TBaseFuseForm>();
    TFileVersionInfo FI;
    const std::string ProgramFolder;
    // The folders of the program's own files (readme, help, firmware updater): its own folder,
    // then the shared data folder of an installed program (<prefix>/share/zel-isp).
    std::vector<std::string> ProgramFolders() const;
    // The first of the folders that holds `name`; in the program's own folder when none does.
    std::string ProgramFile(std::string_view name) const;
    std::string HelpFilePath() const; // empty when no program folder has a help file

    // ---- state fields
    std::uint32_t StartTick = 0;      // tick count when the running operation started
    std::uint32_t ElapsedSeconds = 0; // whole seconds of the operation or sequence
    std::string StatusText;           // with its two-character state prefix
    TColor IndicatorColour = clBlack;
    bool BlinkPhase = false;
    std::string TitleFile;
    std::int32_t DevicesProgrammed = 0;
    bool AutoProgramRunning = false;
    bool Busy = false;
    bool SequenceMode = false;
    std::string WorkspaceFile;
    bool AbortRequested = false;

    // ---- controls
    std::string Caption;
    TLabel HardwareLabel, DeviceLabel;
    TComboBox HardwareSelector; // disabled until the first operation ends
    TComboBox DeviceSelector;   // sorted
    TButton ResetButton;        // captioned "Setup", runs ProgrammerOptions and follows it
    TButton Reset;              // runs ResetIt and follows it: "Reset", or "Abort" while busy
    TPageControl Tabs;          // FlashTab, EEPROMTab, FuseSheet, StatusSheet
    TLabel FusesHolder;         // its caption shows when no fuse frame covers it
    TLabel HintLabel;
    TListBox StatusLog;                // the status list
    std::uint32_t StatusLogResets = 0; // counts clears and refills; lines are otherwise appended
    TProgressBar ProgressBar;
    TCursor Cursor = TCursor::crDefault;
    bool BlinkTimerEnabled = false;
    static constexpr int BlinkTimerInterval = 500; // ms
    TActionList Actions;
    TMenu MainMenu;
    TMenu FlashPopup, EEPROMPopup; // the memory viewers' pop-up menus
    TMenu StatusPopup;             // the status list's pop-up menu
    std::vector<TApplicationHotKey> ApplicationHotKeys;
    TAboutBox AboutBox;
    // The memory viewers' models: the Flash and EEPROM pages show them.
    THexWindow FlashViewer, EEPROMViewer;
    // The tool bar's picture buttons, left to right.
    std::vector<TToolButton> ToolBar;
    // The status bar's buffer panel: used size and CRC-32 of the memory page on screen (the
    // last of the two shown while another page is), e.g. "Flash: 298 bytes used, CRC-32
    // 1C291CA3"; empty before there is a project.
    TLabel BufferSummary;

    // The online sub-menu's addresses; an entry stays disabled while its address is empty.
    std::string HomePageUrl, SupportPageUrl;

    // Unhandled exceptions are recorded here when switched on (class and message).
    bool ErrorLogEnabled = false;
    std::vector<std::string> ErrorLog;

    // ---- work of the subsystems that plug into the window; empty until they are there
    std::function<void()> InitialiseProgrammer; // deferred start-up, run by WMStartup
    std::function<void()> SaveEnvironment;      // shutdown work, run by FormClose
    std::function<void()> ResetCommand;         // ResetIt when no operation runs

    // ---- window: start, close, caption, pages
    void FormShow(); // the window is on screen: the view then calls WMStartup once, queued
    void WMStartup();
    void SetTitleFile(std::string_view text);
    void FlashTabShow();
    void EEPROMTabShow();
    void StatusSheetShow();
    void FormResize();
    // Points the viewers at the buffers they show (null: none); a viewer given another
    // buffer starts at its top, one given the same buffer repaints. Then tells the view.
    void ShowViewerBuffers(THexList* flash, THexList* eeprom);
    // Both viewers and the view repaint: the buffers changed behind them.
    void RepaintViewers();

    // ---- the buffers as the user edits them
    // BufferSummary and the caption's edit mark brought up to date (the update rules run it
    // after every command; the viewers after every edit).
    void UpdateBufferState();
    // A buffer of the project holds edits made in the viewer that no file has.
    bool BuffersModified() const;
    // Before `flash` and/or `eeprom` would lose viewer edits: asks whether to go on (question
    // ends "<question> and lose them?"), default No. True when nothing is lost or the user said
    // Yes.
    bool ConfirmDiscardEdits(bool flash, bool eeprom, std::string_view question);
    // The viewers' character column; storing puts it into the environment settings.
    THexCharSet CharacterSet() const { return FlashViewer.CharSet(); }
    void SetCharacterSet(THexCharSet charSet, bool store);
    // The stored character set, read when the environment settings have loaded.
    void LoadViewerSettings();
    void FormClose(TCloseAction& action);
    void FileExitExecute();
    void HelpTopics1Click();
    void ViewReadMeUpdate(TAction& action);
    void ViewReadMeExecute();
    void About1Click();
    void PopUpWarnings1Click();
    void HardwareDiagnostics1Click();
    bool PopUpWarnings();
    bool HardwareDiagnostics();
    bool Closed() const { return closed_; }

    // Makes the page the active page and runs its show handler.
    void ShowPage(std::string_view name);
    void TabsChange(int index); // the user chose a tab
    TTabSheet& Page(std::string_view name);

    // ---- the hint line
    // A menu entry under the pointer shows its hint in the hint line; an empty hint (the
    // pointer left the entries) gives the line its own text back.
    void MenuHint(std::string_view hint);
    // What the hint line shows: the hovered entry's hint, else HintLabel's caption.
    const std::string& HintLine() const {
        return menuHint_.empty() ? HintLabel.Caption : menuHint_;
    }
    // The shortcut a menu shows for an entry: a key this desktop lets through (Ctrl+Alt+F6
    // is shown as its twin Ctrl+Shift+F6; both keys work).
    static TShortCut ShownShortCut(const TMenuItem& item);

    // ---- operation lifecycle and status log
    void StartOp(std::string_view message, std::string_view hint = {});
    void StartProgressOp(std::string_view message);
    void EndOp(std::string_view message, std::string_view hint = {});
    void FailOp(std::string_view message, std::string_view hint = {});
    // Closes the operation like EndOp, with a warning line (and its box with Pop up Warnings).
    void WarnOp(std::string_view message, std::string_view hint = {});
    void SetStatusMessage(std::string_view message, std::uint32_t kind, std::string_view hint);
    void ProgressPoll(std::int32_t position, std::int32_t maximum);
    void SetBusy(bool busy);
    bool CanRunCommand() const;
    // The status line's state: the last operation ended with a failure line.
    bool StatusFailed() const { return StatusText.starts_with("2|"); }
    // The last operation ended with a warning line.
    bool StatusWarned() const { return StatusText.starts_with("3|"); }
    void ResetButtonClick();
    void ClearStatus1Click();
    void SaveStatus1Click();
    void BlinkTimerTimer();
    // Panel 0 of the status bar: the view passes the panel's rectangle and the height of "A".
    TStatusPanelPaint StatusBarOwnerDrawPanel(TRect panel, int letterHeight);
    // ElapsedSeconds as minutes:seconds, "00:03".
    static std::string ElapsedText(std::uint32_t seconds);
    // The name of the current programmer's hardware, as the failure lines give it.
    std::string CurrentHardwareName() const;

    // The application-wide handler: turns an exception into its failure line.
    void AppException(std::string_view sender, const std::exception& e);

    // ---- the one way in from the user interface (and the batch front end): runs the entry,
    // hands any exception to AppException, then runs the update rules. Never throws.
    void Dispatch(const std::function<void()>& entry, std::string_view sender = {}) noexcept;
    // User input, each through Dispatch.
    void UserExecute(TAction& action);
    void UserClick(TMenuItem& item);
    void UserSelect(TComboBox& box, int index);
    void UserClick(TButton& button);
    void UserChoosePage(int index);
    void UserHotKey(const TApplicationHotKey& key);

    // Runs every update rule of actions and menus and tells the view.
    void UpdateActions();

    // Every key the window binds: each action's shortcut (and its Ctrl+Shift twin of a
    // Ctrl+Alt+Fn key), then the shortcuts of menu entries without an action.
    std::vector<TKeyBinding> KeyBindings();
    // A bound key pressed: the action or the entry, through UserExecute or UserClick.
    void UserKey(const TKeyBinding& key);

private:
    // The listings of ProgramFolders(), for the help and readme entries' update rules.
    mutable std::vector<TFolderListing> programFolderListings_;
    // The readme's path in each of ProgramFolders(), for its update rule (run at every command).
    std::vector<std::filesystem::path> readmeFiles_;
    void BuildActions();
    void BuildViewerActions();
    void BuildMenus();
    void SetSelectorsEnabled(bool enabled);
    void ShowResetButton(bool abort); // "Abort" while an operation runs, else "Reset"
    void CloseOp(std::string_view message, std::string_view hint, TStatusKind kind);
    void SetTimer(bool enabled);
    void ProcessMessages();
    void RecordException(std::string_view sender, const std::exception& e);
    void FirmwareUpdateQuestion(std::string_view sender);

    TSessionContext& context_;
    IUIService& ui_;
    IMainView nullView_;
    IMainView* view_ = &nullView_;
    bool timing_ = false; // StartTick is valid (a tick count of 0 is a valid start)
    std::string menuHint_;
    bool handlerInstalled_ = false;
    bool menusShown_ = true;
    bool closed_ = false;
    bool captionModified_ = false; // the caption shows the edit mark
    bool summaryEEPROM_ = false;   // BufferSummary is the EEPROM's
    // The buffer and values stamp BufferSummary was last worked out for: its CRC-32 is worked
    // out again only when they change, and is kept only between operations (a running one
    // may write through a span it took before the summary).
    const THexList* summaryBuffer_ = nullptr;
    std::uint64_t summaryStamp_ = 0;
};

} // namespace zel
