#include "../TempCwd.h"
#include "FileBytes.h"

#include "rtl/InOutError.h"
#include "rtl/SaveFile.h"
#include "rtl/win32/Sys.h"

#include "Printing.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

namespace {
const std::string oldScore = "Old made a score of 80\r\n";
const std::string newScore = "Ann made a score of 0\r\n";
const std::vector<std::string> justScoreFile{"Score.txt"};
const std::vector<std::string> scoreAndLink{"Link.txt", "Score.txt"};

// Every Windows code a save's calls are failed with in turn: the four the error texts name,
// a full disk, a sharing violation, a name already taken and a device error.
constexpr int sweptErrors[] = {
    ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,    ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED,
    ERROR_DISK_FULL,      ERROR_SHARING_VIOLATION, ERROR_FILE_EXISTS,         ERROR_IO_DEVICE};

// Installs a fault hook for its own life and notes every call it sees.
class ScopedFaults {
public:
    // decide returns 0 to let the call through or a Windows error code to fail it. The call is
    // noted before decide runs, so index starts at 1.
    explicit ScopedFaults(std::function<int(TSysCall call, int index)> decide) {
        SetFaultHook([this, decide = std::move(decide)](TSysCall call) {
            calls.push_back(call);
            const int error = decide(call, static_cast<int>(calls.size()));
            // Later failures don't overwrite the first.
            if (error != 0 && !failed)
                failed = call;
            return error;
        });
    }
    // Clears the hook instead of putting an earlier one back, so two of these must not overlap.
    ~ScopedFaults() { SetFaultHook(nullptr); }
    // The installed hook holds this object's address, so a copy would have its calls noted in the
    // first object, and the first destructor to run would remove the hook for both.
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;

    std::vector<TSysCall> calls;
    std::optional<TSysCall> failed; // the first call made to fail
};

// The code and text of the error a save throws, or nothing when it succeeds.
struct Outcome {
    // Empty means the save returned normally, so tests require it to be set before they
    // dereference it.
    std::optional<int> code;
    std::string text;
};

// Only EInOutError becomes an Outcome; another exception type escapes and fails the test.
Outcome save(const std::string& name = "Score.txt", const std::string& bytes = newScore) {
    try {
        SaveFile(name, bytes);
        return {};
    } catch (const EInOutError& error) {
        return {error.ErrorCode, error.what()};
    }
}

// Nothing of ours holds the file open: a handle left behind would refuse this.
bool notHeldOpen(const std::string& name) {
    // Share mode 0 asks for sole use, so an open handle elsewhere makes this fail with a sharing
    // violation. A missing file counts as not held, which a failed first save needs. Write access
    // is asked for too, so a read-only file would give false.
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(file);
    return true;
}

const char* callName(TSysCall call) {
    switch (call) {
    case TSysCall::Attributes:
        return "GetFileAttributesA";
    case TSysCall::Create:
        return "CreateFileA";
    case TSysCall::Information:
        return "GetFileInformationByHandle";
    case TSysCall::Lock:
        return "LockFileEx";
    case TSysCall::Read:
        return "ReadFile";
    case TSysCall::Write:
        return "WriteFile";
    case TSysCall::Flush:
        return "FlushFileBuffers";
    case TSysCall::Resize:
        return "SetEndOfFile";
    case TSysCall::Close:
        return "CloseHandle";
    case TSysCall::Move:
        return "MoveFileExA";
    case TSysCall::Delete:
        return "DeleteFileA";
    }
    return "?";
}

DWORD linkCount(const std::string& name) {
    const HANDLE file = CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return information.nNumberOfLinks;
}

// Score.txt holding `bytes`, with a second name, Link.txt, for the same file.
void writeLinked(const std::string& bytes) {
    WriteBytes("Score.txt", bytes);
    REQUIRE(CreateHardLinkA("Link.txt", "Score.txt", nullptr));
    REQUIRE(linkCount("Score.txt") == 2);
}

void writeScore(const std::string& bytes, bool linked) {
    if (linked)
        writeLinked(bytes);
    else
        WriteBytes("Score.txt", bytes);
}

// A save of `bytes` over a Score.txt holding `old`.
struct Rewrite {
    const char* label;
    std::string old;
    std::string bytes;
};

// The calls a save makes with `decide` failing none of them itself.
std::vector<TSysCall> cleanCalls(const std::function<int(TSysCall call, int index)>& decide,
                                 const std::string& bytes) {
    ScopedFaults faults(decide);
    REQUIRE_FALSE(save("Score.txt", bytes).code);
    return faults.calls;
}

// Another program saving, or being killed while it saves: saver.exe, in the current folder.
class Saver {
public:
    explicit Saver(const std::string& arguments) {
        std::string path(MAX_PATH, '\0');
        path.resize(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())));
        const std::string program = path.substr(0, path.find_last_of('\\')) + "\\saver.exe";
        std::string commandLine = "saver.exe " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        REQUIRE_MESSAGE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                       0, nullptr, nullptr, &startup, &process_),
                        "cannot start " << program << ": error " << GetLastError());
    }
    ~Saver() {
        if (process_.hProcess == nullptr)
            return;
        TerminateProcess(process_.hProcess, 1);
        finish();
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD finish() { // waits for the end; returns the exit status
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process_.hProcess, &status);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = {};
        return status;
    }

private:
    PROCESS_INFORMATION process_{};
};
constexpr DWORD saverKilled = 99;

// The file's bytes as another program reads them while saves go on, or nothing where a lock
// keeps it from reading.
std::optional<std::string> readShared(const std::string& name) {
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string bytes;
    char buffer[256];
    DWORD got = 0;
    BOOL read = FALSE;
    while ((read = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    return bytes;
}

// The file's first line, CR LF included, is whole: one of `lines`.
bool startsWithOneOf(const std::string& bytes, const std::vector<std::string>& lines) {
    const std::size_t end = bytes.find("\r\n");
    return end != std::string::npos &&
           std::find(lines.begin(), lines.end(), bytes.substr(0, end + 2)) != lines.end();
}
} // namespace

TEST_CASE("every call of a save failing in turn, with each code") {
    for (const bool existing : {false, true}) {
        for (const int error : sweptErrors) {
            for (int n = 1;; ++n) {
                CAPTURE(existing);
                CAPTURE(error);
                CAPTURE(n);
                TempCwd cwd;
                if (existing)
                    WriteBytes("Score.txt", oldScore);
                std::optional<TSysCall> failed;
                std::vector<TSysCall> calls;
                Outcome outcome;
                {
                    ScopedFaults faults(
                        [n, error](TSysCall, int index) { return index == n ? error : 0; });
                    outcome = save();
                    failed = faults.failed;
                    calls = faults.calls;
                }
                REQUIRE(notHeldOpen("Score.txt"));
                if (!failed) { // past the last call: a clean save
                    CHECK_FALSE(outcome.code);
                    CHECK(ReadBytes("Score.txt") == newScore);
                    CHECK(cwd.entries() == justScoreFile);
                    CHECK_MESSAGE(n > 6, "a save makes at least six calls");
                    break;
                }
                const TSysCall call = *failed;
                const std::string failedCall = callName(call);
                CAPTURE(failedCall);
                // An existing file's first CreateFileA only asks how many links it has.
                const bool probe =
                    existing && call == TSysCall::Create &&
                    std::count(calls.begin(), calls.begin() + n, TSysCall::Create) == 1;
                // Faults that are not failures: "no such file" is no file to keep; a name
                // already taken is tried again with the next; a folder we may not add to, or
                // a file we may not replace, is written in place; a handle is closed once
                // nothing can be lost by it.
                const bool tolerated =
                    (call == TSysCall::Attributes && error == ERROR_FILE_NOT_FOUND) ||
                    (call == TSysCall::Create && !probe && error == ERROR_FILE_EXISTS) ||
                    (existing && error == ERROR_ACCESS_DENIED &&
                     ((call == TSysCall::Create && !probe) || call == TSysCall::Move)) ||
                    call == TSysCall::Close;
                if (tolerated) {
                    CHECK_FALSE(outcome.code);
                    CHECK(ReadBytes("Score.txt") == newScore);
                    CHECK(cwd.entries() == justScoreFile);
                    continue;
                }
                REQUIRE(outcome.code);
                CHECK(*outcome.code == error);
                CHECK(outcome.text == InOutErrorText(error, true));
                if (existing) {
                    CHECK(ReadBytes("Score.txt") == oldScore);
                    CHECK(cwd.entries() == justScoreFile);
                } else {
                    CHECK(cwd.entries().empty());
                }
            }
        }
    }
}

// A file written in place (a rename refused, as another program holding the file makes it, or
// a second hard link); each call of that failing in turn is reported and leaves the old bytes
// in every name, nothing behind and no handle open. Only once the file is cut to the new line
// does it keep the new line.
TEST_CASE("writing in place, every call failing in turn") {
    const Rewrite lines[] = {
        {"a shorter line", oldScore, newScore},
        {"a longer line", "Al made a score of 0\r\n", "Alexandra made a score of 100\r\n"},
        {"into an empty file", "", newScore},
    };
    for (const bool linked : {false, true}) {
        for (const auto& line : lines) {
            const std::string label = line.label;
            const auto refuseRename = [linked](TSysCall call) {
                return !linked && call == TSysCall::Move ? int{ERROR_ACCESS_DENIED} : 0;
            };
            std::vector<TSysCall> calls;
            {
                TempCwd cwd;
                writeScore(line.old, linked);
                calls =
                    cleanCalls([&](TSysCall call, int) { return refuseRename(call); }, line.bytes);
                REQUIRE(ReadBytes("Score.txt") == line.bytes);
            }
            // The in-place write begins at the save's last CreateFileA.
            const auto first = std::find(calls.rbegin(), calls.rend(), TSysCall::Create);
            REQUIRE(first != calls.rend());
            const int begin = static_cast<int>(calls.rend() - first);
            for (const int error : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_IO_DEVICE}) {
                for (int n = begin; n <= static_cast<int>(calls.size()); ++n) {
                    CAPTURE(linked);
                    CAPTURE(label);
                    CAPTURE(error);
                    CAPTURE(n);
                    const std::string failedCall = callName(calls[static_cast<std::size_t>(n - 1)]);
                    CAPTURE(failedCall);
                    TempCwd cwd;
                    writeScore(line.old, linked);
                    Outcome outcome;
                    {
                        ScopedFaults faults([&](TSysCall call, int index) {
                            return index == n ? error : refuseRename(call);
                        });
                        outcome = save("Score.txt", line.bytes);
                    }
                    REQUIRE(notHeldOpen("Score.txt"));
                    CHECK(cwd.entries() == (linked ? scoreAndLink : justScoreFile));
                    if (linked) {
                        CHECK(linkCount("Score.txt") == 2);
                        CHECK(ReadBytes("Link.txt") == ReadBytes("Score.txt"));
                    }
                    const TSysCall call = calls[static_cast<std::size_t>(n - 1)];
                    if (call == TSysCall::Close) { // the last call: all was flushed before it
                        CHECK_FALSE(outcome.code);
                        CHECK(ReadBytes("Score.txt") == line.bytes);
                        continue;
                    }
                    REQUIRE(outcome.code);
                    CHECK(*outcome.code == error);
                    CHECK(outcome.text == InOutErrorText(error, true));
                    const bool cut = std::find(calls.begin(), calls.begin() + n - 1,
                                               TSysCall::Resize) != calls.begin() + n - 1;
                    CHECK(ReadBytes("Score.txt") == (cut ? line.bytes : line.old));
                }
            }
        }
    }
}

TEST_CASE("a name always taken by another file gives up after a hundred tries") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    int creates = 0;
    Outcome outcome;
    {
        // The first CreateFileA opens Score.txt to count its links; the others make the
        // temporary file.
        ScopedFaults faults([&](TSysCall call, int) {
            if (call != TSysCall::Create || ++creates == 1)
                return 0;
            return int{ERROR_FILE_EXISTS};
        });
        outcome = save();
    }
    CHECK(creates == 101);
    REQUIRE(outcome.code);
    CHECK(outcome.text == "I/O error 80");
    CHECK(ReadBytes("Score.txt") == oldScore);
}

TEST_CASE("saving creates or replaces the file with exactly the bytes") {
    const std::string large(1 << 20, 'N');
    const struct {
        const char* label;
        // Nothing here means no file exists before the save.
        std::optional<std::string> existing;
        std::string bytes;
    } rows[] = {
        {"new file", std::nullopt, newScore},
        {"replacing a longer file", std::string(4096, 'x'), newScore},
        {"replacing with nothing", oldScore, ""},
        {"1 MiB", oldScore, large + "\r\n"},
        {"CP1252 bytes", std::nullopt, "Zo\xEB made a score of 100\r\n"},
        {"every byte value", std::nullopt,
         [] {
             std::string all;
             // Counts in an int, since an unsigned char would wrap from 255 to 0 and never end.
             // The bytes include NUL, CR, LF and 0x1A, which text handling could alter or stop at.
             for (int c = 0; c < 256; ++c)
                 all += static_cast<char>(c);
             return all;
         }()},
    };
    for (const auto& row : rows) {
        const std::string label = row.label;
        CAPTURE(label);
        TempCwd cwd;
        if (row.existing)
            WriteBytes("Score.txt", *row.existing);
        CHECK_FALSE(save("Score.txt", row.bytes).code);
        CHECK(ReadBytes("Score.txt") == row.bytes);
        CHECK(cwd.entries() == justScoreFile);
        CHECK(notHeldOpen("Score.txt"));
    }
}

TEST_CASE("a read-only Score.txt is refused and kept") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    REQUIRE(SetFileAttributesA("Score.txt", FILE_ATTRIBUTE_READONLY));
    const Outcome outcome = save();
    REQUIRE(outcome.code);
    CHECK(*outcome.code == ERROR_ACCESS_DENIED);
    CHECK(outcome.text == "File access denied");
    CHECK(ReadBytes("Score.txt") == oldScore);
    CHECK((GetFileAttributesA("Score.txt") & FILE_ATTRIBUTE_READONLY) != 0);
    CHECK(cwd.entries() == justScoreFile);
}

TEST_CASE("a folder named Score.txt is refused and kept") {
    TempCwd cwd;
    REQUIRE(CreateDirectoryA("Score.txt", nullptr));
    // A file inside shows that the folder was not removed and made again.
    WriteBytes("Score.txt\\inside", oldScore);
    const Outcome outcome = save();
    REQUIRE(outcome.code);
    CHECK(*outcome.code == ERROR_ACCESS_DENIED);
    CHECK(outcome.text == "File access denied");
    CHECK((GetFileAttributesA("Score.txt") & FILE_ATTRIBUTE_DIRECTORY) != 0);
    CHECK(ReadBytes("Score.txt\\inside") == oldScore);
    CHECK(cwd.entries() == justScoreFile);
}

TEST_CASE("a hidden Score.txt is replaced and stays hidden") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    REQUIRE(SetFileAttributesA("Score.txt", FILE_ATTRIBUTE_HIDDEN));
    CHECK_FALSE(save().code);
    CHECK(ReadBytes("Score.txt") == newScore);
    // A file renamed over another brings its own attributes, so hidden has to be kept on purpose.
    CHECK((GetFileAttributesA("Score.txt") & FILE_ATTRIBUTE_HIDDEN) != 0);
    CHECK(cwd.entries() == justScoreFile);
}

TEST_CASE("Score.txt held open by another program") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    SUBCASE("that lets others write it: saved in place") {
        // Delete sharing is not granted, so the rename over the file is refused, but write sharing
        // lets the save open it in place.
        const HANDLE held =
            CreateFileA("Score.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(held != INVALID_HANDLE_VALUE);
        const Outcome outcome = save();
        // Closed before any check, so that a failed REQUIRE can't leave the handle open.
        CloseHandle(held);
        CHECK_FALSE(outcome.code);
        CHECK(ReadBytes("Score.txt") == newScore);
    }
    SUBCASE("that lets others only read it: refused, the file kept") {
        // Without write sharing the in-place open is refused as well, and its sharing violation,
        // 32, is the code reported.
        const HANDLE held = CreateFileA("Score.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        REQUIRE(held != INVALID_HANDLE_VALUE);
        const Outcome outcome = save();
        CloseHandle(held);
        REQUIRE(outcome.code);
        CHECK(*outcome.code == ERROR_SHARING_VIOLATION);
        CHECK(outcome.text == "I/O error 32");
        CHECK(ReadBytes("Score.txt") == oldScore);
    }
    CHECK(cwd.entries() == justScoreFile);
}

TEST_CASE("names Windows refuses") {
    const struct {
        const char* name;
        int code;
        const char* text;
    } rows[] = {
        {"", ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {"no such folder\\Score.txt", ERROR_PATH_NOT_FOUND, "Invalid filename"},
        {"a?b.txt", ERROR_INVALID_NAME, "I/O error 123"},
        {"a<b.txt", ERROR_INVALID_NAME, "I/O error 123"},
    };
    for (const auto& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        TempCwd cwd;
        const Outcome outcome = save(row.name);
        REQUIRE(outcome.code);
        CHECK(*outcome.code == row.code);
        CHECK(outcome.text == row.text);
        // Nothing may be left behind, and the missing folder is not created.
        CHECK(cwd.entries().empty());
    }
}

// Run by full_disk.sh, which mounts a small file system, fills it and names it here.
TEST_CASE("a full disk" * doctest::skip(std::getenv("MELQUIZ_FULL_DISK") == nullptr)) {
    const char* disk = std::getenv("MELQUIZ_FULL_DISK");
    // Works in the named folder itself, without a TempCwd, and doesn't change back.
    REQUIRE(SetCurrentDirectoryA(disk));
    const Outcome outcome = save();
    REQUIRE(outcome.code);
    CHECK(*outcome.code == ERROR_DISK_FULL);
    CHECK(outcome.text == "I/O error 112");
    // This test doesn't write the old file; it must already be on the disk with exactly these
    // bytes.
    CHECK(ReadBytes("Score.txt") == oldScore);
    CHECK(notHeldOpen("Score.txt"));
}

// The same disk, Score.txt with a second link: a line longer than the room left fails part-way
// through the write, and the old line is put back in both names. The link goes again after.
TEST_CASE("a full disk, in place" * doctest::skip(std::getenv("MELQUIZ_FULL_DISK") == nullptr)) {
    REQUIRE(SetCurrentDirectoryA(std::getenv("MELQUIZ_FULL_DISK")));
    REQUIRE(CreateHardLinkA("Link.txt", "Score.txt", nullptr));
    const Outcome outcome = save("Score.txt", std::string(64 * 1024, 'N') + "\r\n");
    CHECK(ReadBytes("Link.txt") == oldScore);
    CHECK(linkCount("Score.txt") == 2);
    CHECK(DeleteFileA("Link.txt"));
    REQUIRE(outcome.code);
    CHECK(*outcome.code == ERROR_DISK_FULL);
    CHECK(outcome.text == "I/O error 112");
    CHECK(ReadBytes("Score.txt") == oldScore);
    CHECK(notHeldOpen("Score.txt"));
}

TEST_CASE("a hard-linked Score.txt is written in place and stays the same file") {
    const Rewrite rows[] = {
        {"a shorter line", oldScore, newScore},
        {"a longer line", newScore, oldScore},
        {"the same length", "Bob made a score of 0\r\n", newScore},
        {"over a long file", std::string(8192, 'x') + "\r\n", newScore},
        {"a long line", oldScore, std::string(100000, 'N') + "\r\n"},
    };
    for (const auto& row : rows) {
        const std::string label = row.label;
        CAPTURE(label);
        TempCwd cwd;
        writeLinked(row.old);
        const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
        REQUIRE(SetFileAttributesA("Score.txt", attributes));
        CHECK_FALSE(save("Score.txt", row.bytes).code);
        CHECK(ReadBytes("Score.txt") == row.bytes);
        CHECK(ReadBytes("Link.txt") == row.bytes);
        CHECK(linkCount("Score.txt") == 2);
        CHECK(GetFileAttributesA("Link.txt") == attributes); // the same file
        CHECK(cwd.entries() == scoreAndLink);
        CHECK(notHeldOpen("Score.txt"));
    }
}

// Another program's save in place holds the file locked: this one waits for it, a short time,
// whether it would write in place too (a second link) or replace the file, which the other's
// handle keeps it from doing.
TEST_CASE("a save of a file another save holds") {
    for (const bool linked : {true, false}) {
        for (const bool ends : {true, false}) {
            CAPTURE(linked);
            CAPTURE(ends);
            TempCwd cwd;
            writeScore(oldScore, linked);
            const HANDLE other =
                CreateFileA("Score.txt", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            REQUIRE(other != INVALID_HANDLE_VALUE);
            OVERLAPPED whole{};
            REQUIRE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
            int locks = 0;
            std::string seenWhileWaiting;
            Outcome outcome;
            {
                // At the save's second try for the lock, the other save reads the file and
                // ends, or holds on past the wait.
                ScopedFaults faults([&](TSysCall call, int) {
                    if (call == TSysCall::Lock && ++locks == 2 && ends) {
                        std::string bytes(64, '\0');
                        OVERLAPPED start{};
                        DWORD got = 0;
                        ReadFile(other, bytes.data(), static_cast<DWORD>(bytes.size()), &got,
                                 &start);
                        seenWhileWaiting = bytes.substr(0, got);
                        UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &whole);
                    }
                    return 0;
                });
                outcome = save();
            }
            CHECK(locks >= 2);
            if (ends) {
                CHECK(seenWhileWaiting == oldScore);
                CHECK_FALSE(outcome.code);
                CHECK(readShared("Score.txt") == newScore);
            } else {
                UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &whole);
                REQUIRE(outcome.code);
                CHECK(*outcome.code == ERROR_LOCK_VIOLATION);
                CHECK(outcome.text == "I/O error 33");
                CHECK(readShared("Score.txt") == oldScore);
            }
            CloseHandle(other);
            if (linked) {
                CHECK(ReadBytes("Link.txt") == ReadBytes("Score.txt"));
                CHECK(linkCount("Score.txt") == 2);
            }
            CHECK(cwd.entries() == (linked ? scoreAndLink : justScoreFile));
            CHECK(notHeldOpen("Score.txt"));
        }
    }
}

// Two programs saving a hard-linked Score.txt 500 times each, lines of different lengths, read
// all the while by a third: no read and no end shows a torn line.
TEST_CASE("two programs saving at once") {
    TempCwd cwd;
    writeLinked(oldScore);
    const std::string longer = "Alexandra made a score of 100\r\n";
    const std::string shorter = "Bo made a score of 0\r\n";
    Saver first("repeat 500 \"Alexandra made a score of 100\"");
    Saver second("repeat 500 \"Bo made a score of 0\"");
    int reads = 0;
    std::vector<std::string> torn;
    while (first.running() || second.running()) {
        const std::optional<std::string> bytes = readShared("Link.txt");
        if (!bytes)
            continue;
        ++reads;
        if (!startsWithOneOf(*bytes, {oldScore, longer, shorter}) && torn.size() < 5)
            torn.push_back(*bytes);
    }
    CHECK(first.finish() == 0);
    CHECK(second.finish() == 0);
    MESSAGE(reads, " reads while saving");
    CHECK(torn.empty());
    const std::string last = ReadBytes("Score.txt");
    CHECK((last == longer || last == shorter));
    CHECK(ReadBytes("Link.txt") == last);
    CHECK(linkCount("Score.txt") == 2);
    CHECK(cwd.entries() == scoreAndLink);
}

// A program ended by TerminateProcess before each call of its save in turn leaves a whole
// first line, old or new, in every name; the next save leaves nothing of it behind.
TEST_CASE("a save killed before each of its calls") {
    for (const bool linked : {false, true}) {
        for (int n = 1;; ++n) {
            CAPTURE(linked);
            CAPTURE(n);
            TempCwd cwd;
            writeScore(oldScore, linked);
            const DWORD status =
                Saver("kill-at " + std::to_string(n) + " \"Ann made a score of 0\"").finish();
            REQUIRE((status == 0 || status == saverKilled));
            const std::string bytes = ReadBytes("Score.txt");
            CHECK(startsWithOneOf(bytes, {oldScore, newScore}));
            if (linked) {
                CHECK(ReadBytes("Link.txt") == bytes);
                CHECK(linkCount("Score.txt") == 2);
            }
            const std::string next = "Bea made a score of 20\r\n";
            CHECK_FALSE(save("Score.txt", next).code);
            CHECK(ReadBytes("Score.txt") == next);
            CHECK(cwd.entries() == (linked ? scoreAndLink : justScoreFile));
            if (status == 0) { // past its last call: it saved
                CHECK(bytes == newScore);
                CHECK_MESSAGE(n > 6, "a save makes at least six calls");
                break;
            }
        }
    }
}

// Only files named as a save's temporary ones, and not held open by a save under way, go.
TEST_CASE("a save removes the temporary files killed saves left") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    const struct {
        const char* name;
        DWORD attributes;
        bool removed;
    } rows[] = {
        {"~Score.txt.4242.0.tmp", FILE_ATTRIBUTE_NORMAL, true},
        {"~Score.txt.7.123.tmp", FILE_ATTRIBUTE_HIDDEN, true},
        {"~Score.txt.x.0.tmp", FILE_ATTRIBUTE_NORMAL, false},
        {"~Score.txt.4242.tmp", FILE_ATTRIBUTE_NORMAL, false},
        {"~Score.txt..0.tmp", FILE_ATTRIBUTE_NORMAL, false},
        {"~Score.txt.1.2.3.tmp", FILE_ATTRIBUTE_NORMAL, false},
        {"~Score.txt.1.2.tmp.keep", FILE_ATTRIBUTE_NORMAL, false},
        {"~Other.txt.1.2.tmp", FILE_ATTRIBUTE_NORMAL, false},
        {"Score.txt.1.2.tmp", FILE_ATTRIBUTE_NORMAL, false},
    };
    for (const auto& row : rows) {
        WriteBytes(row.name, "left\r\n");
        REQUIRE(SetFileAttributesA(row.name, row.attributes));
    }
    // Another program's save under way holds its file open as a save does.
    const std::string live = "~Score.txt.4243.0.tmp";
    const HANDLE held = CreateFileA(live.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(held != INVALID_HANDLE_VALUE);
    REQUIRE(CreateDirectoryA("~Score.txt.4244.0.tmp", nullptr));
    const Outcome outcome = save();
    CloseHandle(held);
    CHECK_FALSE(outcome.code);
    CHECK(ReadBytes("Score.txt") == newScore);
    for (const auto& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        CHECK((GetFileAttributesA(row.name) == INVALID_FILE_ATTRIBUTES) == row.removed);
    }
    CHECK(GetFileAttributesA(live.c_str()) != INVALID_FILE_ATTRIBUTES);
    CHECK((GetFileAttributesA("~Score.txt.4244.0.tmp") & FILE_ATTRIBUTE_DIRECTORY) != 0);
}
