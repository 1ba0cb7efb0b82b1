#pragma once
// The core side of the main window's File commands (Load, Reload, Save of Flash and EEPROM):
// what each does to its buffer and the status line it ends with. The window opens the
// operation, runs the dialog, calls one of these, then EndOp or FailOp with the message and,
// when ShowFile is set, shows "<memory>: <path>" in its caption and resets the viewer.

#include <string>
#include <string_view>

#include "buffers/FileLoader.h"
#include "buffers/HexList.h"
#include "ui/UIService.h"

namespace zel {

enum class TMemoryKind { Flash, EEPROM };

struct TFileCommandResult {
    bool Ok = false;       // EndOp(Message) when true, FailOp(Message) when false
    std::string Message;   // the status line, as the system words it
    bool ShowFile = false; // caption CaptionPrefix + path; Flash: page to front; viewer reset
};

// Load Flash / Load EEPROM, after the open dialog gave path (Cancel ends the command silently,
// before this). A text file that fails, or a file larger than the buffer, marks the whole
// buffer failed; a failure line names the file and, for a damaged text, the line number of
// its first bad record.
TFileCommandResult LoadMemoryFile(TMemoryKind memory, const std::string& path, THexList& buffer,
                                  const TLoadOptions& options = {});

// Reload Flash / Reload EEPROM: reads buffer.FileName again (enabled while it is not empty).
TFileCommandResult ReloadMemoryFile(TMemoryKind memory, THexList& buffer,
                                    const TLoadOptions& options = {});

// Save Flash / Save EEPROM with the save dialog's 1-based filter position as code: 1..10 the
// text formats, ftBinary (11) the binary image. The file is written whole or not at all; a
// failed save gives a failure line with the system's reason.
TFileCommandResult SaveMemoryFile(TFileStore& store, TMemoryKind memory, const std::string& path,
                                  THexList& buffer, FileTypeCode code);
// The binary save of Flash or EEPROM.
TFileCommandResult SaveMemoryBinaryFile(TFileStore& store, TMemoryKind memory,
                                        const std::string& path, THexList& buffer);

// Texts of the commands.
std::string_view CaptionPrefix(TMemoryKind memory);        // "Flash: " / "EEPROM: "
std::string_view ReloadStartMessage(TMemoryKind memory);   // StartOp of Reload
std::string_view SaveStartMessage(TMemoryKind memory);     // StartOp of Save
std::string_view SaveCancelledMessage(TMemoryKind memory); // FailOp when the dialog is cancelled

// The dialogs: one entry per format with the file names it is usually given, titles that
// name the memory and the formats. The open dialog's entry has no effect on the load: every
// load detects.
TFileDialogRequest LoadDialogRequest(TMemoryKind memory);
// Entries 1..10 are the formats in code order, 11 the binary image: position = code.
TFileDialogRequest SaveDialogRequest(TMemoryKind memory);
// The same dialog for the binary saves, with the binary entry chosen.
TFileDialogRequest BinarySaveDialogRequest(TMemoryKind memory);
// The extension without the dot that the first of "*.s19;*.srec" gives ("s19"); empty for
// a pattern without one ("*", "*.*").
std::string_view DefaultExtension(std::string_view patterns);

} // namespace zel
