/*
 * Gives a test its own folder to work in, with helpers to write, read and delete files. The
 * constructor notes the current directory, makes a new folder under the temp path and enters it;
 * the destructor goes back and deletes the tree. A bare file name given to the helpers lands in
 * that folder while it is current.
 */
#include "TempCwd.h"

#include <algorithm>
#include <stdexcept>

namespace {
std::string currentDirectory() {
    std::string path(MAX_PATH, '\0');
    // The call returns the length without the closing zero, so the resize cuts off the padding.
    path.resize(GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        // Following these two would take RemoveTree round in circles or out of the folder.
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TempCwd::TempCwd()
    : outside_(currentDirectory()) {
    static unsigned counter = 0;
    std::string temp(MAX_PATH, '\0');
    temp.resize(GetTempPathA(static_cast<DWORD>(temp.size()), temp.data()));
    for (;;) {
        // The counter lasts as long as the process: in process 1234 the first object tries
        // melquiz-1234-0, the next melquiz-1234-1. A name already taken moves on to the next
        // number.
        path_ = temp + "melquiz-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(counter++);
        if (CreateDirectoryA(path_.c_str(), nullptr))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot make a folder in " + temp);
    }
    if (!SetCurrentDirectoryA(path_.c_str()))
        throw std::runtime_error("cannot enter " + path_);
}

TempCwd::~TempCwd() {
    // Windows does not remove a folder that is a process's current directory, so it is left first.
    SetCurrentDirectoryA(outside_.c_str());
    RemoveTree(path_);
}

std::vector<std::string> TempCwd::entries() const {
    return list(path_);
}

void RemoveTree(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    // A read-only file cannot be deleted, so that attribute is cleared first.
    SetFileAttributesA(path.c_str(),
                       FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileA(path.c_str());
        return;
    }
    for (const std::string& name : list(path))
        RemoveTree(path + "\\" + name);
    RemoveDirectoryA(path.c_str());
}

std::string ReadBytes(const std::string& name) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // At the end of the file the call succeeds with got at 0.
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteBytes(const std::string& name, const std::string& bytes) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // A short write counts as a failure too.
    const bool ok =
        file != INVALID_HANDLE_VALUE &&
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot write " + name);
}
