/*
 * Implements the window's start and close, its caption and pages, the help, readme and about
 * entries, and the single path by which user input runs commands. Each User... method wraps its
 * work in Dispatch, which runs it, turns an exception into a message or failure line, and then
 * runs UpdateActions, so enabled states and the buffer summary follow every command, failed ones
 * included. Page changes go through TabsChange, whose show handler sets the title or scrolls the
 * log. The view is told of changes through View(), which falls back to a null view while no window
 * is attached.
 */
#include "app/MainForm.h"

#include "base/StatusText.h"

#include "base/TextCase.h"

#include "base/isperrors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <utility>

namespace zel {

int FixedPitchTextWidth(std::string_view text) {
    // One cell per character: UTF-8 continuation bytes take none.
    int cells = 0;
    // Continuation bytes have the top bits 10. An "é" is C3 A9: C3 & C0 is C0 and counts, A9 & C0
    // is 80 and does not, so two bytes give one cell. A combining mark is a character of its own
    // here and takes a cell too.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++cells;
    return cells * FixedPitchCharWidth;
}

namespace fs = std::filesystem;

namespace {
const char* const BusyExitMessage = "Can't exit while programming operation in progress";
const char* const HelpFileName = "ISP.CHM";
const char* const ReadmeFileName = "readme.txt";

} // namespace

// The order matters at the end: the menus are built after the actions, and the update rules run
// once both exist. No view is attached yet, so what UpdateActions reports goes to nullView_.
TMain::TMain(TSessionContext& context, IUIService& ui, std::string programFolder,
             std::string version, bool menusShown)
    : ProgramFolder(std::move(programFolder)), context_(context), ui_(ui), menusShown_(menusShown) {
    // Both lists keep the order of ProgramFolders(), the program's own folder first, so the help
    // and readme searches prefer the same folder as ProgramFile.
    for (const std::string& folder : ProgramFolders()) {
        programFolderListings_.emplace_back(folder);
        readmeFiles_.push_back(fs::path(folder) / ReadmeFileName);
    }
    AutoProgramRunning = false;
    AppSettings = std::make_unique<TISPSettings>(&context_.Registry(), &context_.Files());
    WorkspaceFile.clear();
    FI = TFileVersionInfo::FromBuild(version);
    Busy = false;
    handlerInstalled_ = true;

    Caption = "ZEL-ISP";
    HardwareLabel.Caption = "Hardware:";
    DeviceLabel.Caption = "Device:";
    HardwareSelector.Style = TComboBoxStyle::csDropDownList;
    HardwareSelector.Enabled = false;
    DeviceSelector.Style = TComboBoxStyle::csDropDownList;
    DeviceSelector.Sorted = true;
    DeviceSelector.NaturalOrder = true; // ATmega8, ATmega16, ATmega128; chosen by name
    DeviceSelector.ItemIndex = 0;
    DevicesProgrammed = 0;
    ResetButton.Caption = "Setup";
    ShowResetButton(false);

    Tabs.Pages = {
        TTabSheet{{}, "FlashTab", "Flash Memory", true, [this] { FlashTabShow(); }},
        TTabSheet{{}, "EEPROMTab", "EEPROM Memory", true, [this] { EEPROMTabShow(); }},
        TTabSheet{{}, "FuseSheet", "Fuses && Lock Bits", true, {}},
        TTabSheet{{}, "StatusSheet", "Status", true, [this] { StatusSheetShow(); }},
    };
    FusesHolder.Caption = "No Fuses or Lockbits for this device.";
    HintLabel.Caption = "HINTS:";
    ProgressBar.Maximum = 65535;
    ProgressBar.ShowPercent = true;
    ProgressBar.Caption = "Ready...";

    AboutBox.Caption = "About";
    AboutBox.ProductName = "AVR-ZEL";
    AboutBox.Description = "Programs Atmel AVR microcontrollers in-system through the AVR ZEL "
                           "ISP programmer on a parallel (LPT) or serial (COM) port.";
    AboutBox.Credits = {"ZEL-ISP for Linux", "Built with C++20 and Qt 6"};

    BuildActions();
    BuildMenus();
    Tabs.ActivePageIndex = 0; // the Flash tab
    UpdateActions();
}

TMain::~TMain() {
    // As the first member declared, the settings would otherwise be destroyed last. With this line
    // they go before the project, the programmer and the fuse frame, whose destructors therefore
    // must not use them.
    AppSettings.reset();
}

void TMain::SetView(IMainView* view) {
    // view_ is never null, so View() can be called without a check. The view is not owned: pass
    // nullptr here before it is destroyed.
    view_ = view ? view : &nullView_;
}

// ---- start and close

void TMain::FormShow() {}

void TMain::WMStartup() {
    if (InitialiseProgrammer)
        InitialiseProgrammer();
}

void TMain::FormClose(TCloseAction& action) {
    if (Busy) {
        ui_.MessageDlg(std::string(BusyExitMessage) + "\n\rClick Abort then exit",
                       TMsgDlgType::mtWarning, mbOK);
        action = TCloseAction::caNone;
        return;
    }
    // Asked before anything is saved or switched off, so a No leaves the program just as it was.
    if (!ConfirmDiscardEdits(true, true, "Close the program")) {
        action = TCloseAction::caNone;
        return;
    }
    // From here Dispatch reports an exception in a plain message box instead of through
    // AppException.
    handlerInstalled_ = false;
    if (SaveEnvironment) {
        try {
            SaveEnvironment();
        } catch (...) {
            // Closing is refused; the window stays, so its handler must stay too.
            handlerInstalled_ = true;
            // The exception goes on to the caller with closed_ still false and `action` as the
            // caller passed it in; only a normal return tells the caller what to do.
            throw;
        }
    }
    action = TCloseAction::caFree;
    closed_ = true;
}

void TMain::FileExitExecute() {
    if (Busy) {
        ui_.MessageDlg(BusyExitMessage, TMsgDlgType::mtWarning, mbOK);
        return;
    }
    View().Close();
}

// ---- caption and pages

void TMain::SetTitleFile(std::string_view text) {
    // A file name's control characters would break the caption's line.
    TitleFile = EscapeControls(text);
    // Edits in the viewer that no file has put a mark before the title.
    captionModified_ = BuffersModified();
    Caption = captionModified_ ? "*ZEL-ISP" : "ZEL-ISP";
    if (!TitleFile.empty())
        Caption += " - " + TitleFile;
    View().CaptionChanged();
}

void TMain::FlashTabShow() {
    if (!CurrentProject)
        return;
    const std::string& name = CurrentProject->FlashFileName();
    // An unnamed buffer passes an empty text, which leaves the caption as the program name alone,
    // with its edit mark if there are edits.
    SetTitleFile(name.empty() ? std::string{} : "Flash: " + name);
}

void TMain::EEPROMTabShow() {
    if (!CurrentProject)
        return;
    const std::string& name = CurrentProject->EEPROMFileName();
    SetTitleFile(name.empty() ? std::string{} : "EEPROM: " + name);
}

void TMain::StatusSheetShow() {
    // Selects the newest line: three lines give index 2, and an empty log gives -1, no selection.
    StatusLog.ItemIndex = static_cast<int>(StatusLog.Items.size()) - 1;
    View().LogChanged();
}

void TMain::FormResize() {
    RepaintViewers();
}

void TMain::ShowViewerBuffers(THexList* flash, THexList* eeprom) {
    for (auto [viewer, buffer] :
         {std::pair{&FlashViewer, flash}, std::pair{&EEPROMViewer, eeprom}}) {
        if (viewer->Data() != buffer)
            viewer->SetData(buffer);
        else
            viewer->Repaint();
    }
    View().ViewersChanged();
}

void TMain::RepaintViewers() {
    FlashViewer.Repaint();
    EEPROMViewer.Repaint();
    View().ViewersChanged();
}

TTabSheet& TMain::Page(std::string_view name) {
    TTabSheet* page = Tabs.Find(name);
    // An unknown name throws here, since a reference must be returned; ShowPage ignores one
    // instead.
    if (!page)
        throw std::out_of_range("no page " + std::string(name));
    return *page;
}

void TMain::ShowPage(std::string_view name) {
    int index = Tabs.IndexOfName(name);
    if (index < 0)
        return;
    TabsChange(index);
}

void TMain::TabsChange(int index) {
    if (index < 0 || index >= static_cast<int>(Tabs.Pages.size()))
        return;
    // The index is set and the view told before the show handler runs, so the handler already
    // finds its page active. The handler also runs when the page was active before, which
    // refreshes the title or the log position.
    Tabs.ActivePageIndex = index;
    View().TabsChanged();
    auto& page = Tabs.Pages[static_cast<std::size_t>(index)];
    if (page.OnShow)
        page.OnShow();
}

// ---- help, readme, about, check items

std::vector<std::string> TMain::ProgramFolders() const {
    // For "/opt/zel/bin" the second folder is "/opt/zel/share/zel-isp". A trailing slash would
    // make parent_path() drop only the slash and give "/opt/zel/bin/share/zel-isp", so
    // ProgramFolder must come without one.
    return {ProgramFolder, (fs::path(ProgramFolder).parent_path() / "share" / "zel-isp").string()};
}

std::string TMain::ProgramFile(std::string_view name) const {
    // A name is taken in its own letter case, so a status call answers it: no folder listing.
    // A folder's own entries ("", ".", "..") name no file in it.
    const bool folderItself = name.empty() || name == "." || name == "..";
    for (const TFolderListing& listing : programFolderListings_) {
        if (folderItself)
            break;
        std::error_code ec;
        // Joining an absolute path replaces the folder, so an absolute `name` is looked up as it
        // stands.
        const fs::path file = listing.Folder() / fs::path(name);
        if (fs::exists(file, ec))
            return file.string();
    }
    // This path need not exist; the caller finds that out on opening it, as ViewReadMeExecute
    // does.
    return (fs::path(ProgramFolder) / fs::path(name)).string();
}

std::string TMain::HelpFilePath() const {
    // The help file's name is upper case; on Linux it is found whatever its letter case.
    for (TFolderListing& listing : programFolderListings_)
        if (std::string file = listing.Find(HelpFileName, true, true); !file.empty())
            return file;
    return {};
}

void TMain::HelpTopics1Click() {
    const std::string path = HelpFilePath();
    if (path.empty())
        return;
    if (!ui_.OpenDocument(path))
        ui_.MessageDlg("Unable to open the help file " + path, TMsgDlgType::mtError, mbOK);
}

void TMain::ViewReadMeUpdate(TAction& action) {
    // Loading the readme is an operation of its own, so it waits for the running one. The
    // file ProgramFile finds is the first that is there; it must be a regular file. One status
    // call per folder, on paths made once.
    bool readme = false;
    if (!Busy) {
        for (const fs::path& file : readmeFiles_) {
            std::error_code ec;
            // A missing file or a failed call gives a status that exists() reports as false, so
            // the loop moves on to the next folder.
            const fs::file_status status = fs::status(file, ec);
            if (fs::exists(status)) {
                // The search stops at the first entry of that name even if it is a directory.
                // ProgramFile would return that same entry, so a regular file in the later folder
                // must not enable the command.
                readme = fs::is_regular_file(status);
                break;
            }
        }
    }
    action.Enabled = readme;
}

void TMain::ViewReadMeExecute() {
    const std::string path = ProgramFile(ReadmeFileName);
    StartOp("README: Loading File");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("Cannot open file \"" + EscapeControls(path) + "\"");
    // Cleared only once the file is open, so a readme that cannot be opened does not cost the user
    // the log.
    StatusLog.Items.clear();
    StatusLog.ItemIndex = -1;
    ++StatusLogResets;
    std::string line;
    while (std::getline(in, line)) {
        // The file is read in binary, so a line ending in CR LF still carries its CR after
        // getline: "abc\r" becomes "abc".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        StatusLog.Items.push_back(line);
    }
    View().LogChanged();
    // Showing the page runs StatusSheetShow, which moves the selection from -1 to the last line
    // loaded.
    ShowPage("StatusSheet");
    EndOp("README: File Loaded Successfully");
}

void TMain::About1Click() {
    AboutBox.Version = "Version: " + FI.FileVersion;
    // With Shift held the click reveals the Support1 entry and the box is not shown; nothing here
    // hides the entry again.
    if (ui_.ShiftDown()) {
        if (TMenuItem* support = MainMenu.Find("Support1"))
            support->Visible = true;
        View().ActionsChanged();
        return;
    }
    ui_.ShowModal(AboutBox);
}

void TMain::PopUpWarnings1Click() {
    if (TMenuItem* item = MainMenu.Find("PopUpWarnings1"))
        item->Checked = !item->Checked;
}

void TMain::HardwareDiagnostics1Click() {
    // Only its own check mark: nothing reads it.
    if (TMenuItem* item = MainMenu.Find("HardwareDiagnostics1"))
        item->Checked = !item->Checked;
}

bool TMain::PopUpWarnings() {
    TMenuItem* item = MainMenu.Find("PopUpWarnings1");
    // The menu entry's check mark is the setting itself; with no such entry the answer is false.
    return item && item->Checked;
}

bool TMain::HardwareDiagnostics() {
    TMenuItem* item = MainMenu.Find("HardwareDiagnostics1");
    return item && item->Checked;
}

// ---- the way in from the user interface

void TMain::Dispatch(const std::function<void()>& entry, std::string_view sender) noexcept {
    // Everything thrown in here is caught, because Dispatch is noexcept and an escaping exception
    // would end the program.
    auto handle = [&](const std::exception& e) {
        try {
            if (handlerInstalled_) {
                AppException(sender, e);
            } else {
                ui_.MessageDlg(e.what(), TMsgDlgType::mtError, mbOK, "ZEL-ISP");
            }
        } catch (const std::exception& inner) {
            // The handler itself failed: still leave a failure line, never reach the loop.
            try {
                SetStatusMessage(std::string("Error: ") + inner.what(), smFailed, {});
            } catch (...) {
            }
        } catch (...) {
        }
    };
    try {
        entry();
    } catch (const std::exception& e) {
        handle(e);
    } catch (...) {
        handle(Exception("Unknown exception"));
    }
    // A try of its own, reached whether or not the entry failed, so a throwing update rule is
    // reported like a failed command.
    try {
        UpdateActions();
    } catch (const std::exception& e) {
        handle(e);
    } catch (...) {
    }
}

void TMain::UserExecute(TAction& action) {
    // The rule is asked again because the state may have changed since the last update; a disabled
    // action does nothing. The name is passed as a view and read after a failure, so the handler
    // must not destroy the action.
    Dispatch(
        [&action] {
            action.Update();
            if (action.Enabled && action.OnExecute)
                action.OnExecute();
        },
        action.Name);
}

void TMain::UserClick(TMenuItem& item) {
    Dispatch(
        [&item] {
            // An entry with an action follows that action's rule; only one without runs its own.
            if (item.Action)
                item.Action->Update();
            else
                item.Update();
            item.Click();
        },
        item.Name);
}

void TMain::UserSelect(TComboBox& box, int index) {
    Dispatch([&box, index] {
        if (!box.Enabled)
            return;
        // Set before OnChange so that the handler reads the new choice. The index is not checked
        // here.
        box.ItemIndex = index;
        if (box.OnChange)
            box.OnChange();
    });
}

void TMain::UserClick(TButton& button) {
    Dispatch([&button] {
        if (button.Enabled && button.OnClick)
            button.OnClick();
    });
}

void TMain::UserHotKey(const TApplicationHotKey& key) {
    Dispatch(
        [&key] {
            if (key.OnHotKey)
                key.OnHotKey();
        },
        key.Name);
}

void TMain::UserChoosePage(int index) {
    Dispatch([this, index] {
        if (index < 0 || index >= static_cast<int>(Tabs.Pages.size()))
            return;
        const auto& page = Tabs.Pages[static_cast<std::size_t>(index)];
        // Only the user's choice is held to Enabled and TabVisible; ShowPage reaches TabsChange
        // without this test.
        if (page.Enabled && page.TabVisible)
            TabsChange(index);
    });
}

void TMain::UpdateActions() {
    Actions.UpdateAll();
    // The Help Topics rule alone looks through the program folders for the help file.
    if (menusShown_) {
        MainMenu.Update();
        FlashPopup.Update();
        EEPROMPopup.Update();
        StatusPopup.Update();
    }
    View().ActionsChanged();
    UpdateBufferState();
}

std::string TMain::CurrentHardwareName() const {
    // Without a programmer the selector still names the hardware that was chosen.
    return CurrentProgrammer ? CurrentProgrammer->HardwareName : HardwareSelector.Text();
}

} // namespace zel
