#include "commands/RecentFiles.h"

#include "base/TextCase.h"
#include "settings/ISPSettings.h"

#include <algorithm>
#include <filesystem>

namespace zel {

namespace {

constexpr std::string_view Section = "RECENTFILES";
constexpr std::string_view FolderIdent = "LASTFOLDER";

std::string FileIdent(std::size_t i) {
    return "FILE" + std::to_string(i + 1);
}
std::string MemoryIdent(std::size_t i) {
    return "MEMORY" + std::to_string(i + 1);
}

} // namespace

std::vector<TRecentFile> TRecentFiles::Entries() const {
    std::vector<TRecentFile> files;
    for (std::size_t i = 0; i < MaxFiles; ++i) {
        std::string path = settings_.GetSetting(Section, FileIdent(i), "").AsString();
        if (path.empty())
            continue;
        const std::string memory = settings_.GetSetting(Section, MemoryIdent(i), "").AsString();
        files.push_back({SameText(memory, "EEPROM") ? TMemoryKind::EEPROM : TMemoryKind::Flash,
                         std::move(path)});
    }
    return files;
}

void TRecentFiles::Store(const std::vector<TRecentFile>& files) {
    // Every slot is written, so an entry that left the list leaves the store too.
    for (std::size_t i = 0; i < MaxFiles; ++i) {
        const bool used = i < files.size();
        settings_.PutSetting(Section, FileIdent(i), EnvironmentStore,
                             used ? files[i].Path : std::string{});
        settings_.PutSetting(Section, MemoryIdent(i), EnvironmentStore,
                             !used                                    ? ""
                             : files[i].Memory == TMemoryKind::EEPROM ? "EEPROM"
                                                                      : "Flash");
    }
}

void TRecentFiles::Add(TMemoryKind memory, std::string_view path) {
    if (path.empty())
        return;
    std::vector<TRecentFile> files = Entries();
    const TRecentFile file{memory, std::string(path)};
    std::erase(files, file);
    files.insert(files.begin(), file);
    if (files.size() > MaxFiles)
        files.resize(MaxFiles);
    Store(files);
}

void TRecentFiles::Remove(const TRecentFile& file) {
    std::vector<TRecentFile> files = Entries();
    std::erase(files, file);
    Store(files);
}

void TRecentFiles::Clear() {
    Store({});
}

std::string TRecentFiles::LastFolder() const {
    return settings_.GetSetting(Section, FolderIdent, "").AsString();
}

void TRecentFiles::SetLastFolderOf(std::string_view file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (!folder.empty())
        settings_.PutSetting(Section, FolderIdent, EnvironmentStore, folder);
}

} // namespace zel
