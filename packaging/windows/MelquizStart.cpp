// What the Start menu shortcut starts: Melquiz.exe, from this program's folder, with the same
// arguments, in the player's Documents folder as Windows knows it (wherever it has been moved),
// or in the profile folder when there is no Documents folder. The quiz keeps its Score.txt in
// the folder it runs in, and a shortcut's "Start in" can only name a fixed folder or one made
// of environment variables, which a moved Documents folder is not.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace {
// The folder, when Windows knows it and it is there now.
std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    const DWORD attributes =
        folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        folder.clear();
    return folder;
}

std::wstring thisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(path.size() * 2); // cut short: a longer path
    }
}

// The command line after the program's name, as it came: the name ends at its closing quote
// when it starts with one, otherwise at the first space or tab (as Windows splits it).
const wchar_t* argumentsOf(const wchar_t* line) {
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"')
            ++line;
        if (*line == L'"')
            ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t')
            ++line;
    }
    return line;
}

std::wstring systemMessage(DWORD code) {
    PWSTR text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<PWSTR>(&text), 0, nullptr);
    std::wstring message = text ? text : L"Error " + std::to_wstring(code) + L".";
    LocalFree(text);
    return message;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring folder = knownFolder(FOLDERID_Documents);
    if (folder.empty())
        folder = knownFolder(FOLDERID_Profile);
    const std::wstring program = thisProgram();
    const std::wstring quiz = program.substr(0, program.find_last_of(L'\\') + 1) + L"Melquiz.exe";
    std::wstring commandLine = L"\"" + quiz + L"\"" + argumentsOf(GetCommandLineW());

    // The window is shown as the shortcut asks (normal, minimised, maximised).
    STARTUPINFOW own{};
    GetStartupInfoW(&own);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = own.dwFlags & STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(quiz.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process)) {
        const std::wstring text =
            L"Melquiz could not be started (" + quiz + L"):\n" + systemMessage(GetLastError());
        MessageBoxW(nullptr, text.c_str(), L"Melquiz", MB_OK | MB_ICONERROR);
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
