#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace zel::platform {

TFileLock::TFileLock(const std::string& LockFileName) {
    fd_ = ::open(LockFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), LockFileName);
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int err = errno;
        ::close(fd_);
        throw std::system_error(err, std::generic_category(), LockFileName);
    }
}

TFileLock::~TFileLock() {
    ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace zel::platform
