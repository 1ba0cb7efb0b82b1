#include "platform/FileStorePosix.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zel::platform {

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

std::error_code TPosixFileStore::WriteNew(const fs::path& path, std::string_view content,
                                          fs::perms mode) {
    const bool keepMode = mode != fs::perms::unknown;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          keepMode ? static_cast<mode_t>(mode) : 0666);
    if (fd < 0)
        return LastError();
    std::error_code result;
    // The umask narrowed the mode at the create; the replaced file's mode holds exactly.
    if (keepMode && ::fchmod(fd, static_cast<mode_t>(mode)) != 0)
        result = LastError();
    const char* p = content.data();
    std::size_t left = content.size();
    while (!result && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR)
                result = LastError();
            continue;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (!result && ::fsync(fd) != 0)
        result = LastError();
    if (::close(fd) != 0 && !result)
        result = LastError();
    return result;
}

void TPosixFileStore::SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string TPosixFileStore::ProcessTag() {
    return std::to_string(::getpid());
}

bool TPosixFileStore::TagAlive(std::string_view tag) {
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(tag.data(), tag.data() + tag.size(), pid);
    // A tag that is no process id is none of this store's: leave its file alone.
    if (ec != std::errc{} || end != tag.data() + tag.size() || pid <= 0)
        return true;
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace zel::platform
