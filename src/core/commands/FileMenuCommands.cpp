// The File commands and the buffer clears, and their wiring to the main window's actions.
#include "commands/FileMenuCommands.h"

#include "app/ActionNames.h"
#include "base/StatusText.h"

#include "app/MainForm.h"
#include "buffers/MinimizeName.h"
#include "controls/HexWindow.h"

#include <filesystem>

namespace zel {

namespace {

// Serves the Load, Reload, Save and Clear commands of two memories with one implementation,
// passing the memory kind along instead of keeping a copy per memory. Attach binds the handlers to
// the actions and the recent-files menu, and Detach takes them out again. Commands on a memory
// first ask Buffer(), which yields null unless a project is open and its device has that memory,
// and then do nothing. File results go through Close, which ends the operation, and then on to the
// viewer. The recent-files menu works on shownRecent_, a copy that RecentMenuUpdate must fill
// before entries are drawn or clicked.
bool IsFlash(TMemoryKind memory) {
    return memory == TMemoryKind::Flash;
}

// The actions this class serves: name, execute handler, update rule and its memory.
struct TCommandWiring {
    const char* Action;
    void (TFileMenuCommands::*Execute)();
    void (TFileMenuCommands::*Update)(TMemoryKind, TAction&) const;
    TMemoryKind Memory;
};
using C = TFileMenuCommands;
using M = TMemoryKind;
// Attach and Detach both walk this table, so a row added here is bound and released without
// further code. IgnoreChecksums concerns neither memory in particular; its update rule ignores the
// argument, and Flash only fills the column.
constexpr TCommandWiring Wiring[] = {
    {actions::LoadFlash, &C::LoadFlashExecute, &C::LoadUpdate, M::Flash},
    {actions::LoadEEPROM, &C::LoadEEPROMExecute, &C::LoadUpdate, M::EEPROM},
    {actions::ReloadFlash, &C::ReloadFlashExecute, &C::ReloadUpdate, M::Flash},
    {actions::ReloadEEPROM, &C::ReloadEEPROMExecute, &C::ReloadUpdate, M::EEPROM},
    {actions::SaveFlash, &C::SaveFlashExecute, &C::SaveUpdate, M::Flash},
    {actions::SaveEEPROM, &C::SaveEEPROMExecute, &C::SaveUpdate, M::EEPROM},
    {actions::SaveFlashBinary, &C::SaveFlashBinaryExecute, &C::SaveUpdate, M::Flash},
    {actions::SaveEEPROMBinary, &C::SaveEEPROMBinaryExecute, &C::SaveUpdate, M::EEPROM},
    {actions::ClearFlash, &C::ClearFlashExecute, &C::ClearUpdate, M::Flash},
    {actions::ClearEEPROM, &C::ClearEEPROMExecute, &C::ClearUpdate, M::EEPROM},
    {actions::IgnoreChecksums, &C::IgnoreChecksumsExecute, &C::IgnoreChecksumsUpdate, M::Flash},
};

} // namespace

// AppSettings is dereferenced here, so TMain must already hold its settings when this object is
// made.
TFileMenuCommands::TFileMenuCommands(TMain& main) : main_(main), recent_(*main.AppSettings) {}

// The handlers in TMain capture this, so they have to go before the members do. TMain must still
// be alive at this point.
TFileMenuCommands::~TFileMenuCommands() {
    Detach();
}

// ---- wiring

void TFileMenuCommands::Attach() {
    for (const TCommandWiring& w : Wiring) {
        TAction& action = main_.Actions[w.Action];
        // The member pointers are copied into the closures, while the object itself is held by
        // address. It must therefore stay where it is until Detach.
        action.OnExecute = [this, execute = w.Execute] { (this->*execute)(); };
        action.OnUpdate = [this, update = w.Update, memory = w.Memory](TAction& self) {
            (this->*update)(memory, self);
        };
    }
    // Menu items are looked up by name, and one that does not exist is simply left unwired.
    if (TMenuItem* menu = main_.MainMenu.Find("RecentFiles1"))
        menu->OnUpdate = [this](TMenuItem& self) { RecentMenuUpdate(self); };
    // Menu names count from 1 and list indexes from 0: RecentFile1 opens entry 0, RecentFile2
    // entry 1.
    for (std::size_t i = 0; i < static_cast<std::size_t>(RecentFileSlots); ++i) {
        if (TMenuItem* item = main_.MainMenu.Find("RecentFile" + std::to_string(i + 1))) {
            item->OnClick = [this, i] { OpenRecentExecute(i); };
            item->OnUpdate = [this, i](TMenuItem& self) { RecentEntryUpdate(i, self); };
        }
    }
    if (TMenuItem* clear = main_.MainMenu.Find("ClearRecentFiles1")) {
        clear->OnClick = [this] { ClearRecentExecute(); };
        // Follows the copy the menu last took, so it agrees with the entries shown beside it. It
        // stays disabled until RecentMenuUpdate has found a file.
        clear->OnUpdate = [this](TMenuItem& self) { self.Enabled = !shownRecent_.empty(); };
    }
    // Applies the new update rules at once, so the actions do not wait for the next update to show
    // their state.
    main_.UpdateActions();
}

void TFileMenuCommands::Detach() {
    for (const TCommandWiring& w : Wiring) {
        TAction* action = main_.Actions.Find(w.Action);
        if (!action)
            continue;
        action->OnExecute = nullptr;
        action->OnUpdate = nullptr;
        // With the rule gone nothing here would recompute Enabled, and the action could stay
        // clickable with no handler behind it.
        action->Enabled = false;
    }
    auto release = [this](std::string_view name) {
        if (TMenuItem* item = main_.MainMenu.Find(name)) {
            item->OnClick = nullptr;
            item->OnUpdate = nullptr;
            item->Enabled = false;
        }
    };
    release("RecentFiles1");
    release("ClearRecentFiles1");
    for (int i = 1; i <= RecentFileSlots; ++i)
        release("RecentFile" + std::to_string(i));
}

// ---- what the rules and commands look at

THexList* TFileMenuCommands::Buffer(TMemoryKind memory) const {
    if (!main_.CurrentProject)
        return nullptr;
    const TDevice* device = main_.CurrentProject->Device();
    if (!device)
        return nullptr;
    // A size of 0 means the device lacks the memory. With EepromSize 0 the EEPROM actions are
    // disabled and their commands return early. The pointer leads into CurrentProject, so each
    // command asks again instead of keeping it.
    if (IsFlash(memory))
        return device->FlashSize > 0 ? &main_.CurrentProject->FlashBuffer : nullptr;
    return device->EepromSize > 0 ? &main_.CurrentProject->EEPROMBuffer : nullptr;
}

THexWindow& TFileMenuCommands::Viewer(TMemoryKind memory) const {
    return IsFlash(memory) ? main_.FlashViewer : main_.EEPROMViewer;
}

// ---- update rules

void TFileMenuCommands::LoadUpdate(TMemoryKind memory, TAction& action) const {
    action.Enabled = Buffer(memory) && main_.CanRunCommand();
}

void TFileMenuCommands::ReloadUpdate(TMemoryKind memory, TAction& action) const {
    const THexList* buffer = Buffer(memory);
    // The file name is what a reload reads from; a buffer without one has nothing to reload.
    // ReloadExecute repeats the test because it can be called without this rule.
    action.Enabled = buffer && !buffer->FileName.empty() && main_.CanRunCommand();
}

void TFileMenuCommands::SaveUpdate(TMemoryKind memory, TAction& action) const {
    action.Enabled = Buffer(memory) && main_.CanRunCommand();
}

void TFileMenuCommands::ClearUpdate(TMemoryKind memory, TAction& action) const {
    action.Enabled = Buffer(memory) && main_.CanRunCommand();
}

void TFileMenuCommands::IgnoreChecksumsUpdate(TMemoryKind, TAction& action) const {
    // Needs neither a device nor an idle programmer, since the toggle only changes an option that
    // later loads and reloads read.
    action.Enabled = true;
    action.Checked = LoadOptions.IgnoreChecksums;
}

// ---- commands

void TFileMenuCommands::IgnoreChecksumsExecute() {
    LoadOptions.IgnoreChecksums = !LoadOptions.IgnoreChecksums;
    main_.UpdateActions();
}

void TFileMenuCommands::LoadFlashExecute() {
    LoadExecute(TMemoryKind::Flash);
}
void TFileMenuCommands::LoadEEPROMExecute() {
    LoadExecute(TMemoryKind::EEPROM);
}
void TFileMenuCommands::ReloadFlashExecute() {
    ReloadExecute(TMemoryKind::Flash);
}
void TFileMenuCommands::ReloadEEPROMExecute() {
    ReloadExecute(TMemoryKind::EEPROM);
}
void TFileMenuCommands::SaveFlashExecute() {
    SaveExecute(TMemoryKind::Flash, false);
}
void TFileMenuCommands::SaveEEPROMExecute() {
    SaveExecute(TMemoryKind::EEPROM, false);
}
void TFileMenuCommands::SaveFlashBinaryExecute() {
    SaveExecute(TMemoryKind::Flash, true);
}
void TFileMenuCommands::SaveEEPROMBinaryExecute() {
    SaveExecute(TMemoryKind::EEPROM, true);
}
void TFileMenuCommands::ClearFlashExecute() {
    ClearExecute(TMemoryKind::Flash);
}
void TFileMenuCommands::ClearEEPROMExecute() {
    ClearExecute(TMemoryKind::EEPROM);
}

// Ends the operation with the result's message, as a success or a failure. Callers still look at
// the result afterwards, because Ok decides about the recent files and ShowFile about the viewer.
void TFileMenuCommands::Close(const TFileCommandResult& result) {
    if (result.Ok)
        main_.EndOp(result.Message);
    else
        main_.FailOp(result.Message);
}

void TFileMenuCommands::LoadExecute(TMemoryKind memory) {
    THexList* buffer = Buffer(memory);
    if (!buffer)
        return;
    // The Flash viewer is shown first, so the user sees where the file goes; the EEPROM
    // load leaves the page shown as it is.
    if (IsFlash(memory))
        main_.ShowPage("FlashTab");
    TFileDialogRequest request = LoadDialogRequest(memory);
    // The dialog opens on the file last loaded, as it kept it, or in the folder last used.
    request.FileName = buffer->FileName;
    // The folder is only given when no file name is known, so a buffer's own file takes precedence
    // over the last folder.
    if (request.FileName.empty())
        request.InitialDir = recent_.LastFolder();
    const auto chosen = main_.UI().OpenFileDialog(request);
    // No operation has been started yet, so a cancelled dialog leaves no status line. Save differs
    // here.
    if (!chosen)
        return;
    // Remembered before the load, so the folder sticks even if the user keeps the edits or the
    // file fails to load.
    recent_.SetLastFolderOf(chosen->FileName);
    LoadChosenFile(memory, chosen->FileName);
}

void TFileMenuCommands::LoadChosenFile(TMemoryKind memory, const std::string& path) {
    THexList* buffer = Buffer(memory);
    // The two flags say which buffers are at stake, Flash then EEPROM: a Flash load passes true,
    // false and so never asks about EEPROM edits.
    if (!buffer || !main_.ConfirmDiscardEdits(IsFlash(memory), !IsFlash(memory), "Load the file"))
        return;
    main_.Cursor = TCursor::crHourGlass;
    main_.View().CursorChanged();
    const TFileCommandResult result = LoadMemoryFile(memory, path, *buffer, LoadOptions);
    Close(result);
    // Only a file that loaded enters the list; a failed one would offer the same failure again.
    if (result.Ok)
        recent_.Add(memory, path);
    if (result.ShowFile)
        ShowLoadedFile(memory, path, IsFlash(memory));
    else
        RepaintViewer(memory); // a buffer marked failed shows it
}

// The index counts in the list as the menu showed it, not in recent_, so a click opens the entry
// the user saw even if the list has changed since.
void TFileMenuCommands::OpenRecentExecute(std::size_t index) {
    if (index >= shownRecent_.size())
        return;
    // A copy, because a menu update during the load may replace shownRecent_ and would leave a
    // reference dangling.
    const TRecentFile file = shownRecent_[index];
    if (!Buffer(file.Memory))
        return;
    std::error_code ec;
    // The error_code form does not throw on a file system error. An unreachable path, like a
    // folder, counts as not found and leaves the list.
    if (!std::filesystem::is_regular_file(file.Path, ec)) {
        recent_.Remove(file);
        main_.FailOp(std::string(IsFlash(file.Memory) ? "Flash" : "EEPROM") +
                     " File Load: File not found (" + StatusName(file.Path) +
                     "), taken off the recent files");
        return;
    }
    if (IsFlash(file.Memory))
        main_.ShowPage("FlashTab");
    LoadChosenFile(file.Memory, file.Path);
}

void TFileMenuCommands::ClearRecentExecute() {
    recent_.Clear();
}

void TFileMenuCommands::RecentMenuUpdate(TMenuItem& item) {
    // The entries' update rules and clicks read this copy, so the sub-menu's own update has to run
    // before theirs.
    shownRecent_ = recent_.Entries();
    item.Enabled = !shownRecent_.empty();
}

void TFileMenuCommands::RecentEntryUpdate(std::size_t index, TMenuItem& item) const {
    // With three files, indexes 0 to 2 are visible and the slots from index 3 on are hidden,
    // emptied and disabled.
    item.Visible = index < shownRecent_.size();
    if (!item.Visible) {
        item.Caption.clear();
        item.Enabled = false;
        return;
    }
    const TRecentFile& file = shownRecent_[index];
    // The path is escaped first, so the measured width is that of the text shown. Ampersands are
    // doubled only after shortening, so a pair counts as the single character drawn and cannot be
    // cut in half.
    std::string path =
        MinimizeName(EscapeControls(file.Path), RecentPathWidth,
                     [this](std::string_view text) { return main_.View().TextWidth(text); });
    std::string shown;
    for (char c : path) {
        if (c == '&')
            shown += '&'; // a path's ampersand is no mnemonic
        shown += c;
    }
    // The leading ampersand makes the number the mnemonic. Entry 0 with the Flash file
    // C:/R&D/a.hex, if it fits unshortened, becomes "&1 Flash: C:/R&&D/a.hex".
    item.Caption =
        "&" + std::to_string(index + 1) + " " + std::string(CaptionPrefix(file.Memory)) + shown;
    item.Enabled = Buffer(file.Memory) && main_.CanRunCommand();
}

void TFileMenuCommands::ReloadExecute(TMemoryKind memory) {
    THexList* buffer = Buffer(memory);
    if (!buffer || buffer->FileName.empty())
        return;
    if (!main_.ConfirmDiscardEdits(IsFlash(memory), !IsFlash(memory), "Reload the file"))
        return;
    // Started after the question, so answering No leaves no operation open.
    main_.StartOp(ReloadStartMessage(memory));
    // Copied because the reload gets the buffer to change, its FileName included, and the caption
    // needs the path that was asked for.
    const std::string path = buffer->FileName;
    const TFileCommandResult result = ReloadMemoryFile(memory, *buffer, LoadOptions);
    Close(result);
    if (result.ShowFile)
        ShowLoadedFile(memory, path, IsFlash(memory));
    else
        ResetViewer(memory);
}

void TFileMenuCommands::SaveExecute(TMemoryKind memory, bool binary) {
    THexList* buffer = Buffer(memory);
    if (!buffer)
        return;
    // The operation starts before the dialog here, so a cancelled dialog must close it with
    // FailOp.
    main_.StartOp(SaveStartMessage(memory));
    TFileDialogRequest request =
        binary ? BinarySaveDialogRequest(memory) : SaveDialogRequest(memory);
    request.InitialDir = recent_.LastFolder();
    const auto chosen = main_.UI().SaveFileDialog(request);
    if (!chosen) {
        main_.FailOp(SaveCancelledMessage(memory));
        return;
    }
    recent_.SetLastFolderOf(chosen->FileName);
    // The entry chosen is the format, in both dialogs (the binary one starts on the binary
    // entry); a position outside the list counts as its first entry.
    FileTypeCode code = chosen->FilterIndex;
    if (code < ftIntelIntellex || code > ftBinary)
        code = ftIntelIntellex;
    const TFileCommandResult result =
        SaveMemoryFile(main_.Context().Files(), memory, chosen->FileName, *buffer, code);
    Close(result);
    // A saved file can be loaded again from the recent files, so it joins them as a loaded one
    // does.
    if (result.Ok)
        recent_.Add(memory, chosen->FileName);
}

void TFileMenuCommands::ClearExecute(TMemoryKind memory) {
    THexList* buffer = Buffer(memory);
    if (!buffer)
        return;
    // The viewer's own clear also drops an entry in progress, which a later cursor move
    // would otherwise store into the cleared buffer.
    THexWindow& viewer = Viewer(memory);
    // The viewer may be showing other data than the project's buffer; clearing through it would
    // then empty the wrong one.
    if (viewer.Data() == buffer)
        viewer.ClearBuffer();
    else
        buffer->Clear();
    main_.View().ViewersChanged();
}

// ---- caption and viewers

std::string TFileMenuCommands::CaptionFor(TMemoryKind memory, std::string_view path) const {
    // Unlike a menu entry, the caption keeps single ampersands.
    return std::string(CaptionPrefix(memory)) +
           MinimizeName(EscapeControls(path), CaptionPathWidth,
                        [this](std::string_view text) { return main_.View().TextWidth(text); });
}

void TFileMenuCommands::ShowLoadedFile(TMemoryKind memory, const std::string& path,
                                       bool bringPage) {
    // The page first: showing a tab sets the caption to the page's file, unshortened.
    if (bringPage)
        main_.ShowPage(IsFlash(memory) ? "FlashTab" : "EEPROMTab");
    main_.SetTitleFile(CaptionFor(memory, path));
    ResetViewer(memory);
}

// Goes back to the top for new contents; RepaintViewer redraws without resetting the view.
void TFileMenuCommands::ResetViewer(TMemoryKind memory) {
    Viewer(memory).ResetView();
    main_.View().ViewersChanged();
}

void TFileMenuCommands::RepaintViewer(TMemoryKind memory) {
    Viewer(memory).Repaint();
    main_.View().ViewersChanged();
}

// The caller owns the wiring: dropping the returned pointer destroys the object and detaches every
// handler at once.
std::unique_ptr<TFileMenuCommands> AttachFileCommands(TMain& main) {
    auto commands = std::make_unique<TFileMenuCommands>(main);
    commands->Attach();
    return commands;
}

} // namespace zel
