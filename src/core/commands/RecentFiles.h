#pragma once
// The File menu's recent files and the folder the file dialogs last used. Both live in the
// settings store's environment ("RECENTFILES"), so they last from one run to the next and
// are read again after the start-up loaded the environment.

#include "buffers/FileCommands.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class TISPSettings;

struct TRecentFile {
    TMemoryKind Memory = TMemoryKind::Flash;
    std::string Path;
    friend bool operator==(const TRecentFile&, const TRecentFile&) = default;
};

class TRecentFiles {
public:
    // At most this many files are kept, the newest first.
    static constexpr std::size_t MaxFiles = 8;

    explicit TRecentFiles(TISPSettings& settings) : settings_(settings) {}

    std::vector<TRecentFile> Entries() const;
    // The file to the front; a file already listed for the same memory moves there.
    void Add(TMemoryKind memory, std::string_view path);
    void Remove(const TRecentFile& file);
    void Clear();

    // The folder of the file last chosen in a file dialog; empty before the first.
    std::string LastFolder() const;
    void SetLastFolderOf(std::string_view file);

private:
    void Store(const std::vector<TRecentFile>& files);

    TISPSettings& settings_;
};

} // namespace zel
