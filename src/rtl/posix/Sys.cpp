#include "rtl/posix/Sys.h"

#include <cerrno>
#include <cstdio> // rename
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {
TFaultHook faultHook;

bool injected(TSysCall call) {
    if (!faultHook)
        return false;
    const int error = faultHook(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}
} // namespace

void SetFaultHook(TFaultHook hook) {
    faultHook = std::move(hook);
}

int SysLstat(const char* path, struct stat* info) {
    return injected(TSysCall::Lstat) ? -1 : ::lstat(path, info);
}

int SysAccess(const char* path, int mode) {
    return injected(TSysCall::Access) ? -1 : ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

ssize_t SysGetxattr(const char* path, const char* attribute, void* value, std::size_t size) {
    return injected(TSysCall::Getxattr) ? -1 : ::lgetxattr(path, attribute, value, size);
}

int SysOpen(const char* path, int flags, mode_t mode) {
    return injected(TSysCall::Open) ? -1 : ::open(path, flags, mode);
}

int SysOpenUnnamed(const char* directory, int flags, mode_t mode) {
    return injected(TSysCall::OpenUnnamed) ? -1 : ::open(directory, flags | O_TMPFILE, mode);
}

int SysFstat(int fd, struct stat* info) {
    return injected(TSysCall::Fstat) ? -1 : ::fstat(fd, info);
}

int SysFchown(int fd, uid_t owner, gid_t group) {
    return injected(TSysCall::Fchown) ? -1 : ::fchown(fd, owner, group);
}

int SysFchmod(int fd, mode_t mode) {
    return injected(TSysCall::Fchmod) ? -1 : ::fchmod(fd, mode);
}

ssize_t SysFgetxattr(int fd, const char* attribute, void* value, std::size_t size) {
    return injected(TSysCall::Fgetxattr) ? -1 : ::fgetxattr(fd, attribute, value, size);
}

int SysFsetxattr(int fd, const char* attribute, const void* value, std::size_t size) {
    return injected(TSysCall::Setxattr) ? -1 : ::fsetxattr(fd, attribute, value, size, 0);
}

int SysFremovexattr(int fd, const char* attribute) {
    return injected(TSysCall::Removexattr) ? -1 : ::fremovexattr(fd, attribute);
}

ssize_t SysWrite(int fd, const void* data, std::size_t size) {
    return injected(TSysCall::Write) ? -1 : ::write(fd, data, size);
}

int SysFsync(int fd) {
    return injected(TSysCall::Fsync) ? -1 : ::fsync(fd);
}

int SysClose(int fd) {
    if (injected(TSysCall::Close)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return ::close(fd);
}

int SysLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
    return injected(TSysCall::Link) ? -1 : ::linkat(fromDirectory, from, toDirectory, to, flags);
}

int SysRename(const char* from, const char* to) {
    return injected(TSysCall::Rename) ? -1 : ::rename(from, to);
}

int SysUnlink(const char* path) {
    return injected(TSysCall::Unlink) ? -1 : ::unlink(path);
}
