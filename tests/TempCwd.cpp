#include "TempCwd.h"

#include <algorithm>
#include <random>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {
// Removes PATH and everything under it as far as it can, even what a test left read-only; a
// missing PATH is no error. Links are removed, never followed.
void removeTree(const fs::path& path) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(path, ignored);
    if (!fs::exists(status))
        return;
    if (fs::is_directory(status)) {
        // Write access to a folder lets its entries go.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        std::vector<fs::path> children; // all of them first: none is removed while listing
        for (fs::directory_iterator it(path, ignored), end; it != end; it.increment(ignored))
            children.push_back(it->path());
        for (const fs::path& child : children)
            removeTree(child);
    }
    std::error_code error;
    if (!fs::remove(path, error) && error && !fs::is_symlink(status)) {
        // On Windows the read-only attribute keeps a file or folder from being deleted.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove(path, ignored);
    }
}
} // namespace

TempCwd::TempCwd()
    : previous_(fs::current_path()) {
    const fs::path temp = fs::absolute(fs::temp_directory_path());
    std::random_device random;
    do {
        folder_ = temp / ("melquiz-" + std::to_string(random()));
    } while (!fs::create_directory(folder_));
    // Private, as a temporary folder should be; tests that share it change this themselves.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
    path_ = folder_.string();
    try {
        fs::current_path(folder_);
    } catch (...) {
        removeTree(folder_);
        throw;
    }
}

TempCwd::~TempCwd() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    removeTree(folder_);
}

std::vector<std::string> TempCwd::entries() const {
    std::vector<std::string> names;
#ifdef _WIN32
    // In the ANSI code page, as the program itself names its files.
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
#else
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
#endif
    std::sort(names.begin(), names.end());
    return names;
}
