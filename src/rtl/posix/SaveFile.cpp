#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/posix/SignalBlock.h"
#include "rtl/posix/Sys.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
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

// What a replaced file carries, for its replacement to carry too.
struct TKept {
    mode_t mode = 0; // permission, set-id and sticky bits
    uid_t owner = 0;
    gid_t group = 0;
    std::optional<std::string> acl; // its access ACL as the kernel stores it, if it has one
};

// The access ACL of the file `name`, which a mode alone cannot say: its named users and groups,
// and the mask that its group bits show in place of the group's own rights.
std::optional<std::string> aclOf(const std::string& name) {
    std::string acl;
    const int found = SysReadAcl(name.c_str(), acl);
    if (found < 0)
        fail(true);
    return found > 0 ? std::optional<std::string>(std::move(acl)) : std::nullopt;
}

// A change of owner, mode or ACL that the file system or the saver's rights do not allow.
bool refused(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the new file what the replaced one carries: owner and group, mode and ACL. Returns false
// where that cannot be done, as the replacement would then hand the file to the saver, lose its
// ACL or let more people in than before. The mode alone is kept as far as the file system lets:
// the file was made with no bit the old one lacks, so a refused change leaves no more access.
bool carry(int fd, const TKept& kept) {
    struct stat made {};
    if (SysFstat(fd, &made) != 0)
        fail(false);
    if (made.st_uid != kept.owner || made.st_gid != kept.group) {
        if (SysFchown(fd, kept.owner, kept.group) != 0) {
            if (refused(errno))
                return false;
            fail(false);
        }
        made.st_mode &= ~mode_t{S_ISUID | S_ISGID}; // a change of owner clears them
    }
    bool modeKept = true;
    if ((made.st_mode & 07777) != kept.mode && SysFchmod(fd, kept.mode) != 0) {
        if (!refused(errno))
            fail(false);
        modeKept = false;
    }
    if (kept.acl) {
        if (SysWriteAcl(fd, *kept.acl) != 0) {
            if (refused(errno))
                return false;
            fail(false);
        }
    } else if (const int inherited = SysHasAcl(fd); inherited != 0) {
        if (inherited < 0)
            fail(false);
        // Inherited from the directory's default ACL: more than the file had.
        if (SysRemoveAcl(fd) != 0) {
            if (refused(errno))
                return false;
            fail(false);
        }
    }
    if (modeKept)
        return true;
    // A file system that makes files with modes of its own must not widen access either.
    if (SysFstat(fd, &made) != 0)
        fail(false);
    return (made.st_mode & 0777 & ~kept.mode) == 0;
}

// Gives fd what a replaced file carries (`kept`; none for a new file or the file itself), writes
// bytes and syncs them. Returns false, having written nothing, where `kept` cannot be carried.
bool fill(int fd, std::string_view bytes, const TKept* kept) {
    if (kept != nullptr && !carry(fd, *kept))
        return false;
    writeAll(fd, bytes);
    if (SysFsync(fd) != 0)
        fail(false);
    return true;
}

// The new file is made with no permission bit the replaced one lacks, even before its mode is
// set, and even where it cannot be set.
mode_t createMode(const TKept* kept) {
    return kept != nullptr ? kept->mode & 0777 : 0666;
}

// How a new file beside `name` came out.
enum class TNewFile {
    Ready,      // whole and synced, under the temporary name
    NotMade,    // errno set
    CannotCarry // it could not carry what the replaced file carries, and is gone
};

// Writes the new file with no name in the directory, so that nothing is left behind if the
// program dies meanwhile, and names it `temporary` once it is whole. NotMade, leaving nothing,
// where the file system has no unnamed files or cannot name one.
TNewFile writeUnnamed(const std::string& name, std::string_view bytes, const TKept* kept,
                      std::string& temporary) {
    TDescriptor file(SysOpenUnnamed(".", O_WRONLY | O_CLOEXEC, createMode(kept)));
    if (file.Get() < 0)
        return TNewFile::NotMade;
    if (!fill(file.Get(), bytes, kept))
        return TNewFile::CannotCarry;
    if (withFreshName(name, temporary,
                      [&](const char* path) { return SysLinkUnnamed(file.Get(), path); }) != 0)
        return TNewFile::NotMade;
    TTemporaryName named(temporary);
    file.Close();
    named.Keep();
    return TNewFile::Ready;
}

// Writes the new file under a hidden temporary name. NotMade when that file cannot be created.
TNewFile writeNamed(const std::string& name, std::string_view bytes, const TKept* kept,
                    std::string& temporary) {
    TDescriptor file(withFreshName(name, temporary, [kept](const char* path) {
        return SysOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       createMode(kept));
    }));
    if (file.Get() < 0)
        return TNewFile::NotMade;
    TTemporaryName named(temporary);
    if (!fill(file.Get(), bytes, kept))
        return TNewFile::CannotCarry;
    file.Close();
    named.Keep();
    return TNewFile::Ready;
}

void writeInPlace(const std::string& name, std::string_view bytes) {
    TDescriptor file(SysOpen(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        fail(true);
    fill(file.Get(), bytes, nullptr);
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
    // A file of several names: a new file would take this name alone away from the others.
    if (replacesFile && existing.st_nlink > 1) {
        writeInPlace(name, bytes);
        return;
    }
    std::optional<TKept> kept;
    if (replacesFile)
        kept = TKept{existing.st_mode & 07777, existing.st_uid, existing.st_gid, aclOf(name)};
    const TKept* keep = kept ? &*kept : nullptr;

    std::string temporary;
    TNewFile made = writeUnnamed(name, bytes, keep, temporary);
    if (made == TNewFile::NotMade)
        made = writeNamed(name, bytes, keep, temporary);
    if (made == TNewFile::NotMade) {
        if (errno != EACCES || !replacesFile)
            fail(true);
        // A directory we may not add to, holding a file we may write: write that file in
        // place, as there is no other way to save.
        writeInPlace(name, bytes);
        return;
    }
    if (made == TNewFile::CannotCarry) { // the file itself keeps all it carries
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
