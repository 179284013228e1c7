#include "vcl/Application.h"

#include "vcl/Backend.h"
#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <commctrl.h>

TApplication::Native::Native() {
    // Themed buttons and edit boxes (common controls 6, from the manifest).
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&classes);
    // COM, for screen readers' names and live region, waits for a screen reader (AnnotateForm).
}

TApplication::Native::~Native() {
    ReleaseAnnotations();
}

std::unique_ptr<TApplication::Native, TApplication::TToolkitEnd>
TApplication::StartToolkit(const std::string& /*title*/) {
    return std::unique_ptr<Native, TToolkitEnd>(new Native);
}

void TApplication::TToolkitEnd::operator()(Native* native) const {
    delete native;
}

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

namespace {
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
    if (IsInput(message.message) && Application().Terminated())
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

int RunMessageLoop() {
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(message.wParam);
        if (got == -1)
            return 1;
        DispatchInLoop(message);
    }
}

void EndMessageLoop() {
    PostQuitMessage(0); // seen by the loop only once the calling handler has returned
}
