#include "buffers/FileCommands.h"

#include <optional>

#include "buffers/FileFormats.h"

namespace zel {

namespace {

bool IsFlash(TMemoryKind memory) {
    return memory == TMemoryKind::Flash;
}

TFileCommandResult Done(std::string message, bool showFile) {
    return {true, std::move(message), showFile};
}

TFileCommandResult Failed(std::string message, bool showFile) {
    return {false, std::move(message), showFile};
}

std::string_view OpenFailedMessage(TMemoryKind memory) {
    return IsFlash(memory) ? "Flash File Load: File load failed"
                           : "EEPROM File Load: File load failed";
}

constexpr std::string_view kBinaryLoaded = "File Load: File loaded (as a Binary file)";
constexpr std::string_view kBinaryTooLarge = "File Load - Warning: file larger than device";

// The binary part of Load and Reload, on the file's bytes already read.
TFileCommandResult LoadAsBinary(const std::string& path, std::string_view content,
                                THexList& buffer) {
    if (TFileLoader::LoadBinaryText(content, buffer) == LoadOK) {
        buffer.FileName = path;
        return Done(std::string(kBinaryLoaded), true);
    }
    buffer.MarkAllFailed();
    return Failed(std::string(kBinaryTooLarge), false);
}

// Load and Reload: the file is read once, and detection and loading walk the same lines, so
// a file that is no longer text is read as the binary image it now is, never as an empty
// text load. loaded(code) is the line of a text load that succeeded; showFile is that of
// every text load.
template <class LoadedMessage>
TFileCommandResult ReadAndLoad(TMemoryKind memory, const std::string& path, THexList& buffer,
                               LoadedMessage loaded, std::string_view failed, bool showFile) {
    std::optional<TFileText> file = TFileLoader::ReadFileText(path);
    if (!file)
        return Failed(std::string(OpenFailedMessage(memory)), false);
    FileTypeCode code = TFileLoader::DetectFileType(file->Lines());
    if (code <= 0)
        return LoadAsBinary(path, file->Text(), buffer);
    buffer.FileName = path;
    if (TFileLoader::LoadLines(file->Lines(), code, buffer) == LoadOK)
        return Done(loaded(code), showFile);
    buffer.MarkAllFailed();
    return Failed(std::string(failed), showFile);
}

std::string SaveFailedMessage(TMemoryKind memory, const std::string& path, int result) {
    std::string message = IsFlash(memory) ? "Flash: File Save failed (" : "EEPROM: Save failed (";
    message += path + ")";
    if (result == SaveOutOfRange)
        message += "!data beyond the address range of the format; nothing written";
    return message;
}

TFileCommandResult SaveResult(TMemoryKind memory, const std::string& path, int result) {
    if (result != SaveOK)
        return Failed(SaveFailedMessage(memory, path, result), false);
    return Done((IsFlash(memory) ? "Flash: File Saved (" : "EEPROM: Saved (") + path + ")", false);
}

} // namespace

TFileCommandResult LoadMemoryFile(TMemoryKind memory, const std::string& path, THexList& buffer) {
    return ReadAndLoad(
        memory, path, buffer,
        [&](FileTypeCode code) {
            return (IsFlash(memory) ? "Flash File Load: File loaded ("
                                    : "EEPROM File Load: loaded (") +
                   TFileLoader::FileTypeName(code) + ")";
        },
        IsFlash(memory) ? "Flash File Load - Warning: bad data or file larger than device"
                        : "EEPROM File Load: Failed bad data or file larger than device",
        true);
}

TFileCommandResult ReloadMemoryFile(TMemoryKind memory, THexList& buffer) {
    // A copy: loading sets buffer.FileName from the path.
    const std::string path = buffer.FileName;
    return ReadAndLoad(
        memory, path, buffer,
        [&](FileTypeCode) {
            return std::string(IsFlash(memory) ? "Flash: File Reloaded" : "EEPROM: File Reloaded");
        },
        IsFlash(memory) ? "Flash: File Reloaded - Warning: Bad data or file larger than device "
                        : "EEPROM: File Reloaded - Warning: Bad data or file larger than device ",
        false);
}

TFileCommandResult SaveMemoryFile(TMemoryKind memory, const std::string& path, THexList& buffer,
                                  FileTypeCode code) {
    if (code == ftBinary)
        return SaveMemoryBinaryFile(memory, path, buffer);
    return SaveResult(memory, path, TFileLoader::SaveFile(path, buffer, code));
}

TFileCommandResult SaveMemoryBinaryFile(TMemoryKind memory, const std::string& path,
                                        THexList& buffer) {
    return SaveResult(memory, path, TFileLoader::SaveBinaryFile(path, buffer));
}

std::string_view CaptionPrefix(TMemoryKind memory) {
    return IsFlash(memory) ? "Flash: " : "EEPROM: ";
}

std::string_view ReloadStartMessage(TMemoryKind memory) {
    return IsFlash(memory) ? "Reloading: Flash Intel Hex File" : "EEPROM: Loading Intel Hex File";
}

std::string_view SaveStartMessage(TMemoryKind memory) {
    return IsFlash(memory) ? "Flash: Saving File" : "EEPROM: Saving File";
}

std::string_view SaveCancelledMessage(TMemoryKind memory) {
    return IsFlash(memory) ? "Flash: Save Cancelled" : "EEPROM: Save Cancelled";
}

TFileDialogRequest LoadDialogRequest(TMemoryKind memory) {
    TFileDialogRequest request;
    if (IsFlash(memory)) {
        request.Title = "Load Flash";
        request.Filter = "Auto-detect (*.*)|*.*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|"
                         "Motorola (*.s)|*.s";
    } else {
        request.Title = "Load EEPROM";
        request.Filter = "Auto-detect (*.*)|*.*|Hex (*.hex)|*.hex|Binary (*.bin)|*.bin|"
                         "Motorola (*.s)|*.s|EEPROM File (*.eep)|*.eep";
    }
    request.DefaultExt = "hex";
    return request;
}

TFileDialogRequest SaveDialogRequest() {
    TFileDialogRequest request;
    request.Title = "Select file for Intel Hex file Save";
    for (const TFileFormat& format : FileFormats()) {
        if (format.Code < ftIntelIntellex || format.Code > ftBinary)
            continue;
        if (!request.Filter.empty())
            request.Filter += '|';
        request.Filter += std::string(format.Name) + "|*.*";
    }
    return request;
}

TFileDialogRequest BinarySaveDialogRequest() {
    TFileDialogRequest request = SaveDialogRequest();
    request.FilterIndex = ftBinary;
    return request;
}

} // namespace zel
