/*
 * Wraps the system calls so that each first asks SysInjected whether to fail. An injected fault
 * looks like a real one to the caller: -1 with errno set, and the real call is skipped, except in
 * SysClose.
 */
#include "rtl/posix/Sys.h"

#include <cerrno>
#include <cstdio> // rename
#include <fcntl.h>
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
    return SysInjected(TSysCall::Lstat) ? -1 : ::lstat(path, info);
}

int SysAccess(const char* path, int mode) {
    // AT_EACCESS checks with the effective user and group, as opening the file does; plain
    // access() would use the real ones.
    return SysInjected(TSysCall::Access) ? -1 : ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

int SysOpen(const char* path, int flags, mode_t mode) {
    return SysInjected(TSysCall::Open) ? -1 : ::open(path, flags, mode);
}

int SysFstat(int fd, struct stat* info) {
    return SysInjected(TSysCall::Fstat) ? -1 : ::fstat(fd, info);
}

int SysFchown(int fd, uid_t owner, gid_t group) {
    return SysInjected(TSysCall::Fchown) ? -1 : ::fchown(fd, owner, group);
}

int SysFchmod(int fd, mode_t mode) {
    return SysInjected(TSysCall::Fchmod) ? -1 : ::fchmod(fd, mode);
}

ssize_t SysWrite(int fd, const void* data, std::size_t size) {
    return SysInjected(TSysCall::Write) ? -1 : ::write(fd, data, size);
}

int SysFsync(int fd) {
    return SysInjected(TSysCall::Fsync) ? -1 : ::fsync(fd);
}

int SysClose(int fd) {
    if (SysInjected(TSysCall::Close)) {
        // The descriptor is really closed even when failure is injected, so it does not leak. That
        // close may change errno, hence the saved copy.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return ::close(fd);
}

int SysLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return SysInjected(TSysCall::Link) ? -1 : ::linkat(fromDirectory, from, toDirectory, to, flags);
}

int SysRename(const char* from, const char* to) {
    return SysInjected(TSysCall::Rename) ? -1 : ::rename(from, to);
}

int SysUnlink(const char* path) {
    return SysInjected(TSysCall::Unlink) ? -1 : ::unlink(path);
}
