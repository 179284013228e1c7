#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

// Thin wrappers over the system calls that saving a file makes. Each behaves as the call it
// wraps (-1 and errno on failure); tests can make any of them fail through the fault hook.

enum class TSysCall {
    Lstat,
    Access,
    Getxattr,
    Open,
    OpenUnnamed,
    Fstat,
    Fchown,
    Fchmod,
    Fgetxattr,
    Setxattr,
    Removexattr,
    Write,
    Fsync,
    Close,
    Link,
    Rename,
    Unlink
};

// Returns the errno to fail the call with, or 0 to let it run.
using TFaultHook = std::function<int(TSysCall call)>;
void SetFaultHook(TFaultHook hook);

int SysLstat(const char* path, struct stat* info);
int SysAccess(const char* path, int mode); // for the effective user, as open would check
// lgetxattr: an extended attribute of `path` itself, never of what a link points to
ssize_t SysGetxattr(const char* path, const char* attribute, void* value, std::size_t size);
int SysOpen(const char* path, int flags, mode_t mode = 0);
// open with O_TMPFILE: a file in `directory` with no name until SysLinkat gives it one
int SysOpenUnnamed(const char* directory, int flags, mode_t mode);
int SysFstat(int fd, struct stat* info);
int SysFchown(int fd, uid_t owner, gid_t group);
int SysFchmod(int fd, mode_t mode);
ssize_t SysFgetxattr(int fd, const char* attribute, void* value, std::size_t size);
int SysFsetxattr(int fd, const char* attribute, const void* value, std::size_t size);
int SysFremovexattr(int fd, const char* attribute);
ssize_t SysWrite(int fd, const void* data, std::size_t size);
int SysFsync(int fd);
int SysClose(int fd); // closes fd even when a fault is injected, so nothing leaks
int SysLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
int SysRename(const char* from, const char* to);
int SysUnlink(const char* path);
