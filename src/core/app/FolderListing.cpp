#include "app/FolderListing.h"

#include "base/TextCase.h"

#include <chrono>

namespace zel {

namespace fs = std::filesystem;

void TFolderListing::Refresh() {
    std::error_code ec;
    const fs::file_time_type stamp = fs::last_write_time(folder_, ec);
    if (ec) {
        // No such folder (yet): nothing in it, and a look again next time.
        entries_.clear();
        stamp_.reset();
        return;
    }
    if (stamp_ && *stamp_ == stamp)
        return;
    entries_.clear();
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        TEntry entry{it->path().filename().string(), it->is_regular_file(entryEc),
                     it->is_symlink(entryEc)};
        entries_.push_back(std::move(entry));
    }
    // A change in the same tick of the file system's clock as the listing would leave the time
    // as it is: a listing counts as current only once its folder's time is well in the past.
    if (!ec && fs::file_time_type::clock::now() - stamp > std::chrono::seconds(2))
        stamp_ = stamp;
    else
        stamp_.reset();
}

std::string TFolderListing::Find(std::string_view name, bool caseBlind, bool regularOnly) {
    Refresh();
    for (const TEntry& entry : entries_) {
        if (caseBlind ? !SameText(entry.Name, name) : entry.Name != name)
            continue;
        const fs::path path = folder_ / entry.Name;
        std::error_code ec;
        if (entry.Link ? (regularOnly ? fs::is_regular_file(path, ec) : fs::exists(path, ec))
                       : (!regularOnly || entry.Regular))
            return path.string();
    }
    return {};
}

} // namespace zel
