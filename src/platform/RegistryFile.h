#pragma once
// The registry on Linux: the current user's keys kept in one file in the registry export
// format, by default $XDG_CONFIG_HOME/zel-isp/registry.reg (XDG_CONFIG_HOME defaults to
// ~/.config).
//
// Several programs may share the file. The file is read when the object is made and read
// again before use when another program changed it; what this object changed is kept as a
// list of changes and laid over every fresh read. Flush writes only those changes, merged
// into the file as it is on disk at that moment: it takes an exclusive lock (flock on
// "<file>.lock" beside it), reads the file again, applies the changes and writes the result
// whole (temporary file, then rename).
//
// A file that exists but cannot be read (permissions, an I/O error, a folder in its place)
// is not taken as empty: ReadFailure says why, the registry runs on what is written to it
// in memory, and nothing is ever written to that file.

#include "platform/FileStorePosix.h"
#include "settings/MemoryRegistry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zel::platform {

// $XDG_CONFIG_HOME/zel-isp/registry.reg, looked up at the time of the call.
std::string DefaultRegistryFileName();

// A whole file's bytes, or why it could not be read. Missing is no failure.
struct TFileText {
    enum class TState { Read, Missing, Failed } State = TState::Missing;
    std::string Text;   // Read
    std::string Reason; // Failed: the system's reason ("Is a directory", "Permission denied")
};
TFileText ReadFileText(const std::string& FileName);

class TRegistryFile final : public IRegistry {
public:
    // The file is written through `files` (the session's store); null: the system's store.
    explicit TRegistryFile(std::string FileName = DefaultRegistryFileName(),
                           TFileStore* files = nullptr);
    ~TRegistryFile() override;
    TRegistryFile(const TRegistryFile&) = delete;
    TRegistryFile& operator=(const TRegistryFile&) = delete;

    bool KeyExists(std::string_view Path) const override;
    void CreateKey(std::string_view Path) override;
    std::vector<std::string> GetKeyNames(std::string_view Path) const override;
    std::vector<std::string> GetValueNames(std::string_view Path) const override;
    std::optional<std::string> ReadString(std::string_view Path,
                                          std::string_view Name) const override;
    void WriteString(std::string_view Path, std::string_view Name, std::string_view Value) override;
    void DeleteKey(std::string_view Path) override;
    void DeleteValue(std::string_view Path, std::string_view Name) override;
    void DeleteKeyIfEmpty(std::string_view Path) override;
    // Merges the changes into the file (creating its folder) when there are any; throws
    // std::runtime_error naming the file when it cannot be locked, read again or written.
    // Does nothing when the file could not be read at first.
    void Flush() override;
    std::string ReadFailure() const override { return readFailure_; }

    // Merges an export file (for example one made on an old Windows installation) into
    // the tree; false when it cannot be read.
    bool Import(const std::string& ExportFileName);

    const std::string& FileName() const { return fileName_; }

private:
    struct TStamp {
        std::int64_t Time = 0;
        std::uintmax_t Size = 0;
        bool Exists = false;
        bool operator==(const TStamp&) const = default;
    };
    // One change made here, to be laid over the file as it is on disk.
    using TChange = std::function<void(TMemoryRegistry&)>;

    TStamp stamp() const;
    // The file as it is on disk now; throws when it exists and cannot be read.
    TMemoryRegistry readFile() const;
    // Picks up a newer file another program wrote, with the changes here laid over it.
    void refresh() const;
    void change(TChange change);

    std::string fileName_;
    TPosixFileStore ownFiles_;
    TFileStore& files_;
    std::string readFailure_;
    mutable TMemoryRegistry tree_;
    mutable TStamp readStamp_;
    std::vector<TChange> changes_;
};

} // namespace zel::platform
