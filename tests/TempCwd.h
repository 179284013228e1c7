#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh empty folder in the system's temporary one (TMPDIR; on Windows its temp folder), made
// the current directory for the life of the object, then removed with everything in it, even
// what a test left read-only. Plain C++, for the tests of both builds.
class TempCwd {
public:
    TempCwd(); // throws std::filesystem::filesystem_error when no folder can be made or entered
    ~TempCwd();
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const std::string& path() const { return path_; } // absolute, in the system's encoding
    std::vector<std::string> entries() const;         // every name in it, hidden ones too, sorted

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
    std::string path_;
};
