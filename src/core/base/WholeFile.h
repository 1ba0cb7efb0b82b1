#pragma once
// Whole-file reads and writes: every file the program saves goes through WriteWholeFile.
// A write goes to a temporary file beside the target, is flushed, and is renamed over the
// target, so a full disk or a killed run leaves the old file or the whole new one, never a
// part of either. Temporary files a killed run left behind are removed by the next write of
// the same target.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace zel {

// The operating system's side of a whole-file write.
class TFileStore {
public:
    virtual ~TFileStore() = default;
    // Creates path, which must not exist, with mode (perms::unknown: what the system gives a
    // new file); writes content and flushes it to the disk. The error is the system's.
    virtual std::error_code WriteNew(const std::filesystem::path& path, std::string_view content,
                                     std::filesystem::perms mode) = 0;
    // Makes a rename in folder durable.
    virtual void SyncFolder(const std::filesystem::path& folder) = 0;
    // The tag of this process in its temporary file names, and whether the process that
    // wrote a tag still runs (a temporary file of one that does not is stale).
    virtual std::string ProcessTag() = 0;
    virtual bool TagAlive(std::string_view tag) = 0;
};

// The standard library alone: no flush to the disk, and a stale temporary file is never
// known to be one. What a write uses where no system store was handed over (tests, tools).
TFileStore& PlainFileStore();

// A write that failed; the target is as it was.
class EWholeFileWrite : public std::runtime_error {
public:
    EWholeFileWrite(const std::string& fileName, std::string reason);
    const std::string& Reason() const { return reason_; } // the system's words
private:
    std::string reason_;
};

// nullopt when the file is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& FileName);
// Throws EWholeFileWrite ("Cannot write \"<file>\": <reason>") when it cannot be written.
// The session hands its store over (TSessionContext::Files()). A target that is a device, a
// pipe or a socket (/dev/stdout) is written in place.
void WriteWholeFile(TFileStore& store, const std::string& FileName, std::string_view Contents);

// The temporary files of target: ".<name>.tmp-<tag>-<n>" in its folder.
std::string TemporaryPrefix(const std::filesystem::path& target);

} // namespace zel
