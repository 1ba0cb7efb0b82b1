#include "base/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "base/StatusText.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

// The standard library alone: stdio's exclusive create, no flush to the disk.
class TPlainFileStore final : public TFileStore {
public:
    std::error_code WriteNew(const fs::path& path, std::string_view content,
                             fs::perms mode) override {
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f)
            return {errno, std::generic_category()};
        bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
        ok = std::fflush(f) == 0 && ok;
        int err = ok ? 0 : errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok)
            return {err ? err : EIO, std::generic_category()};
        std::error_code ec;
        if (mode != fs::perms::unknown)
            fs::permissions(path, mode, ec);
        return ec;
    }
    void SyncFolder(const fs::path&) override {}
    std::string ProcessTag() override {
        static const std::string tag = [] {
            std::random_device rd;
            char text[16];
            std::snprintf(text, sizeof text, "r%08x", static_cast<unsigned>(rd()));
            return std::string(text);
        }();
        return tag;
    }
    bool TagAlive(std::string_view) override { return true; }
};

// The tag in a temporary name of prefix, or empty when the name is none of its files.
std::string_view TagOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return {};
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.rfind('-');
    return dash == std::string_view::npos ? std::string_view{} : name.substr(0, dash);
}

void RemoveStaleTemporaries(TFileStore& store, const fs::path& folder, const fs::path& target) {
    const std::string prefix = TemporaryPrefix(target);
    const std::string ownTag = store.ProcessTag();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view tag = TagOf(name, prefix);
        if (tag.empty() || tag == ownTag || store.TagAlive(tag))
            continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// A device, a pipe or a socket (standard output named as a file): there is no old file to
// keep and no folder entry to rename over, so the bytes go straight in.
void WriteInPlace(const std::string& fileName, std::string_view content) {
    std::FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f)
        throw EWholeFileWrite(fileName, std::generic_category().message(errno));
    bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    int err = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok)
        throw EWholeFileWrite(fileName, std::generic_category().message(err ? err : EIO));
}

} // namespace

TFileStore& PlainFileStore() {
    // Stateless apart from its tag, which is fixed once made.
    static TPlainFileStore store;
    return store;
}

EWholeFileWrite::EWholeFileWrite(const std::string& fileName, std::string reason)
    : std::runtime_error("Cannot write \"" + EscapeControls(fileName) + "\": " + reason),
      reason_(std::move(reason)) {}

std::string TemporaryPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

std::optional<std::string> ReadWholeFile(const std::string& FileName) {
    std::error_code ec;
    if (!fs::is_regular_file(FileName, ec))
        return std::nullopt;
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return text;
}

void WriteWholeFile(TFileStore& store, const std::string& FileName, std::string_view Contents) {
    std::error_code ec;
    fs::path target(FileName);
    if (const fs::file_status given = fs::status(target, ec);
        fs::exists(given) && !fs::is_regular_file(given) && !fs::is_directory(given)) {
        WriteInPlace(FileName, Contents);
        return;
    }
    // Replace the file a link points at, not the link.
    if (fs::is_symlink(target, ec)) {
        auto resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    if (target.filename().empty())
        throw EWholeFileWrite(FileName, std::generic_category().message(EISDIR));
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_directory(old))
        throw EWholeFileWrite(FileName, std::generic_category().message(EISDIR));
    // A new file gets what the system gives a new file; a replaced one keeps its mode.
    const fs::perms mode =
        fs::exists(old) ? old.permissions() & fs::perms::mask : fs::perms::unknown;

    RemoveStaleTemporaries(store, folder, target);

    static std::atomic<unsigned> counter{0};
    fs::path temp;
    std::error_code written;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = folder /
               (TemporaryPrefix(target) + store.ProcessTag() + "-" + std::to_string(counter++));
        written = store.WriteNew(temp, Contents, mode);
        if (written != std::errc::file_exists)
            break;
    }
    if (written) {
        std::error_code ignored;
        if (written != std::errc::file_exists)
            fs::remove(temp, ignored);
        throw EWholeFileWrite(FileName, written.message());
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw EWholeFileWrite(FileName, ec.message());
    }
    store.SyncFolder(folder);
}

} // namespace zel
