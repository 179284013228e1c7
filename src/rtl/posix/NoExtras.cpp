// What a POSIX system offers beyond POSIX, for one that offers none of it or has no port of its
// own yet: every save then goes through a named temporary file, carries owner and mode but no
// ACL, and the program's name is taken from its command line.
#include "rtl/posix/Sys.h"

#include <cerrno>

int SysOpenUnnamed(const char* /*directory*/, int /*flags*/, mode_t /*mode*/) {
    errno = EOPNOTSUPP;
    return -1;
}

int SysLinkUnnamed(int /*fd*/, const char* /*path*/) {
    errno = EOPNOTSUPP;
    return -1;
}

int SysReadAcl(const char* /*path*/, std::string& acl) {
    acl.clear();
    return 0;
}

int SysHasAcl(int /*fd*/) {
    return 0;
}

int SysWriteAcl(int /*fd*/, const std::string& /*acl*/) {
    errno = EOPNOTSUPP;
    return -1;
}

int SysRemoveAcl(int /*fd*/) {
    errno = EOPNOTSUPP;
    return -1;
}

std::string SysExecutablePath() {
    return {};
}
