#pragma once
// An exclusive lock between processes, held as long as the object lives: flock on a lock
// file, which is created when missing and left in place. The lock dies with its process,
// so a killed program never leaves it taken.

#include <string>

namespace zel::platform {

class TFileLock {
public:
    // Waits until the lock is free; throws std::system_error when the lock file cannot be
    // opened or locked.
    explicit TFileLock(const std::string& LockFileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace zel::platform
