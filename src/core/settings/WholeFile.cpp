#include "settings/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace zel {

namespace fs = std::filesystem;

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

void WriteWholeFile(const std::string& FileName, std::string_view Contents) {
    auto fail = [&](const std::string& why) {
        throw std::runtime_error("Cannot write \"" + FileName + "\": " + why);
    };
    std::error_code ec;
    fs::path target(FileName);
    // Replace the file a link points at, not the link.
    if (fs::is_symlink(target, ec)) {
        auto resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    std::random_device rd;
    fs::path temp;
    std::FILE* f = nullptr;
    for (int attempt = 0; attempt < 8 && !f; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", static_cast<unsigned>(rd()));
        temp = folder / ("." + target.filename().string() + suffix);
        f = std::fopen(temp.c_str(), "wbx");
        if (!f && errno != EEXIST)
            break;
    }
    if (!f)
        fail(std::strerror(errno));

    bool ok = std::fwrite(Contents.data(), 1, Contents.size(), f) == Contents.size();
    ok = (std::fflush(f) == 0) && ok;
    const int err = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        fs::remove(temp, ec);
        fail(std::strerror(err ? err : EIO));
    }
    // Keep the permissions of the file being replaced.
    auto st = fs::status(target, ec);
    if (!ec && fs::exists(st))
        fs::permissions(temp, st.permissions(), ec);
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        fail(ec.message());
    }
}

} // namespace zel
