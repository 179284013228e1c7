#pragma once

#include <string>
#include <string_view>

// Creates or replaces the file `name` in the current directory with exactly `bytes`. Throws
// EInOutError on failure. Whatever ends a save (a failure, a kill, a power cut, a full disk,
// another program's save of the same file), `name` is never left empty and its first line is a
// whole line, the earlier one or the new one; each system's way to that follows.
//
// On Linux and other POSIX systems (rtl/posix/SaveFile.cpp), one of two routes:
// - Replaced: the bytes go to a new file beside it (unnamed until it is whole where the file
//   system allows, then ".NAME.PID.N"), which is synced and renamed over the old one, and the
//   directory synced. A kill or a power cut leaves the earlier file or the new one, whole; a kill
//   between naming and rename leaves the temporary file, which the next save that finds `name`
//   removes (only such names, of processes no longer running). A failure before the rename leaves
//   the earlier file. A replacement carries what the old file carries: owner and group, ACL, and
//   mode as far as the file system lets set it, never with more access than before; a new file gets
//   0666 less the umask. A symbolic link of that name is replaced, never followed. An existing file
//   the user may not write is refused, as writing it in place would be.
// - In place, where the rename may not replace a file the user may write (no right to add files
//   to the directory, a sticky directory, a mount point, another file system), or a replacement
//   would not be the same file to everyone (other hard links, an owner the saver cannot give it,
//   an ACL or mode it cannot carry): never emptied first. A longer line grows the file behind the
//   earlier one first, then the line goes over the earlier one's place, then a shorter line's
//   leftover end is cut off, each step synced; so a kill or a power cut leaves the earlier line,
//   the new one, or one of them followed by the end of the other (or, after a power cut on ext4,
//   by zero bytes). A write that fails part-way puts the earlier bytes back (where the file may
//   be read) before the error is thrown.
// Saves of an existing file take a lock on it (flock) and so never write at once; one that cannot
// have it within 5 s fails with EWOULDBLOCK. SIGTERM, SIGINT, SIGHUP and SIGQUIT wait until the
// save is over; SIGXFSZ is ignored meanwhile, so a size limit is EFBIG; calls interrupted by a
// signal (EINTR) are made again, but close. docs/save.md gives what was measured.
//
// On Windows (rtl/win32/SaveFile.cpp): kept true by whoever changes that file. The new line goes
// to "~NAME.PID.N.tmp" beside it, flushed, and moved over the old file in one step; where the old
// file may be written but not replaced it is written in place. The promise above binds it too.
void SaveFile(const std::string& name, std::string_view bytes);
