#pragma once

#include <string>
#include <string_view>

// Creates or replaces the file `name` in the current directory with exactly `bytes`, so that a
// failure at any point leaves the earlier file as it was. Throws EInOutError on failure.
//
// The bytes go to a new temporary file beside it, which is synced and then renamed over the
// old one. An existing file the user may not write is refused, as writing it in place would
// be; a replaced file keeps its permission bits, a new one gets 0666 less the umask. A symbolic
// link of that name is replaced, never followed.
void SaveFile(const std::string& name, std::string_view bytes);
