#include "platform/RegistryFile.h"

#include "settings/RegistryExport.h"
#include "settings/WholeFile.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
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

TRegistryFile::TRegistryFile(std::string FileName) : fileName_(std::move(FileName)) {
    read();
}

TRegistryFile::TStamp TRegistryFile::stamp() const {
    std::error_code ec;
    TStamp s;
    auto time = fs::last_write_time(fileName_, ec);
    if (ec)
        return s;
    s.Size = fs::file_size(fileName_, ec);
    s.Exists = !ec;
    s.Time = time.time_since_epoch().count();
    return s;
}

void TRegistryFile::read() const {
    readStamp_ = stamp();
    tree_.Clear();
    if (auto text = ReadWholeFile(fileName_))
        ReadRegistryExport(*text, tree_);
}

void TRegistryFile::refresh() const {
    if (!dirty_ && stamp() != readStamp_)
        read();
}

TRegistryFile::~TRegistryFile() {
    try {
        Flush();
    } catch (const std::exception&) {
        // Nothing to tell at this point; the caller's own Flush reports failures.
    }
}

bool TRegistryFile::KeyExists(std::string_view Path) const {
    refresh();
    return tree_.KeyExists(Path);
}

void TRegistryFile::CreateKey(std::string_view Path) {
    refresh();
    if (!tree_.KeyExists(Path)) {
        tree_.CreateKey(Path);
        dirty_ = true;
    }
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
    refresh();
    tree_.WriteString(Path, Name, Value);
    dirty_ = true;
}

void TRegistryFile::DeleteKey(std::string_view Path) {
    refresh();
    if (tree_.KeyExists(Path)) {
        tree_.DeleteKey(Path);
        dirty_ = true;
    }
}

void TRegistryFile::Flush() {
    if (!dirty_)
        return;
    std::error_code ec;
    const fs::path folder = fs::path(fileName_).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    WriteWholeFile(fileName_, WriteRegistryExport(tree_));
    dirty_ = false;
    readStamp_ = stamp();
}

bool TRegistryFile::Import(const std::string& ExportFileName) {
    refresh();
    auto text = ReadWholeFile(ExportFileName);
    if (!text)
        return false;
    ReadRegistryExport(*text, tree_);
    dirty_ = true;
    return true;
}

} // namespace zel::platform
