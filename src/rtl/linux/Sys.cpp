// The calls beyond POSIX that Linux offers a save and the command line: unnamed files
// (O_TMPFILE) and their naming through /proc or AT_EMPTY_PATH, ACLs kept as extended attributes,
// and the program's own file in /proc.
#include "rtl/posix/Sys.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace {
constexpr const char* accessAcl = "system.posix_acl_access";

// The answers of a file system that has no ACLs at all (FUSE ones say ENOSYS).
bool withoutAcls(int error) {
    return error == EOPNOTSUPP || error == ENOSYS;
}

// lgetxattr: an extended attribute of `path` itself, never of what a link points to
ssize_t sysGetxattr(const char* path, const char* attribute, void* value, std::size_t size) {
    return SysRetried(TSysCall::Getxattr,
                      [&] { return ::lgetxattr(path, attribute, value, size); });
}

ssize_t sysFgetxattr(int fd, const char* attribute, void* value, std::size_t size) {
    return SysRetried(TSysCall::Fgetxattr, [&] { return ::fgetxattr(fd, attribute, value, size); });
}
} // namespace

int SysOpenUnnamed(const char* directory, int flags, mode_t mode) {
    return SysRetried(TSysCall::OpenUnnamed,
                      [&] { return ::open(directory, flags | O_TMPFILE, mode); });
}

// Without /proc, the kernel may still name the file from its descriptor.
int SysLinkUnnamed(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (SysLinkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return SysLinkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

int SysReadAcl(const char* path, std::string& acl) {
    for (;;) {
        const ssize_t size = sysGetxattr(path, accessAcl, nullptr, 0);
        acl.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        const ssize_t read = size < 0 ? -1 : sysGetxattr(path, accessAcl, acl.data(), acl.size());
        if (read >= 0) {
            acl.resize(static_cast<std::size_t>(read));
            return 1;
        }
        if (errno == ENODATA || withoutAcls(errno))
            return 0;
        if (errno != ERANGE) // ERANGE: it grew meanwhile
            return -1;
    }
}

int SysHasAcl(int fd) {
    if (sysFgetxattr(fd, accessAcl, nullptr, 0) >= 0)
        return 1;
    return errno == ENODATA || withoutAcls(errno) ? 0 : -1;
}

int SysWriteAcl(int fd, const std::string& acl) {
    return SysRetried(TSysCall::Setxattr,
                      [&] { return ::fsetxattr(fd, accessAcl, acl.data(), acl.size(), 0); });
}

int SysRemoveAcl(int fd) {
    return SysRetried(TSysCall::Removexattr, [&] { return ::fremovexattr(fd, accessAcl); });
}

// "" where /proc is not mounted.
std::string SysExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}
