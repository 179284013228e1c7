// The score file in the browser. The page's persistent storage (localStorage, kept per site
// across reloads) holds each saved file under its path; the program's file system (memory, filled
// from the store when the page loads: Store.js) has it too, to read back and to download. The
// store is written first, so a store that refuses (full, or denied) changes nothing.

#include "rtl/SaveFile.h"

#include "rtl/InOutError.h"
#include "rtl/emscripten/Sys.h"

#include <emscripten.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
// clang-format off
// Stores the bytes under the path; 0, or the errno value of the refusal.
EM_JS(int, storeFile, (const char* path, const char* data, int size, int full, int denied), {
    return MelquizStore.put(UTF8ToString(path), HEAPU8.subarray(data, data + size), full, denied);
});
// The bytes stored under the path before, to put back: -1 when there were none.
EM_JS(int, storedSize, (const char* path), { return MelquizStore.size(UTF8ToString(path)); });
EM_JS(void, storedBytes, (const char* path, char* data), {
    HEAPU8.set(MelquizStore.get(UTF8ToString(path)), data);
});
EM_JS(void, forget, (const char* path), { MelquizStore.remove(UTF8ToString(path)); });
// Tells the page a file was saved, with its bytes (the page offers them as a download).
EM_JS(void, announceSaved, (const char* name, const char* data, int size), {
    MelquizStore.saved(UTF8ToString(name), HEAPU8.slice(data, data + size));
});
// clang-format on

int faultOr(TSysCall call, int result) {
    if (const int fault = InjectedFault(call)) {
        errno = fault;
        return -1;
    }
    return result;
}

std::optional<std::string> stored(const std::string& path) {
    const int size = storedSize(path.c_str());
    if (size < 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    storedBytes(path.c_str(), bytes.data());
    return bytes;
}

// Writes the file beside its name and renames it over; errno when that fails, the earlier file
// left as it was.
int writeFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".saving";
    const int fd = faultOr(
        TSysCall::Open, ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd < 0)
        return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            faultOr(TSysCall::Write,
                    static_cast<int>(::write(fd, bytes.data() + done, bytes.size() - done)));
        if (written < 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return error;
        }
        done += static_cast<std::size_t>(written);
    }
    if (faultOr(TSysCall::Close, ::close(fd)) != 0 ||
        faultOr(TSysCall::Rename, ::rename(temporary.c_str(), path.c_str())) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}
} // namespace

void SaveFile(const std::string& name, std::string_view bytes) {
    const std::string path = std::filesystem::absolute(name).lexically_normal().string();
    const std::optional<std::string> earlier = stored(path);
    int error = InjectedFault(TSysCall::Store);
    if (error == 0)
        error =
            storeFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()), ENOSPC, EACCES);
    if (error != 0)
        throw EInOutError(error, false);
    error = writeFile(path, bytes);
    if (error != 0) {
        // The store goes back to what it held, so a reload finds the earlier file too.
        if (earlier)
            storeFile(path.c_str(), earlier->data(), static_cast<int>(earlier->size()), ENOSPC,
                      EACCES);
        else
            forget(path.c_str());
        throw EInOutError(error, true);
    }
    announceSaved(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}
