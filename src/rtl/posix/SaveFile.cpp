#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/posix/SignalBlock.h"
#include "rtl/posix/Sys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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
    void Reset(int fd) {
        const TDescriptor previous(std::exchange(fd_, fd)); // closes the one it held
    }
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

// Takes the lock on the new file before it goes in place, held by `held` (a second descriptor of
// it) until the save is over: a save that waits for this one then waits on the file it will
// find there, rather than chase each new file that a run of saves puts there. Nobody else can
// hold it yet; a file system without locks leaves it unlocked.
void lockNewFile(int fd, TDescriptor& held) {
    if (SysFlock(fd, LOCK_EX | LOCK_NB) == 0)
        held.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

// Writes the new file with no name in the directory, so that nothing is left behind if the
// program dies meanwhile, and names it `temporary` once it is whole. NotMade, leaving nothing,
// where the file system has no unnamed files or cannot name one.
TNewFile writeUnnamed(const std::string& name, std::string_view bytes, const TKept* kept,
                      std::string& temporary, TDescriptor& held) {
    TDescriptor file(SysOpenUnnamed(".", O_WRONLY | O_CLOEXEC, createMode(kept)));
    if (file.Get() < 0)
        return TNewFile::NotMade;
    if (!fill(file.Get(), bytes, kept))
        return TNewFile::CannotCarry;
    lockNewFile(file.Get(), held);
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
                    std::string& temporary, TDescriptor& held) {
    TDescriptor file(withFreshName(name, temporary, [kept](const char* path) {
        return SysOpen(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       createMode(kept));
    }));
    if (file.Get() < 0)
        return TNewFile::NotMade;
    TTemporaryName named(temporary);
    if (!fill(file.Get(), bytes, kept))
        return TNewFile::CannotCarry;
    lockNewFile(file.Get(), held);
    file.Close();
    named.Keep();
    return TNewFile::Ready;
}

// Writes `bytes` at `offset`; returns how many went before a failure (errno set), or all.
std::size_t writeAt(int fd, std::string_view bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = SysPwrite(fd, bytes.data() + done, bytes.size() - done,
                                          offset + static_cast<off_t>(done));
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // a regular file that takes nothing would loop for ever
            return done;
        }
        done += static_cast<std::size_t>(written);
    }
    return done;
}

// The first `size` bytes of fd.
std::string readStart(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t read =
            SysPread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (read < 0)
            fail(false);
        if (read == 0)
            break; // it shrank meanwhile: only what is there can be put back
        done += static_cast<std::size_t>(read);
    }
    bytes.resize(done);
    return bytes;
}

// Writes `bytes` into the file fd itself, which holds `size` bytes, so that at every moment its
// first line is a whole line, old or new, and it is never empty: a longer line first grows the
// file behind the old one, then the new line goes over the old one's place in one write that
// needs no room on the disk (so a full disk or a size limit meets the growth, before anything
// of the old line has changed), and a shorter one is followed by the old one's end until that
// is cut off. A write that fails part-way puts the old bytes back, which needs fd `readable`.
void writeInPlace(int fd, bool readable, off_t size, std::string_view bytes) {
    const auto oldSize = static_cast<std::size_t>(size);
    const std::size_t overlap = std::min(bytes.size(), oldSize);
    const std::string old = readable ? readStart(fd, overlap) : std::string();
    // Puts back what a failure changed, then reports the failure.
    const auto undo = [&](std::size_t overwritten) {
        const int error = errno;
        writeAt(fd, std::string_view(old).substr(0, overwritten), 0);
        if (bytes.size() > oldSize)
            SysFtruncate(fd, size);
        SysFsync(fd);
        errno = error;
        fail(false);
    };
    if (bytes.size() > oldSize) {
        const std::string_view end = bytes.substr(oldSize);
        if (writeAt(fd, end, size) != end.size() || SysFsync(fd) != 0)
            undo(0);
    }
    const std::size_t overwritten = writeAt(fd, bytes.substr(0, overlap), 0);
    if (overwritten != overlap)
        undo(std::min(overwritten, old.size()));
    if (SysFsync(fd) != 0)
        fail(false);
    if (bytes.size() < oldSize) {
        if (SysFtruncate(fd, static_cast<off_t>(bytes.size())) != 0 || SysFsync(fd) != 0)
            fail(false);
    }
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

// Makes the size limit's signal (SIGXFSZ, RLIMIT_FSIZE: `ulimit -f`) an error like any other for
// the object's lifetime: ignored, the write that passes the limit answers EFBIG, where its
// default action would end the program half-way through a save.
class TSizeLimitAsError {
public:
    TSizeLimitAsError() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        replaced_ = ::sigaction(SIGXFSZ, &ignore, &previous_) == 0;
    }
    ~TSizeLimitAsError() {
        if (replaced_)
            ::sigaction(SIGXFSZ, &previous_, nullptr);
    }
    TSizeLimitAsError(const TSizeLimitAsError&) = delete;
    TSizeLimitAsError& operator=(const TSizeLimitAsError&) = delete;

private:
    struct sigaction previous_ {};
    bool replaced_ = false;
};

// How long a save waits for another program's save of the same file before it gives up.
constexpr std::chrono::seconds lockWait{5};

// Takes the lock on the file fd that every save of it takes, so two saves never write at once.
// Where another save keeps it past lockWait, fails with the system's own answer to the lock
// asked for without waiting (EWOULDBLOCK, "I/O error 11."). A file system that has no locks
// (ENOLCK: an NFS mount without its lock service) leaves the save unguarded, as before locks.
void lockForSaving(int fd) {
    const auto giveUp = std::chrono::steady_clock::now() + lockWait;
    std::chrono::microseconds pause{250};
    for (;;) {
        if (SysFlock(fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)
            return;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp)
            fail(false);
        // Short pauses: a save that follows its own saves back to back leaves the lock free for
        // moments only, and a long pause would miss them for good.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(2000));
    }
}

// Whether `entry` is a temporary file that a save of `name` made (".NAME.PID.N"), and by which
// process.
std::optional<pid_t> temporaryOf(const std::string& name, const std::string& entry) {
    const std::string prefix = "." + name + ".";
    if (entry.rfind(prefix, 0) != 0)
        return std::nullopt;
    const std::string_view rest = std::string_view(entry).substr(prefix.size());
    const std::size_t dot = rest.find('.');
    const auto isNumber = [](std::string_view digits) {
        return !digits.empty() && digits.size() <= 10 && (digits == "0" || digits[0] != '0') &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (dot == std::string_view::npos || !isNumber(rest.substr(0, dot)) ||
        !isNumber(rest.substr(dot + 1)))
        return std::nullopt;
    const long long pid = std::stoll(std::string(rest.substr(0, dot)));
    if (pid <= 0 || pid > 0x7fffffff)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves of `name` killed before their rename left behind. Called
// with the lock on `name` held, so no save of it is under way; a process still running (a save
// of a first `name`, which has nothing to lock yet) keeps its own. Nothing here fails the save.
void removeLeftTemporaries(const std::string& name) {
    std::vector<std::string> entries;
    if (SysListDirectory(".", entries) != 0)
        return; // a directory we may not read keeps them until one we may
    for (const std::string& entry : entries) {
        const std::optional<pid_t> maker = temporaryOf(name, entry);
        if (!maker)
            continue;
        if (*maker != ::getpid() && (::kill(*maker, 0) == 0 || errno != ESRCH))
            continue;
        struct stat info {};
        if (SysLstat(entry.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            SysUnlink(entry.c_str());
    }
}

// The existing regular file `name`, opened and locked for the save, with what it is now.
struct TLockedFile {
    TDescriptor file{-1};
    bool readable = false;
    struct stat info {};
};

// Opens `name` (a regular file, as `seen`) and takes its lock. False where another save replaced
// it meanwhile, to be looked at again.
bool openLocked(const std::string& name, const struct stat& seen, TLockedFile& locked) {
    // Read to put back what a failed write changes; a file the player may write but not read is
    // still written.
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; // never a FIFO's wait
    int fd = SysOpen(name.c_str(), O_RDWR | flags);
    locked.readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = SysOpen(name.c_str(), O_WRONLY | flags);
    if (fd < 0)
        fail(true);
    locked.file.Reset(fd);
    if (SysFstat(fd, &locked.info) != 0)
        fail(false);
    if (locked.info.st_dev != seen.st_dev || locked.info.st_ino != seen.st_ino)
        return false;
    lockForSaving(fd);
    struct stat now {};
    if (SysLstat(name.c_str(), &now) != 0) {
        if (errno == ENOENT)
            return false;
        fail(true);
    }
    // The lock holds what the name holds only if no save renamed another file there meanwhile.
    if (now.st_dev != locked.info.st_dev || now.st_ino != locked.info.st_ino)
        return false;
    if (SysFstat(fd, &locked.info) != 0)
        fail(false);
    return true;
}
} // namespace

void SaveFile(const std::string& name, std::string_view bytes) {
    const TSignalBlock deferTermination; // a save is never cut half-way by SIGTERM and the like
    const TSizeLimitAsError sizeLimit;

    TLockedFile locked;
    struct stat existing {};
    bool replacesFile = false;
    for (const auto giveUp = std::chrono::steady_clock::now() + lockWait;;) {
        const bool exists = SysLstat(name.c_str(), &existing) == 0;
        if (!exists && errno != ENOENT)
            fail(true);
        replacesFile = exists && S_ISREG(existing.st_mode);
        if (!replacesFile)
            break; // nothing to lock: a new file's rename is whole to every reader
        if (SysAccess(name.c_str(), W_OK) != 0)
            fail(true);
        if (openLocked(name, existing, locked)) {
            existing = locked.info;
            break;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            errno = EWOULDBLOCK; // other saves kept replacing it
            fail(false);
        }
    }
    if (replacesFile)
        removeLeftTemporaries(name);
    TDescriptor newFileLock(-1);
    const auto inPlace = [&] {
        newFileLock.Reset(-1); // no new file goes in place
        writeInPlace(locked.file.Get(), locked.readable, existing.st_size, bytes);
        locked.file.Close();
    };
    // A file of several names: a new file would take this name alone away from the others.
    if (replacesFile && existing.st_nlink > 1) {
        inPlace();
        return;
    }
    std::optional<TKept> kept;
    if (replacesFile)
        kept = TKept{existing.st_mode & 07777, existing.st_uid, existing.st_gid, aclOf(name)};
    const TKept* keep = kept ? &*kept : nullptr;

    std::string temporary;
    TNewFile made = writeUnnamed(name, bytes, keep, temporary, newFileLock);
    if (made == TNewFile::NotMade)
        made = writeNamed(name, bytes, keep, temporary, newFileLock);
    if (made == TNewFile::NotMade) {
        if (errno != EACCES || !replacesFile)
            fail(true);
        // A directory we may not add to, holding a file we may write: write that file in
        // place, as there is no other way to save.
        inPlace();
        return;
    }
    if (made == TNewFile::CannotCarry) { // the file itself keeps all it carries
        inPlace();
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
    inPlace();
}
