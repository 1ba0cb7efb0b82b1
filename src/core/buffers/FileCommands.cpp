#include "buffers/FileCommands.h"

#include <filesystem>
#include <optional>

#include "base/StatusText.h"
#include "buffers/ElfFile.h"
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

// A status text with its detail: the parser splits at the '!' and logs "text - detail".
std::string WithDetail(std::string_view text, std::string_view detail) {
    return std::string(text) + "!" + std::string(detail);
}

// "<file>: <what>", the file as a status text may hold it.
std::string FileDetail(const std::string& path, std::string_view what) {
    return StatusName(path) + ": " + std::string(what);
}

// The binary part of Load and Reload, on the file's bytes already read.
TFileCommandResult LoadAsBinary(const std::string& path, std::string_view content,
                                THexList& buffer) {
    if (TFileLoader::LoadBinaryText(content, buffer) == LoadOK) {
        buffer.FileName = path;
        return Done(std::string(kBinaryLoaded), true);
    }
    buffer.MarkAllFailed();
    return Failed(WithDetail(kBinaryTooLarge, FileDetail(path, "larger than the memory")), false);
}

// What the first bad record of a damaged text file was.
std::string BadRecordDetail(const std::string& path, const TDetection& detection) {
    if (detection.Line == 0)
        return FileDetail(path, detection.Reason);
    return FileDetail(path, "line " + std::to_string(detection.Line) + ": " + detection.Reason);
}

// An ELF file: the loadable segments of the memory at their load addresses; a Flash load
// also keeps the file's fuse and lock bytes with the buffer.
template <class LoadedMessage>
TFileCommandResult LoadElf(TMemoryKind memory, const std::string& path, std::string_view bytes,
                           THexList& buffer, LoadedMessage loaded, std::string_view failed,
                           bool showFile) {
    buffer.FileName = path;
    auto fail = [&](std::string_view why) {
        buffer.Clear();
        buffer.MarkAllFailed();
        return Failed(WithDetail(failed, FileDetail(path, why)), showFile);
    };
    TElfImage image;
    try {
        image = ReadElf(bytes);
    } catch (const EElfFile& e) {
        return fail(e.what());
    }
    const std::vector<TElfChunk>& chunks = IsFlash(memory) ? image.Flash : image.EEPROM;
    if (chunks.empty())
        return fail(IsFlash(memory) ? "no Flash segment in the ELF file"
                                    : "no .eeprom segment in the ELF file");
    if (!StoreElfChunks(chunks, buffer)) {
        buffer.MarkAllFailed();
        return Failed(WithDetail(failed, FileDetail(path, "a segment lies beyond the memory")),
                      showFile);
    }
    if (IsFlash(memory)) {
        buffer.FileFuses = image.Fuses;
        buffer.FileLock = image.Lock;
    }
    return Done(loaded(ftElf), showFile);
}

// Load and Reload: the file is read once, and detection and loading walk the same lines, so
// a file that is no longer text is read as the binary image it now is, never as an empty
// text load. A text that opens with a record mark is read as its format or fails: it is
// never programmed as the image of its own characters. loaded(code) is the line of a text
// load that succeeded; showFile is that of every text load.
template <class LoadedMessage>
TFileCommandResult ReadAndLoad(TMemoryKind memory, const std::string& path, THexList& buffer,
                               const TLoadOptions& options, LoadedMessage loaded,
                               std::string_view failed, bool showFile) {
    // The size decides before anything is read, so a huge file costs nothing.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    const bool binaryName = TFileLoader::IsBinaryFileName(path);
    if (!ec && size > (binaryName ? std::uint64_t{buffer.Size()}
                                  : TFileLoader::LargestFileFor(buffer.Size()))) {
        buffer.MarkAllFailed();
        return Failed(WithDetail(kBinaryTooLarge,
                                 FileDetail(path, std::to_string(size) + " bytes, not read")),
                      false);
    }
    std::string reason;
    std::optional<TFileText> file = TFileLoader::ReadFileText(path, &reason);
    if (!file)
        return Failed(WithDetail(OpenFailedMessage(memory), FileDetail(path, reason)), false);
    if (binaryName)
        return LoadAsBinary(path, file->Text(), buffer);
    const TDetection detection = TFileLoader::Detect(*file, options);
    if (detection.Code == ftElf)
        return LoadElf(memory, path, file->Text(), buffer, loaded, failed, showFile);
    if (detection.BadRecords) {
        buffer.FileName = path;
        buffer.Clear();
        buffer.MarkAllFailed();
        return Failed(WithDetail(failed, BadRecordDetail(path, detection)), showFile);
    }
    if (detection.Code <= 0)
        return LoadAsBinary(path, file->Text(), buffer);
    buffer.FileName = path;
    if (TFileLoader::LoadDetected(*file, detection.Code, buffer) == LoadOK)
        return Done(loaded(detection.Code), showFile);
    buffer.MarkAllFailed();
    return Failed(WithDetail(failed, FileDetail(path, "a record lies beyond the memory")),
                  showFile);
}

std::string SaveFailedMessage(TMemoryKind memory, const std::string& path, int result,
                              const std::string& reason) {
    std::string message = IsFlash(memory) ? "Flash: File Save failed (" : "EEPROM: Save failed (";
    message += StatusName(path) + ")";
    if (result == SaveOutOfRange)
        message += "!data beyond the address range of the format; nothing written";
    else if (!reason.empty())
        message += "!" + reason;
    return message;
}

TFileCommandResult SaveResult(TMemoryKind memory, const std::string& path, THexList& buffer,
                              int result, const std::string& reason) {
    if (result != SaveOK)
        return Failed(SaveFailedMessage(memory, path, result, reason), false);
    buffer.Modified = false;
    return Done((IsFlash(memory) ? "Flash: File Saved (" : "EEPROM: Saved (") + StatusName(path) +
                    ")",
                false);
}

} // namespace

TFileCommandResult LoadMemoryFile(TMemoryKind memory, const std::string& path, THexList& buffer,
                                  const TLoadOptions& options) {
    return ReadAndLoad(
        memory, path, buffer, options,
        [&](FileTypeCode code) {
            return (IsFlash(memory) ? "Flash File Load: File loaded ("
                                    : "EEPROM File Load: loaded (") +
                   TFileLoader::FileTypeName(code) + ")";
        },
        IsFlash(memory) ? "Flash File Load - Warning: bad data or file larger than device"
                        : "EEPROM File Load: Failed bad data or file larger than device",
        true);
}

TFileCommandResult ReloadMemoryFile(TMemoryKind memory, THexList& buffer,
                                    const TLoadOptions& options) {
    // A copy: loading sets buffer.FileName from the path.
    const std::string path = buffer.FileName;
    return ReadAndLoad(
        memory, path, buffer, options,
        [&](FileTypeCode) {
            return std::string(IsFlash(memory) ? "Flash: File Reloaded" : "EEPROM: File Reloaded");
        },
        IsFlash(memory) ? "Flash: File Reloaded - Warning: Bad data or file larger than device "
                        : "EEPROM: File Reloaded - Warning: Bad data or file larger than device ",
        false);
}

TFileCommandResult SaveMemoryFile(TFileStore& store, TMemoryKind memory, const std::string& path,
                                  THexList& buffer, FileTypeCode code) {
    if (code == ftBinary)
        return SaveMemoryBinaryFile(store, memory, path, buffer);
    std::string reason;
    const int result = TFileLoader::SaveFile(store, path, buffer, code, &reason);
    return SaveResult(memory, path, buffer, result, reason);
}

TFileCommandResult SaveMemoryBinaryFile(TFileStore& store, TMemoryKind memory,
                                        const std::string& path, THexList& buffer) {
    std::string reason;
    const int result = TFileLoader::SaveBinaryFile(store, path, buffer, &reason);
    return SaveResult(memory, path, buffer, result, reason);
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

namespace {

// The file names each save format is usually given; the first is the default extension.
struct TFormatExtensions {
    FileTypeCode Code;
    std::string_view Patterns;
};
constexpr TFormatExtensions SaveExtensions[] = {
    {ftIntelIntellex, "*.hex;*.ihx"},
    {ftIntelMCS86, "*.hex;*.ihx"},
    {ftIntelHex32, "*.hex;*.ihx"},
    {ftMotorolaEXORciser, "*.s19;*.srec;*.s;*.mot"},
    {ftMotorolaEXORmacs, "*.s28;*.srec;*.s;*.mot"},
    {ftMotorola32, "*.s37;*.srec;*.s;*.mot"},
    {ftExtendedTektronix, "*.tek"},
    {ftTektronix, "*.tek"},
    {ftAtmelGeneric16, "*.gen"},
    {ftAtmelGeneric8, "*.gen"},
    {ftBinary, "*.bin"},
};

// "Name (*.a *.b)|*.a;*.b|" for the filter of a dialog.
void AddFilter(std::string& filter, std::string_view name, std::string_view patterns) {
    std::string shown(patterns);
    for (char& c : shown)
        if (c == ';')
            c = ' ';
    if (!filter.empty())
        filter += '|';
    filter += std::string(name) + " (" + shown + ")|" + std::string(patterns);
}

std::string_view MemoryName(TMemoryKind memory) {
    return IsFlash(memory) ? "Flash" : "EEPROM";
}

} // namespace

std::string_view DefaultExtension(std::string_view patterns) {
    const std::string_view first = patterns.substr(0, patterns.find(';'));
    if (!first.starts_with("*.") || first.find_first_of("*?", 2) != std::string_view::npos)
        return {};
    return first.substr(2);
}

TFileDialogRequest LoadDialogRequest(TMemoryKind memory) {
    TFileDialogRequest request;
    request.Title = std::string("Load ") + std::string(MemoryName(memory)) +
                    " (Intel HEX, Motorola S-record, Tektronix, Atmel Generic, binary or ELF)";
    // Every load detects the format: the entries only narrow what the dialog lists.
    const std::string_view intel = IsFlash(memory) ? "*.hex;*.ihx" : "*.eep;*.hex;*.ihx";
    AddFilter(request.Filter, "All program files",
              std::string(intel) + ";*.s19;*.s28;*.s37;*.srec;*.s;*.mot;*.tek;*.gen;*.bin;*.elf");
    AddFilter(request.Filter, "Intel HEX", intel);
    AddFilter(request.Filter, "Motorola S-record", "*.s19;*.s28;*.s37;*.srec;*.s;*.mot");
    AddFilter(request.Filter, "Tektronix and Extended Tektronix", "*.tek");
    AddFilter(request.Filter, "Atmel Generic", "*.gen");
    AddFilter(request.Filter, "Binary image", "*.bin");
    AddFilter(request.Filter, "ELF executable (avr-gcc)", "*.elf");
    AddFilter(request.Filter, "All files", "*");
    request.DefaultExt = IsFlash(memory) ? "hex" : "eep";
    return request;
}

TFileDialogRequest SaveDialogRequest(TMemoryKind memory) {
    TFileDialogRequest request;
    request.Title = std::string("Save ") + std::string(MemoryName(memory)) +
                    " as Intel HEX, Motorola S-record, Tektronix, Atmel Generic or binary";
    for (const TFormatExtensions& format : SaveExtensions)
        AddFilter(request.Filter, TFileLoader::FileTypeName(format.Code), format.Patterns);
    request.DefaultExt = DefaultExtension(SaveExtensions[0].Patterns);
    return request;
}

TFileDialogRequest BinarySaveDialogRequest(TMemoryKind memory) {
    TFileDialogRequest request = SaveDialogRequest(memory);
    request.Title = std::string("Save ") + std::string(MemoryName(memory)) + " as a binary image";
    request.FilterIndex = ftBinary;
    request.DefaultExt = "bin";
    return request;
}

} // namespace zel
