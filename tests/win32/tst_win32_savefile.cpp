/*
 * Runs SaveFile in a fresh temporary folder and judges each save by the error it throws, the bytes
 * left under the name and the folder's list of entries. Two tests make the nth system call of a
 * save fail and raise n until a run gets past the last call, so the save's own length ends the
 * loop. The fault hook is shared by the whole process, so it lives in an inner block and is gone
 * before the results are checked. The later tests leave the hook out and set up real conditions:
 * attributes, open handles, bad names and a full disk.
 */
#include "../TempCwd.h"
#include "FileBytes.h"

#include "rtl/InOutError.h"
#include "rtl/SaveFile.h"
#include "rtl/win32/Sys.h"

#include "Printing.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {
const std::string oldScore = "Old made a score of 80\r\n";
// One byte shorter than oldScore, 23 against 24. A write in place that failed to cut the file
// would leave the old final line feed behind and the byte comparison would catch it.
const std::string newScore = "Ann made a score of 0\r\n";
const std::vector<std::string> justScoreFile{"Score.txt"};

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
    case TSysCall::Write:
        return "WriteFile";
    case TSysCall::Flush:
        return "FlushFileBuffers";
    case TSysCall::Close:
        return "CloseHandle";
    case TSysCall::Move:
        return "MoveFileExA";
    case TSysCall::Delete:
        return "DeleteFileA";
    }
    return "?";
}
} // namespace

TEST_CASE("every call of a save failing in turn, with each code") {
    for (const bool existing : {false, true}) {
        for (const int error : sweptErrors) {
            // No upper bound is set: the loop ends at the first n greater than the number of calls
            // made. With six calls, n = 1 to 6 each hit one and n = 7 runs clean, which is why the
            // check below is n > 6.
            for (int n = 1;; ++n) {
                CAPTURE(existing);
                CAPTURE(error);
                CAPTURE(n);
                TempCwd cwd;
                if (existing)
                    WriteBytes("Score.txt", oldScore);
                std::optional<TSysCall> failed;
                Outcome outcome;
                {
                    ScopedFaults faults(
                        [n, error](TSysCall, int index) { return index == n ? error : 0; });
                    outcome = save();
                    // Copied out because faults ends with this block.
                    failed = faults.failed;
                }
                REQUIRE(notHeldOpen("Score.txt"));
                if (!failed) { // past the last call: a clean save
                    CHECK_FALSE(outcome.code);
                    CHECK(ReadBytes("Score.txt") == newScore);
                    CHECK(cwd.entries() == justScoreFile);
                    CHECK_MESSAGE(n > 6, "a save makes at least six calls");
                    break;
                }
                // Safe to dereference, as the branch above leaves the loop when nothing was
                // failed.
                const TSysCall call = *failed;
                const std::string failedCall = callName(call);
                CAPTURE(failedCall);
                // Faults that are not failures: "no such file" is no file to keep; a name
                // already taken is tried again with the next; a folder we may not add to, or
                // a file we may not replace, is written in place.
                const bool tolerated =
                    (call == TSysCall::Attributes && error == ERROR_FILE_NOT_FOUND) ||
                    (call == TSysCall::Create && error == ERROR_FILE_EXISTS) ||
                    (existing && error == ERROR_ACCESS_DENIED &&
                     (call == TSysCall::Create || call == TSysCall::Move));
                // The save must still succeed in full here, and the sweep goes on to the next
                // call.
                if (tolerated) {
                    CHECK_FALSE(outcome.code);
                    CHECK(ReadBytes("Score.txt") == newScore);
                    CHECK(cwd.entries() == justScoreFile);
                    continue;
                }
                REQUIRE(outcome.code);
                CHECK(*outcome.code == error);
                CHECK(outcome.text == InOutErrorText(error, true));
                // A failed save must look as if it never ran: the old bytes under the name and no
                // extra file, or an empty folder if there was none before.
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

// A rename refused (another program holding the file) leads to writing it in place; each
// call of that failing in turn is reported, leaves nothing behind and no handle open.
TEST_CASE("writing in place after a refused rename, every call failing in turn") {
    for (const int error : {ERROR_ACCESS_DENIED, ERROR_DISK_FULL, ERROR_SHARING_VIOLATION}) {
        // Here n counts only the calls after the refused rename, not those of the whole save.
        for (int n = 1;; ++n) {
            CAPTURE(error);
            CAPTURE(n);
            TempCwd cwd;
            WriteBytes("Score.txt", oldScore);
            bool moved = false;
            int afterMove = 0;
            Outcome outcome;
            {
                ScopedFaults faults([&](TSysCall call, int) {
                    // Only the first rename is refused, and with access denied whatever error is
                    // being swept, since that code sends the save down the in-place path.
                    if (call == TSysCall::Move && !moved) {
                        moved = true;
                        // The Windows constant is a long while the other returns are int, and a
                        // lambda with a deduced return type needs them all alike.
                        return int{ERROR_ACCESS_DENIED};
                    }
                    // Deletes pass and are not counted, so clearing up can neither fail nor shift
                    // the numbering.
                    if (!moved || call == TSysCall::Delete)
                        return 0;
                    return ++afterMove == n ? error : 0;
                });
                outcome = save();
            }
            // Without a rename the fault would never be armed and the run would prove nothing.
            REQUIRE(moved);
            REQUIRE(notHeldOpen("Score.txt"));
            CHECK(cwd.entries() == justScoreFile);
            // With four calls after the rename, n = 4 fails the last one, while n = 5 leaves
            // afterMove at 4 and the save succeeds.
            if (afterMove < n) { // every call of the in-place write ran
                CHECK_FALSE(outcome.code);
                CHECK(ReadBytes("Score.txt") == newScore);
                CHECK_MESSAGE(n > 4, "open, write, flush and close");
                break;
            }
            REQUIRE(outcome.code);
            CHECK(*outcome.code == error);
            CHECK(outcome.text == InOutErrorText(error, true));
            // From n = 2 on the file has already been opened for writing, so its bytes are not
            // compared.
            if (n == 1) // the open failed: the file was not touched
                CHECK(ReadBytes("Score.txt") == oldScore);
        }
    }
}

TEST_CASE("a name always taken by another file gives up after a hundred tries") {
    TempCwd cwd;
    WriteBytes("Score.txt", oldScore);
    int creates = 0;
    Outcome outcome;
    {
        ScopedFaults faults([&](TSysCall call, int) {
            if (call != TSysCall::Create)
                return 0;
            ++creates;
            return int{ERROR_FILE_EXISTS};
        });
        outcome = save();
    }
    // Exactly a hundred, so the retry has a limit and doesn't stop early.
    CHECK(creates == 100);
    REQUIRE(outcome.code);
    // ERROR_FILE_EXISTS is 80: the error of the failed creates is what the caller gets.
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
