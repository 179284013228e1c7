#include "rtl/posix/Sys.h"

#include <cerrno>
#include <cstdio> // rename
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

bool SysInjected(TSysCall call) {
    const int error = InjectedFault(call);
    if (error == 0)
        return false;
    // Set only for a fault; otherwise errno is left for the real call.
    errno = error;
    return true;
}

int SysLstat(const char* path, struct stat* info) {
    return SysRetried(TSysCall::Lstat, [&] { return ::lstat(path, info); });
}

int SysAccess(const char* path, int mode) {
    return SysRetried(TSysCall::Access,
                      [&] { return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS); });
}

int SysOpen(const char* path, int flags, mode_t mode) {
    return SysRetried(TSysCall::Open, [&] { return ::open(path, flags, mode); });
}

int SysFstat(int fd, struct stat* info) {
    return SysRetried(TSysCall::Fstat, [&] { return ::fstat(fd, info); });
}

int SysFchown(int fd, uid_t owner, gid_t group) {
    return SysRetried(TSysCall::Fchown, [&] { return ::fchown(fd, owner, group); });
}

int SysFchmod(int fd, mode_t mode) {
    return SysRetried(TSysCall::Fchmod, [&] { return ::fchmod(fd, mode); });
}

ssize_t SysWrite(int fd, const void* data, std::size_t size) {
    return SysRetried(TSysCall::Write, [&] { return ::write(fd, data, size); });
}

ssize_t SysPwrite(int fd, const void* data, std::size_t size, off_t offset) {
    return SysRetried(TSysCall::Write, [&] { return ::pwrite(fd, data, size, offset); });
}

// preadv with one buffer is pread: the buffer's size is known only at run time, where the
// checked pread of _FORTIFY_SOURCE has nothing to check, and the binary keeps no unchecked call.
ssize_t SysPread(int fd, void* data, std::size_t size, off_t offset) {
    const iovec buffer{data, size};
    return SysRetried(TSysCall::Read, [&] { return ::preadv(fd, &buffer, 1, offset); });
}

int SysFtruncate(int fd, off_t size) {
    return SysRetried(TSysCall::Truncate, [&] { return ::ftruncate(fd, size); });
}

int SysFlock(int fd, int operation) {
    return SysRetried(TSysCall::Lock, [&] { return ::flock(fd, operation); });
}

int SysListDirectory(const char* directory, std::vector<std::string>& names) {
    names.clear();
    DIR* listing = nullptr;
    if (SysRetried(TSysCall::ListDirectory, [&] {
            listing = ::opendir(directory);
            return listing != nullptr ? 0 : -1;
        }) != 0)
        return -1;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.emplace_back(entryName);
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    return error == 0 ? 0 : -1;
}

int SysFsync(int fd) {
    return SysRetried(TSysCall::Fsync, [&] { return ::fsync(fd); });
}

// Never made again: after EINTR, Linux has closed fd already, and its number may be another's.
// Nor is that EINTR a failure: what was written is as written, and a save syncs it before.
int SysClose(int fd) {
    if (SysInjected(TSysCall::Close)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
}

int SysLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return SysRetried(TSysCall::Link,
                      [&] { return ::linkat(fromDirectory, from, toDirectory, to, flags); });
}

int SysRename(const char* from, const char* to) {
    return SysRetried(TSysCall::Rename, [&] { return ::rename(from, to); });
}

int SysUnlink(const char* path) {
    return SysRetried(TSysCall::Unlink, [&] { return ::unlink(path); });
}
