#pragma once

#include <string>
#include <string_view>

// Creates or replaces the file `name` in the current directory with exactly `bytes`, so that a
// failure at any point leaves the earlier file as it was. Throws EInOutError on failure.
//
// The bytes go to a new file beside it (unnamed until it is whole where the file system allows),
// which is synced and then renamed over the old one. An existing file the user may not write is
// refused, as writing it in place would be. A replacement carries what the old file carries: its
// owner and group, its ACL, and its mode as far as the file system lets set it, never with more
// access than before; a new file gets 0666 less the umask. A symbolic link of that name is
// replaced, never followed. Where the rename may not replace a file the user may write (no right
// to add files to the directory, a sticky directory, a mount point), or a replacement would not
// be the same file to everyone (other hard links, an owner the saver cannot give it, an ACL or
// mode it cannot carry), that file is written in place instead. SIGTERM, SIGINT, SIGHUP and
// SIGQUIT wait until the save is over.
void SaveFile(const std::string& name, std::string_view bytes);
