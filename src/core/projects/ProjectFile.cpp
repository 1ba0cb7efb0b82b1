/*
 * Builds the file dialogs for projects, moves version 1 auto-program idents to the current
 * numbering, and pins program files by size and CRC-32. StorePin measures a file with PinFile and
 * puts the result as text into the settings; StoredPin parses that text back, and
 * PinnedFileChanged measures the file again and compares the two. Everything is kept in the
 * TISPSettings passed in, so a pin reaches the disk only when the project store is saved.
 */
#include "projects/ProjectFile.h"

#include "base/WholeFile.h"
#include "settings/ISPSettings.h"
#include "tools/AutoProgramOptions.h"
#include "tools/Checksums.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <span>

namespace zel {

namespace {

std::string_view PinIdent(TProjectMemory memory) {
    return ProjectFileIdent(memory);
}

} // namespace

TFileDialogRequest ProjectDialogRequest(std::string_view title, std::string_view fileName) {
    TFileDialogRequest request;
    request.Title = std::string(title);
    request.Filter = std::string(ProjectFilter);
    request.FilterIndex = 1;
    request.DefaultExt = std::string(ProjectDefaultExt);
    request.FileName = std::string(fileName);
    return request;
}

// PROJECT/Version is left as it is: a second call before it becomes 2 would translate the moved
// idents again.
bool TranslateAutoProgramIdents(TISPSettings& settings) {
    // Only Version 2 names the current numbering; anything else is read as version 1.
    const std::string version = settings.GetSetting(ProjectSection, VersionIdent, 1).AsString();
    if (StrToIntDef(version, 1) == CurrentProjectVersion)
        return false;
    // With nothing in the section there is nothing to move, and going on would fill it with
    // "False" entries.
    bool any = false;
    for (const TSetting& entry : settings.Entries())
        any = any || entry.Section == AutoProgramSectionName;
    if (!any)
        return false;
    // Read every old value first: the old and the new idents overlap.
    std::array<std::string, AutoProgramStepCount> values;
    // If position 4 had the old ident 7, values[4] takes the text under "7" here, before the last
    // loop puts position 7's value there. A position without an old ident, or whose old ident is
    // absent, becomes "False".
    for (int position = 0; position < AutoProgramStepCount; ++position) {
        const auto old = Version1AutoProgramIdent(position);
        values[static_cast<std::size_t>(position)] =
            old ? settings.GetSetting(AutoProgramSectionName, std::to_string(*old), "False")
                      .AsString()
                : std::string("False");
    }
    // A new ident keeps the store of the entry it replaces; idents the file never had go
    // where the section's entries are.
    std::uint8_t store = EnvironmentStore;
    for (const TSetting& entry : settings.Entries())
        if (entry.Section == AutoProgramSectionName) {
            store = entry.Store;
            break;
        }
    for (int position = 0; position < AutoProgramStepCount; ++position)
        settings.PutSetting(AutoProgramSectionName, std::to_string(position), store,
                            values[static_cast<std::size_t>(position)]);
    return true;
}

std::optional<TPinnedFile> PinFile(const std::string& path) {
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content->data());
    // An empty file still gives a pin, of size 0, so it stays distinct from one that cannot be
    // read.
    return TPinnedFile{
        content->size(),
        Checksum(TChecksumAlgorithm::Crc32, std::span<const std::uint8_t>(bytes, content->size()))};
}

std::string_view ProjectFileIdent(TProjectMemory memory) {
    return memory == TProjectMemory::Flash ? "FLASHFILE" : "EEPROMFILE";
}

std::string ChangedFileMessage(TProjectMemory memory, const std::string& path) {
    return std::string(memory == TProjectMemory::Flash ? "Flash" : "EEPROM") +
           " file changed since the project was saved: " + path;
}

void StorePin(TISPSettings& settings, TProjectMemory memory, const std::string& path) {
    const std::optional<TPinnedFile> pin = PinFile(path);
    // Has no comma when the file cannot be read, which StoredPin takes as no pin; putting it also
    // replaces an older pin.
    std::string text;
    if (pin) {
        // Eight hex digits and the terminating null: 1024 bytes with CRC 0x1A2B are stored as
        // "1024,00001A2B".
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(pin->Crc32));
        text = std::to_string(pin->Size) + "," + crc;
    }
    settings.PutSetting(PinnedFilesSection, PinIdent(memory), ProjectStore, text);
}

std::optional<TPinnedFile> StoredPin(const TISPSettings& settings, TProjectMemory memory) {
    const std::string text =
        settings.GetSetting(PinnedFilesSection, PinIdent(memory), "").AsString();
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    TPinnedFile pin;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto size = std::from_chars(begin, begin + comma, pin.Size);
    const auto crc = std::from_chars(begin + comma + 1, end, pin.Crc32, 16);
    // Both numbers must use up their whole part: "1024,1A2B" is a pin, while "1024x,1A2B", a blank
    // after the comma or a CRC beyond 32 bits gives nullopt.
    if (size.ec != std::errc{} || size.ptr != begin + comma || crc.ec != std::errc{} ||
        crc.ptr != end)
        return std::nullopt;
    return pin;
}

bool PinnedFileChanged(const TISPSettings& settings, TProjectMemory memory,
                       const std::string& path) {
    const std::optional<TPinnedFile> pin = StoredPin(settings, memory);
    if (!pin)
        return false;
    // An unreadable file gives an empty optional, which equals no stored pin.
    return PinFile(path) != pin;
}

} // namespace zel
