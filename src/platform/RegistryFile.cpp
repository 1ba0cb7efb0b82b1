#include "platform/RegistryFile.h"

#include "platform/FileLock.h"
#include "settings/RegistryExport.h"
#include "settings/WholeFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zel::platform {

namespace fs = std::filesystem;

std::string DefaultRegistryFileName() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        config = fs::path(home) / ".config";
    }
    return (config / "zel-isp" / "registry.reg").string();
}

TFileText ReadFileText(const std::string& FileName) {
    TFileText result;
    auto failed = [&result](int err) {
        result.State = TFileText::TState::Failed;
        result.Reason = std::strerror(err);
        return result;
    };
    // Not blocking: something other than a file in its place must not hang the start.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? result : failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno ? errno : EINVAL;
        ::close(fd);
        return failed(err);
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            result.Text.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            result.Text.clear();
            return failed(err);
        }
    }
    ::close(fd);
    result.State = TFileText::TState::Read;
    return result;
}

TRegistryFile::TRegistryFile(std::string FileName, TFileStore* files)
    : fileName_(std::move(FileName)), files_(files ? *files : ownFiles_) {
    readStamp_ = stamp();
    try {
        tree_ = readFile();
    } catch (const std::runtime_error& e) {
        readFailure_ = e.what();
    }
}

TRegistryFile::~TRegistryFile() {
    try {
        Flush();
    } catch (const std::exception&) {
        // Nothing to tell at this point; the caller's own Flush reports failures.
    }
}

// One status call: the file is looked at before every value read from it. Only a regular
// file has a size and counts as there (links followed).
TRegistryFile::TStamp TRegistryFile::stamp() const {
    TStamp s;
    struct stat status {};
    if (::stat(fileName_.c_str(), &status) != 0)
        return s;
    s.Time =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    s.Exists = S_ISREG(status.st_mode);
    s.Size = s.Exists ? static_cast<std::uintmax_t>(status.st_size) : ~std::uintmax_t{0};
    return s;
}

TMemoryRegistry TRegistryFile::readFile() const {
    TMemoryRegistry tree;
    TFileText file = ReadFileText(fileName_);
    if (file.State == TFileText::TState::Failed)
        throw std::runtime_error("Cannot read \"" + fileName_ + "\": " + file.Reason);
    ReadRegistryExport(file.Text, tree);
    return tree;
}

void TRegistryFile::refresh() const {
    if (!readFailure_.empty())
        return; // runs on its defaults: a file that turns readable later is not taken in
    const TStamp now = stamp();
    if (now == readStamp_)
        return;
    readStamp_ = now;
    try {
        TMemoryRegistry fresh = readFile();
        for (const auto& c : changes_)
            c(fresh);
        tree_ = std::move(fresh);
    } catch (const std::runtime_error&) {
        // Keeps what it has; Flush reads again and reports it.
    }
}

void TRegistryFile::change(TChange c) {
    refresh();
    c(tree_);
    changes_.push_back(std::move(c));
}

bool TRegistryFile::KeyExists(std::string_view Path) const {
    refresh();
    return tree_.KeyExists(Path);
}

void TRegistryFile::CreateKey(std::string_view Path) {
    if (!KeyExists(Path))
        change([p = std::string(Path)](TMemoryRegistry& t) { t.CreateKey(p); });
}

std::vector<std::string> TRegistryFile::GetKeyNames(std::string_view Path) const {
    refresh();
    return tree_.GetKeyNames(Path);
}

std::vector<std::string> TRegistryFile::GetValueNames(std::string_view Path) const {
    refresh();
    return tree_.GetValueNames(Path);
}

std::optional<std::string> TRegistryFile::ReadString(std::string_view Path,
                                                     std::string_view Name) const {
    refresh();
    return tree_.ReadString(Path, Name);
}

void TRegistryFile::WriteString(std::string_view Path, std::string_view Name,
                                std::string_view Value) {
    change([p = std::string(Path), n = std::string(Name),
            v = std::string(Value)](TMemoryRegistry& t) { t.WriteString(p, n, v); });
}

void TRegistryFile::DeleteKey(std::string_view Path) {
    if (KeyExists(Path))
        change([p = std::string(Path)](TMemoryRegistry& t) { t.DeleteKey(p); });
}

void TRegistryFile::DeleteValue(std::string_view Path, std::string_view Name) {
    if (KeyExists(Path))
        change([p = std::string(Path), n = std::string(Name)](TMemoryRegistry& t) {
            t.DeleteValue(p, n);
        });
}

void TRegistryFile::DeleteKeyIfEmpty(std::string_view Path) {
    // Whether it is empty is decided where the change is laid over the file.
    if (KeyExists(Path))
        change([p = std::string(Path)](TMemoryRegistry& t) { t.DeleteKeyIfEmpty(p); });
}

void TRegistryFile::Flush() {
    if (changes_.empty() || !readFailure_.empty())
        return;
    std::error_code ec;
    const fs::path folder = fs::path(fileName_).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    std::optional<TFileLock> lock;
    try {
        lock.emplace(fileName_ + ".lock");
    } catch (const std::system_error& e) {
        throw std::runtime_error("Cannot write \"" + fileName_ + "\": " + e.code().message());
    }
    // The file as another program may have left it, with the changes made here laid over.
    TFileText disk = ReadFileText(fileName_);
    if (disk.State == TFileText::TState::Failed)
        throw std::runtime_error("Cannot read \"" + fileName_ + "\": " + disk.Reason);
    TMemoryRegistry merged;
    ReadRegistryExport(disk.Text, merged);
    for (const auto& c : changes_)
        c(merged);
    const std::string text = WriteRegistryExport(merged);
    if (disk.State == TFileText::TState::Missing || text != disk.Text)
        WriteWholeFile(files_, fileName_, text);
    changes_.clear();
    tree_ = std::move(merged);
    readStamp_ = stamp();
}

bool TRegistryFile::Import(const std::string& ExportFileName) {
    auto text = ReadWholeFile(ExportFileName);
    if (!text)
        return false;
    change([t = std::move(*text)](TMemoryRegistry& tree) { ReadRegistryExport(t, tree); });
    return true;
}

} // namespace zel::platform
