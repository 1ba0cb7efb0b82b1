#pragma once
// The names in one folder, listed once and listed again only when the folder's modification
// time moves (a name added, removed or renamed): an update rule asked twice a second, or at
// every command, costs one status call instead of a listing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TFolderListing {
public:
    explicit TFolderListing(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return folder_; }
    // The path of the entry called `name` (in any letter case with caseBlind), or empty when
    // the folder has none; with regularOnly only a regular file counts (links followed).
    std::string Find(std::string_view name, bool caseBlind, bool regularOnly);

private:
    struct TEntry {
        std::string Name;
        bool Regular = false;
        bool Link = false; // its target may change without the folder: asked each time
    };
    void Refresh();

    std::filesystem::path folder_;
    std::vector<TEntry> entries_;
    // The modification time the entries were listed at; empty when they must be listed again.
    std::optional<std::filesystem::file_time_type> stamp_;
};

} // namespace zel
