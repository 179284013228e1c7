#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A fresh empty folder made the current directory for the life of the object, then removed
// with everything in it.
class TempCwd {
public:
    TempCwd();
    ~TempCwd();
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const std::string& path() const { return path_; }
    std::vector<std::string> entries() const; // names in it, sorted; hidden ones too

private:
    std::string path_;
    std::string outside_;
};

std::string ReadBytes(const std::string& name); // "" when it cannot be read
void WriteBytes(const std::string& name, const std::string& bytes);
void RemoveTree(const std::string& path);
