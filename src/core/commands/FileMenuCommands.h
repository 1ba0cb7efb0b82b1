#pragma once
// The File menu's Load, Reload and Save commands of Flash and EEPROM, the binary saves, and
// the memory pop-ups' "Clear Buffer", plugged into the main window's actions by the window
// model (TWindowModel) before any view exists; a test attaches them alone:
//
//     TMain main(ui, folder, version);
//     auto files = zel::AttachFileCommands(main);
//
// The object must live shorter than TMain; destroying it takes its handlers out of TMain
// again. The commands run through the actions (UserExecute), so exceptions end in
// TMain::AppException like every other command's. A load resets TMain's viewer of the
// memory to its top; the caption's path is measured by TMain's view (IMainView::TextWidth).

#include "buffers/FileCommands.h"
#include "commands/RecentFiles.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TMain;
struct TAction;
struct TMenuItem;
class THexList;
class THexWindow;

// Room for the file path in the caption, in pixels of the window's font.
inline constexpr int CaptionPathWidth = 260;
// Room for the file path of a recent-files entry.
inline constexpr int RecentPathWidth = 420;

class TFileMenuCommands {
public:
    explicit TFileMenuCommands(TMain& main);
    ~TFileMenuCommands();
    TFileMenuCommands(const TFileMenuCommands&) = delete;
    TFileMenuCommands& operator=(const TFileMenuCommands&) = delete;

    // Sets and clears the handlers of the actions this class serves.
    void Attach();
    void Detach();

    // How loads and reloads read files; the File menu's "Ignore Checksums" item toggles
    // IgnoreChecksums (off at start, unless the command line set it).
    TLoadOptions LoadOptions;

    // Execute handlers.
    void IgnoreChecksumsExecute();
    void LoadFlashExecute();
    void LoadEEPROMExecute();
    void ReloadFlashExecute();
    void ReloadEEPROMExecute();
    void SaveFlashExecute();
    void SaveEEPROMExecute();
    void SaveFlashBinaryExecute();
    void SaveEEPROMBinaryExecute();
    void ClearFlashExecute();
    void ClearEEPROMExecute();
    // The File menu's recent files: entry `index` (0-based) of the list as last shown loads
    // its file into its memory, without a dialog; a file that is gone leaves the list with a
    // failure line. Clear List empties it.
    void OpenRecentExecute(std::size_t index);
    void ClearRecentExecute();
    TRecentFiles& Recent() { return recent_; }

    // Update rules: the device has the memory and CanRunCommand holds; Reload also needs
    // the buffer's file name.
    void LoadUpdate(TMemoryKind memory, TAction& action) const;
    void ReloadUpdate(TMemoryKind memory, TAction& action) const;
    void SaveUpdate(TMemoryKind memory, TAction& action) const;
    void ClearUpdate(TMemoryKind memory, TAction& action) const;
    void IgnoreChecksumsUpdate(TMemoryKind memory, TAction& action) const;
    // The sub-menu reads the list; entry i shows file i ("&1 Flash: path"), or hides.
    void RecentMenuUpdate(TMenuItem& item);
    void RecentEntryUpdate(std::size_t index, TMenuItem& item) const;

    // After a file reached the buffer: the Flash page to the front (when bringPage), the
    // caption "<memory>: " and the path shortened to CaptionPathWidth, the viewer reset to
    // its top and repainted. For the project load too.
    void ShowLoadedFile(TMemoryKind memory, const std::string& path, bool bringPage);
    // The caption text for a file: "Flash: " or "EEPROM: " and the shortened path.
    std::string CaptionFor(TMemoryKind memory, std::string_view path) const;

private:
    // The project's buffer of a memory the selected device has; null otherwise.
    THexList* Buffer(TMemoryKind memory) const;
    THexWindow& Viewer(TMemoryKind memory) const;
    void LoadExecute(TMemoryKind memory);
    // Loads a chosen file into the memory's buffer after asking about unsaved edits.
    void LoadChosenFile(TMemoryKind memory, const std::string& path);
    void ReloadExecute(TMemoryKind memory);
    void SaveExecute(TMemoryKind memory, bool binary);
    void ClearExecute(TMemoryKind memory);
    void Close(const TFileCommandResult& result);
    void ResetViewer(TMemoryKind memory);
    void RepaintViewer(TMemoryKind memory);

    TMain& main_;
    TRecentFiles recent_;
    std::vector<TRecentFile> shownRecent_; // the list as the menu last showed it
};

[[nodiscard]] std::unique_ptr<TFileMenuCommands> AttachFileCommands(TMain& main);

} // namespace zel
