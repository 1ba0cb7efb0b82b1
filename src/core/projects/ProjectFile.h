#pragma once
// What a project file holds beyond the plain settings: its dialogs, the move of version 1
// auto-program idents to the current numbering, and the size and CRC-32 of each program file as it was when the
// project was saved ("PINNEDFILES"), so a load can tell that a file changed since.

#include "ui/UIService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TISPSettings;

inline constexpr std::string_view ProjectFilter = "Project File (*.prj)|*.prj";
inline constexpr std::string_view ProjectDefaultExt = "prj";
inline constexpr std::string_view ConfigSection = "CONFIG";
inline constexpr std::string_view ProjectSection = "PROJECT";
inline constexpr std::string_view VersionIdent = "Version";
inline constexpr std::string_view AutoProgramSectionName = "AUTOPROGRAM";
inline constexpr std::string_view PinnedFilesSection = "PINNEDFILES";
inline constexpr int CurrentProjectVersion = 2;

// The open and save dialogs of the project commands; fileName is where they open.
TFileDialogRequest ProjectDialogRequest(std::string_view title, std::string_view fileName = {});

// When PROJECT/Version is not 2 and AUTOPROGRAM holds anything, rewrites the
// thirteen AUTOPROGRAM idents in the current numbering; the entries keep their stores.
// True when it translated.
bool TranslateAutoProgramIdents(TISPSettings& settings);

// A program file as the project last saw it.
struct TPinnedFile {
    std::uintmax_t Size = 0;
    std::uint32_t Crc32 = 0;
    friend bool operator==(const TPinnedFile&, const TPinnedFile&) = default;
};
// nullopt when the file cannot be read.
std::optional<TPinnedFile> PinFile(const std::string& path);

// The memories of a project: the CONFIG ident of the file, the pin's idents and the word
// the changed-file line starts with.
enum class TProjectMemory { Flash, EEPROM };
std::string_view ProjectFileIdent(TProjectMemory memory); // FLASHFILE / EEPROMFILE
// "Flash file changed since the project was saved: <path>" (or EEPROM).
std::string ChangedFileMessage(TProjectMemory memory, const std::string& path);

// Puts the pin of the file into the project store, or removes the memory's pin when the file
// cannot be read (nothing to compare a later load against).
void StorePin(TISPSettings& settings, TProjectMemory memory, const std::string& path);
// The pin the project store holds for the memory; nullopt for a file saved without one
// (projects from before pins, or hand-written ones).
std::optional<TPinnedFile> StoredPin(const TISPSettings& settings, TProjectMemory memory);
// True when the project holds a pin for the memory and the file at path differs from it
// (or can no longer be read).
bool PinnedFileChanged(const TISPSettings& settings, TProjectMemory memory,
                       const std::string& path);

} // namespace zel
