#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/posix/SignalBlock.h"
#include "rtl/posix/Sys.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {
[[noreturn]] void fail(bool nameCall) {
    throw EInOutError(errno, nameCall);
}

// Owns a descriptor until it is closed, so that no failure leaks it.
class TDescriptor {
public:
    explicit TDescriptor(int fd)
        : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ < 0)
            return;
        const int error = errno; // the failure being reported, if any
        SysClose(fd_);
        errno = error;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closing a written file is the last chance to hear of a failed write.
    void Close() {
        if (SysClose(std::exchange(fd_, -1)) != 0)
            fail(false);
    }

private:
    int fd_;
};

// Removes the hidden temporary file on the way out, unless it was renamed into place.
class TTemporaryName {
public:
    explicit TTemporaryName(std::string path)
        : path_(std::move(path)) {}
    ~TTemporaryName() {
        const int error = errno;
        Remove();
        errno = error;
    }
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;

    const char* Get() const { return path_.c_str(); }
    void Remove() {
        if (!path_.empty())
            SysUnlink(path_.c_str());
        Keep();
    }
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

// Gives a new hidden name beside `name` to `make`, which creates an entry of that name,
// until one is free; O_EXCL and link's refusal to replace make sure the entry is ours.
template <class Make>
int withFreshName(const std::string& name, std::string& temporary, Make make) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int result = make(temporary.c_str());
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    return -1; // errno is EEXIST
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = SysWrite(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // a regular file that takes nothing would loop for ever
            fail(false);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Gives fd its mode, writes bytes and syncs them.
void fill(int fd, std::string_view bytes, const std::optional<mode_t>& mode) {
    if (mode && SysFchmod(fd, *mode) != 0)
        fail(false);
    writeAll(fd, bytes);
    if (SysFsync(fd) != 0)
        fail(false);
}

// Names an unnamed file; without /proc, the kernel may still name it from the descriptor.
int linkUnnamed(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (SysLinkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return SysLinkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

// Writes the new file with no name in the directory, so that nothing is left behind if the
// program dies meanwhile, and names it `temporary` once it is whole. Returns false, leaving
// nothing, where the file system has no unnamed files or cannot name one.
bool writeUnnamed(const std::string& name, std::string_view bytes,
                  const std::optional<mode_t>& mode, std::string& temporary) {
    TDescriptor file(SysOpenUnnamed(".", O_WRONLY | O_CLOEXEC, 0666));
    if (file.Get() < 0)
        return false;
    fill(file.Get(), bytes, mode);
    if (withFreshName(name, temporary,
                      [&](const char* path) { return linkUnnamed(file.Get(), path); }) != 0)
        return false;
    TTemporaryName named(temporary);
    file.Close();
    named.Keep();
    return true;
}

// Writes the new file under a hidden temporary name. Returns false, errno set, when that file
// cannot be created.
bool writeNamed(const std::string& name, std::string_view bytes, const std::optional<mode_t>& mode,
                std::string& temporary) {
    TDescriptor file(withFreshName(name, temporary, [](const char* path) {
        return SysOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }));
    if (file.Get() < 0)
        return false;
    TTemporaryName named(temporary);
    fill(file.Get(), bytes, mode);
    file.Close();
    named.Keep();
    return true;
}

void writeInPlace(const std::string& name, std::string_view bytes) {
    TDescriptor file(SysOpen(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        fail(true);
    fill(file.Get(), bytes, std::nullopt);
    file.Close();
}

// The directory, opened before the rename so that a failure to open it still leaves the earlier
// file; -1 for a directory we may write but not read, which cannot be synced.
int openDirectory() {
    const int fd = SysOpen(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno != EACCES)
        fail(true);
    return fd;
}

// Makes the rename last. File systems that cannot sync a directory (shared folders of virtual
// machines) answer EINVAL or EOPNOTSUPP: they have nothing to sync, and the save stands. Any
// other failure means the rename may not outlive a crash, and is reported.
void syncDirectory(TDescriptor& directory) {
    if (directory.Get() < 0)
        return;
    if (SysFsync(directory.Get()) != 0 && errno != EINVAL && errno != EOPNOTSUPP)
        fail(false);
}

// Renames the new file over `name` and syncs the directory. Returns false, errno set, when the
// rename is refused.
bool renameIntoPlace(TTemporaryName& temporary, const std::string& name) {
    TDescriptor directory(openDirectory());
    if (SysRename(temporary.Get(), name.c_str()) != 0)
        return false;
    temporary.Keep();
    syncDirectory(directory);
    return true;
}

// Why a rename over a file may be refused where writing into it is allowed: a sticky directory
// holding another user's file (EPERM, or EACCES from some file systems), a file that is a mount
// point (EBUSY), or one on another file system (EXDEV).
bool refusedButWritable(int error) {
    return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}
} // namespace

void SaveFile(const std::string& name, std::string_view bytes) {
    const TSignalBlock deferTermination; // a save is never cut half-way by SIGTERM and the like

    struct stat existing {};
    const bool exists = SysLstat(name.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        fail(true);
    const bool replacesFile = exists && S_ISREG(existing.st_mode);
    if (replacesFile && SysAccess(name.c_str(), W_OK) != 0)
        fail(true);
    const std::optional<mode_t> keptMode =
        replacesFile ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt;

    std::string temporary;
    if (!writeUnnamed(name, bytes, keptMode, temporary) &&
        !writeNamed(name, bytes, keptMode, temporary)) {
        if (errno != EACCES || !replacesFile)
            fail(true);
        // A directory we may not add to, holding a file we may write: write that file in
        // place, as there is no other way to save.
        writeInPlace(name, bytes);
        return;
    }
    // Until the rename, any failure removes the temporary file and leaves `name` untouched.
    TTemporaryName named(temporary);
    if (renameIntoPlace(named, name))
        return;
    if (!replacesFile || !refusedButWritable(errno))
        fail(true);
    // Replacing is refused but writing is not: write in place, as a plain save would.
    named.Remove();
    writeInPlace(name, bytes);
}
