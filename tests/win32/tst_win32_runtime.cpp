/*
 * Checks the run-time support under Windows from two sides. Error texts, character counting,
 * lower-casing and the splitting of a given command line are called directly in this process. How
 * a program sees its real command line and file name is tested by starting params_probe.exe as a
 * child and comparing its printed output with a text built here in the same format. Cases that
 * depend on the ANSI code page pick their rows by GetACP(), so one run covers one code page and
 * the others need runs of their own.
 */
#include "../TempCwd.h"
#include "Escaped.h"

#include "rtl/InOutError.h"
#include "rtl/Params.h"
#include "rtl/Text.h"
#include "rtl/win32/Params.h"

#include <doctest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {
// GetModuleFileNameA returns the length it wrote, which trims the zero-filled buffer to the path
// itself. The result ends before the last backslash, so callers add their own.
std::string folderOfThisProgram() {
    std::string path(MAX_PATH, '\0');
    path.resize(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of('\\'));
}

// Starts `program` with exactly `commandLine` and returns what it printed.
std::string runWithCommandLine(const std::string& program, std::string commandLine) {
    // Inheritable, so that the child can write to the pipe through the handle it is given as its
    // standard output.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    REQUIRE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // The read end stays with this process; the child gets only what it needs.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // The program is named apart from its command line, so the first word of the line can be
    // anything, even the path of another program. The handles pass to the child only because the
    // inherit argument is TRUE.
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process);
    // This process's copy of the write end has to go before reading starts. While it is open the
    // pipe still has a writer, and ReadFile would wait forever instead of failing once the child
    // has exited.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        // Reads to the end before waiting for the process: a child that fills the pipe blocks
        // until somebody reads, so waiting first could hang both.
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    // A failed REQUIRE leaves the function by an exception, so it comes after the handles are
    // closed.
    REQUIRE_MESSAGE(started, "cannot start " << program << ": error " << GetLastError());
    return output;
}

// What params_probe prints for a program file name and a split command line.
std::string probeOutput(const std::string& fileName, const std::vector<std::string>& params) {
    // The count leaves out the program's own entry, params[0]: {"probe", "Ann", "Lee"} gives 2,
    // followed by all three entries. An empty list would wrap around, so there must be at least
    // one entry.
    std::string out = Escaped(fileName) + "\n" + std::to_string(params.size() - 1) + "\n";
    for (const std::string& param : params)
        out += Escaped(param) + "\n";
    return out;
}

// The test run names its code page in the environment as a decimal number; with the variable
// unset, 1252 is expected.
UINT expectedCodePage() {
    const char* expected = std::getenv("MELQUIZ_EXPECT_ACP");
    return expected ? static_cast<UINT>(std::strtoul(expected, nullptr, 10)) : 1252;
}
} // namespace

TEST_CASE("error texts by Windows code") {
    const struct {
        int code;
        const char* text;
    } rows[] = {
        {2, "File not found"},     {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {112, "I/O error 112"},  {32, "I/O error 32"},
        {123, "I/O error 123"},    {1, "I/O error 1"},      {6, "I/O error 6"},
        {87, "I/O error 87"},      {0, "I/O error 0"},
    };
    for (const auto& row : rows) {
        CAPTURE(row.code);
        // The text must be the same whether or not the failing call was one that took a name, and
        // the exception must carry that same text along with the unchanged code.
        for (const bool nameCall : {false, true}) {
            CHECK(InOutErrorText(row.code, nameCall) == row.text);
            const EInOutError error(row.code, nameCall);
            CHECK(std::string(error.what()) == row.text);
            CHECK(error.ErrorCode == row.code);
        }
    }
}

TEST_CASE("the process runs in the ANSI code page its test expects") {
    CHECK(GetACP() == expectedCodePage());
}

TEST_CASE("characters and lower case in the ANSI code page") {
    // lower: A to Z only (LowerCase); ansiLower: every letter the code page knows.
    const struct {
        UINT codePage;
        const char* label;
        // A std::string, not a char pointer, so that a row can hold a zero byte: "A\0B" is built
        // with its length, 3.
        std::string text;
        // In characters, while firstSize is in bytes: in 932, "A\x83\x41" is three bytes but two
        // characters, the first of one byte.
        std::size_t count;
        std::size_t firstSize;
        std::string lower;
        std::string ansiLower;
    } rows[] = {
        {1252, "empty", "", 0, 0, "", ""},
        {1252, "ASCII", "BerLIN b", 8, 1, "berlin b", "berlin b"},
        {1252, "accented capitals", "\xC9\xC0\xD6\xDE", 4, 1, "\xC9\xC0\xD6\xDE",
         "\xE9\xE0\xF6\xFE"},
        {1252, "letters above 127 that are not Latin-1", "\x8A\x8C\x8E\x9F", 4, 1,
         "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
        {1252, "no case",
         "\xDF\xD7\xA9"
         "1@",
         5, 1,
         "\xDF\xD7\xA9"
         "1@",
         "\xDF\xD7\xA9"
         "1@"},
        {1252, "a zero byte inside", std::string("A\0B", 3), 3, 1, std::string("a\0b", 3),
         std::string("a\0b", 3)},
        {1251, "Cyrillic", "\xC6\xC8\xC2\xCE\xC9", 5, 1, "\xC6\xC8\xC2\xCE\xC9",
         "\xE6\xE8\xE2\xEE\xE9"},
        {1251, "Cyrillic and Latin", "\xA8Q", 2, 1, "\xA8q", "\xB8q"},
        // UTF-8 (65001): a character is its lead byte and continuation bytes. One whose lower
        // case takes more bytes (U+023A to U+2C65) stays, and so does a byte that is not UTF-8;
        // the characters around them are still lowered.
        {65001, "ASCII", "BerLIN", 6, 1, "berlin", "berlin"},
        {65001, "two-byte capitals", "\xC3\x80\xC3\x89", 2, 2, "\xC3\x80\xC3\x89",
         "\xC3\xA0\xC3\xA9"},
        {65001, "a capital whose lower case is longer", "M\xC8\xBAMM", 4, 1, "m\xC8\xBAmm",
         "m\xC8\xBAmm"},
        {65001, "that capital, then one that lowers", "\xC8\xBA\xC3\x80", 2, 2, "\xC8\xBA\xC3\x80",
         "\xC8\xBA\xC3\xA0"},
        {65001, "a byte that is not UTF-8", "\x80Q", 2, 1, "\x80q", "\x80q"},
        // Double-byte code pages: a lead byte and its second byte are one character, and a
        // second byte between 0x41 and 0x5A is not a capital.
        {932, "ASCII", "BerLIN", 6, 1, "berlin", "berlin"},
        {932, "katakana A", "\x83\x41", 1, 2, "\x83\x41", "\x83\x41"},
        {932, "katakana KI", "\x83\x4C", 1, 2, "\x83\x4C", "\x83\x4C"},
        {932, "a capital, then katakana A", "A\x83\x41", 2, 1, "a\x83\x41", "a\x83\x41"},
        {932, "katakana A, then a capital", "\x83\x41Q", 2, 2, "\x83\x41q", "\x83\x41q"},
        {932, "second byte a backslash", "\x95\x5C", 1, 2, "\x95\x5C", "\x95\x5C"},
        {932, "full-width capital A", "\x82\x60", 1, 2, "\x82\x60", "\x82\x81"},
        {932, "single-byte katakana", "\xB1\xB2", 2, 1, "\xB1\xB2", "\xB1\xB2"},
        {932, "a lead byte alone at the end", "A\x83", 2, 1, "a\x83", "a\x83"},
        {936, "ASCII", "BerLIN", 6, 1, "berlin", "berlin"},
        {936, "second bytes like capitals", "\x81\x41\x82\x41", 2, 2, "\x81\x41\x82\x41",
         "\x81\x41\x82\x41"},
        {936, "a capital between", "\x81\x41Z\xB1\xFB", 3, 2, "\x81\x41z\xB1\xFB",
         "\x81\x41z\xB1\xFB"},
        {936, "full-width capital A", "\xA3\xC1", 1, 2, "\xA3\xC1", "\xA3\xE1"},
        {949, "ASCII", "BerLIN", 6, 1, "berlin", "berlin"},
        {949, "second bytes like capitals", "\x81\x41\x81\x42", 2, 2, "\x81\x41\x81\x42",
         "\x81\x41\x81\x42"},
        {949, "a capital between",
         "\x81\x43"
         "B\xB0\xA2",
         3, 2,
         "\x81\x43"
         "b\xB0\xA2",
         "\x81\x43"
         "b\xB0\xA2"},
        {950, "second bytes like capitals", "\xA4\x41\xC9\x48", 2, 2, "\xA4\x41\xC9\x48",
         "\xA4\x41\xC9\x48"},
        {950, "a capital between", "\xA4\x41M\xA4\x40", 3, 2, "\xA4\x41m\xA4\x40",
         "\xA4\x41m\xA4\x40"},
    };
    int rowsRun = 0;
    for (const auto& row : rows) {
        if (row.codePage != GetACP())
            continue;
        ++rowsRun;
        const std::string label = row.label;
        CAPTURE(label);
        CHECK(CharCount(row.text) == row.count);
        CHECK(FirstCharSize(row.text) == row.firstSize);
        CHECK(Escaped(LowerCase(row.text)) == Escaped(row.lower));
        CHECK(Escaped(AnsiLowerCase(row.text)) == Escaped(row.ansiLower));
    }
    // Without this, a code page that has no rows would pass with nothing checked.
    CHECK(rowsRun > 0);
}

TEST_CASE("the command line is the process's own, split by the program") {
    // The probe has to lie in the same folder as this test program.
    const std::string probe = folderOfThisProgram() + "\\params_probe.exe";
    const struct {
        const char* line;
        // A quote only switches quoting on or off and is dropped, and a backslash is an ordinary
        // character. So in "a\"b c" the second quote closes the first, the space after b splits,
        // and the result is a\b and c.
        std::vector<std::string> params;
        UINT codePage = 0; // 0: any
    } rows[] = {
        {"probe", {"probe"}},
        {"probe Ann Lee", {"probe", "Ann", "Lee"}},
        {"probe \"Ann Lee\"", {"probe", "Ann Lee"}},
        {"\"C:\\Some Folder\\probe.exe\" \"\"Ann", {"C:\\Some Folder\\probe.exe", "Ann"}},
        // the C run time's own splitting would give a"b c, a\ and a"b c
        {"probe \"a\\\"b c\"", {"probe", "a\\b", "c"}},
        {"probe \"a\\\\\" x", {"probe", "a\\\\", "x"}},
        {"probe \"a\"\"b c\"", {"probe", "ab c"}},
        {"probe Zo\xEB", {"probe", "Zo\xEB"}, 1252},
        {"probe \xC6\xE8\xEB", {"probe", "\xC6\xE8\xEB"}, 1251},
        {"probe \"\x95\x5C\" \x95\x5C", {"probe", "\x95\x5C", "\x95\x5C"}, 932},
    };
    for (const auto& row : rows) {
        if (row.codePage != 0 && row.codePage != GetACP())
            continue;
        const std::string line = row.line;
        CAPTURE(line);
        // The file name stays params_probe.exe in every row, though the line's first word is
        // mostly just "probe".
        CHECK(runWithCommandLine(probe, row.line) == probeOutput("params_probe.exe", row.params));
    }
}

TEST_CASE("the program's file name comes from the module, whatever the command line says") {
    const std::string probe = folderOfThisProgram() + "\\params_probe.exe";
    CHECK(runWithCommandLine(probe, "C:\\elsewhere\\other.exe x") ==
          probeOutput("params_probe.exe", {"C:\\elsewhere\\other.exe", "x"}));
}

TEST_CASE("a program file name with a double-byte character whose second byte is a backslash") {
    if (GetACP() != 932)
        return; // only the Japanese code page has one
    TempCwd cwd;
    const std::string name = "\x95\x5Cprobe.exe"; // the second byte of the first is '\'
    // The copy goes to the current directory under a relative name and is started below by its
    // full path. TRUE makes the copy fail rather than overwrite a file.
    REQUIRE(CopyFileA((folderOfThisProgram() + "\\params_probe.exe").c_str(), name.c_str(), TRUE));
    // A search for the last backslash byte by byte would stop inside the first character and
    // report "probe.exe". The line "x" has one word, which becomes parameter 0, so the count is 0.
    CHECK(runWithCommandLine(cwd.path() + "\\" + name, "x") == probeOutput(name, {"x"}));
}

TEST_CASE("InitParamsFromCommandLine sets what ParamStr and ParamCount report") {
    InitParamsFromCommandLine("Melquiz.exe \"Ann Lee\" x");
    CHECK(ParamCount() == 2);
    CHECK(ParamStr(0) == "Melquiz.exe");
    CHECK(ParamStr(1) == "Ann Lee");
    CHECK(ParamStr(2) == "x");
    // An index past the last parameter, or below zero, gives an empty string.
    CHECK(ParamStr(3).empty());
    CHECK(ParamStr(-1).empty());
    // A second call replaces the earlier parameters. An empty line leaves even parameter 0 empty,
    // and the count is 0, not -1.
    InitParamsFromCommandLine("");
    CHECK(ParamCount() == 0);
    CHECK(ParamStr(0).empty());
}
