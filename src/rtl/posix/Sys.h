#pragma once

#include "rtl/SysFault.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

// Thin wrappers over the system calls that saving a file makes. Each behaves as the call it
// wraps (-1 and errno on failure), except that a call interrupted by a signal (EINTR, which
// FUSE and NFS mounts give) is made again, as each of them may be; close is never made again,
// as Linux has closed the descriptor whatever it answers. Tests can make any of them fail
// through the fault hook, with an errno value. OpenUnnamed and the *xattr ones are Linux's calls
// beyond POSIX (below).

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
    Write, // write and pwrite
    Read,  // pread
    Truncate,
    Lock,
    ListDirectory,
    Fsync,
    Close,
    Link,
    Rename,
    Unlink
};

// What every POSIX system has (rtl/posix/Sys.cpp).
int SysLstat(const char* path, struct stat* info);
int SysAccess(const char* path, int mode); // for the effective user, as open would check
int SysOpen(const char* path, int flags, mode_t mode = 0);
int SysFstat(int fd, struct stat* info);
int SysFchown(int fd, uid_t owner, gid_t group);
int SysFchmod(int fd, mode_t mode);
ssize_t SysWrite(int fd, const void* data, std::size_t size);
ssize_t SysPwrite(int fd, const void* data, std::size_t size, off_t offset);
ssize_t SysPread(int fd, void* data, std::size_t size, off_t offset);
int SysFtruncate(int fd, off_t size);
int SysFlock(int fd, int operation);
// The names in `directory` but "." and "..", into `names`.
int SysListDirectory(const char* directory, std::vector<std::string>& names);
int SysFsync(int fd);
int SysClose(int fd); // closes fd even when a fault is injected, so nothing leaks
int SysLinkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags);
int SysRename(const char* from, const char* to);
int SysUnlink(const char* path);

// What POSIX leaves to each system: rtl/linux/Sys.cpp on Linux; elsewhere rtl/posix/NoExtras.cpp,
// which has none of it (no unnamed files, no ACLs, the program's file unknown), and a save still
// works: through a named temporary file, carrying owner and mode. A system with ACLs needs its
// own, or a replaced file loses its ACL and may take the directory's default one.

// A file in `directory` with no name until SysLinkUnnamed gives it one (O_TMPFILE); -1 and
// EOPNOTSUPP (or the file system's own refusal) where there are none.
int SysOpenUnnamed(const char* directory, int flags, mode_t mode);
// Gives the unnamed file `fd` the name `path` (made afresh: an existing one is EEXIST).
int SysLinkUnnamed(int fd, const char* path);
// The access ACL of `path` itself (never of what a link points to), as the system stores it: 1
// with `acl` set where it has one, 0 where it has none or its file system keeps none, -1 and
// errno on failure.
int SysReadAcl(const char* path, std::string& acl);
// Whether `fd` has an access ACL of its own: 1, 0 (also where its file system keeps none), or -1.
int SysHasAcl(int fd);
int SysWriteAcl(int fd, const std::string& acl); // as SysReadAcl read it
int SysRemoveAcl(int fd);                        // leaves the mode alone
// The running program's own file as the system knows it; "" where it cannot say.
std::string SysExecutablePath();

// For the wrappers: true, with errno set, where the fault hook fails `call`.
bool SysInjected(TSysCall call);

// For the wrappers: makes `run`, or the fault injected for `call`, again for as long as a signal
// interrupts it (EINTR); each try counts as a call.
template <class Run> auto SysRetried(TSysCall call, Run run) -> decltype(run()) {
    for (;;) {
        const auto result = SysInjected(call) ? decltype(run())(-1) : run();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}
