#include "vcl/Application.h"

#include "rtl/Params.h"
#include "vcl/win32/Native.h"

#include <commctrl.h>

#include <algorithm>
#include <cassert>

TApplication::Native::Native() {
    // Themed buttons and edit boxes (common controls 6, from the manifest).
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&classes);
    // Screen readers' names and live region are set through COM's annotation service.
    com = CoInitialize(nullptr);
}

TApplication::Native::~Native() {
    ReleaseAnnotations();
    if (SUCCEEDED(com))
        CoUninitialize();
}

TApplication::TApplication(int argc, char** argv)
    : native_(std::make_unique<Native>()) {
    assert(current_ == nullptr);
    InitParams(argc, argv);
    title_ = ApplicationTitle(ProgramFileName());
    current_ = this;
}

TApplication::~TApplication() {
    forms_.clear();
    current_ = nullptr;
}

namespace {
bool isInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// The longest a screen reader is waited for at the end.
constexpr ULONGLONG longestLinger = 10000;

bool screenReaderRunning() {
    BOOL running = FALSE;
    return SystemParametersInfoA(SPI_GETSCREENREADER, 0, &running, 0) != FALSE && running != FALSE;
}

// What the window's frame and the system keys do: the close box, the system menu, Alt+F4.
bool frameOrSystemKey(UINT message) {
    return (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_SYSKEYDOWN || message == WM_SYSCHAR;
}

// A screen reader stops reading a window that has gone: the last message (the fifth answer's
// verdict and score) is given time to be spoken, the windows still shown. They take no keys or
// clicks meanwhile, but closing the window (close box, Alt+F4, the system menu, WM_CLOSE from
// outside), the end of the session or a WM_QUIT still ends the program at once.
void lingerWhileSpeaking() {
    if (!screenReaderRunning())
        return;
    const ULONGLONG bound = GetTickCount64() + longestLinger;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const ULONGLONG wait = std::min(TimeToSpeak(), bound > now ? bound - now : 0);
        if (wait == 0)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wait), QS_ALLINPUT);
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message == WM_QUIT)
                return; // a close or the session's end asked for it, or someone else did
            if (isInput(message.message) && !frameOrSystemKey(message.message))
                continue;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// A double-byte character reaches an ANSI window as two WM_CHARs, its lead byte first.
bool secondByteNext = false;

// Whether the message is one byte of a double-byte character: a lead byte, or the byte after it.
bool partOfDoubleByteChar(const MSG& message) {
    if (message.message != WM_CHAR)
        return false;
    if (secondByteNext) {
        secondByteNext = false;
        return true;
    }
    secondByteNext = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(message.wParam)) != FALSE;
    return secondByteNext;
}
} // namespace

void DispatchInLoop(MSG& message) {
    if (isInput(message.message) && Application().Terminated())
        return; // typed behind the request to end: not acted on
    HWND top = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // The dialog manager would take each byte of a double-byte character for a character of its
    // own (Wine's converts the lead byte alone, to a middle dot): such a character, which no
    // accelerator or dialog key can be, goes straight to its window.
    if (top != nullptr && IsForm(top) && !partOfDoubleByteChar(message) &&
        IsDialogMessageA(top, &message) != FALSE)
        return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

int TApplication::Run() {
    if (!forms_.empty())
        forms_.front()->Show();
    MSG message{};
    int status = 0;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            status = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            status = 1;
            break;
        }
        DispatchInLoop(message);
    }
    if (terminated_)
        lingerWhileSpeaking(); // only at the program's own end: not for someone else's WM_QUIT
    terminated_ = false;       // the request has been carried out
    return status;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0); // seen by the loop only once the calling handler has returned
}
