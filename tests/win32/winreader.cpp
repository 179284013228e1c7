// Prints every visible top-level window of the Wine prefix it runs in, each followed by its
// child windows, one a line, tab-separated: kind (window or child), class, text, enabled (1/0),
// and the rectangle as left,top,width,height (a window's on the screen, a child's in its
// parent's client area). Text bytes, in the ANSI code page it runs in, outside printable ASCII,
// tab and backslash read \xHH.
// The end-to-end tests read the quiz window back with it.
#include "Escaped.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void print(const char* kind, HWND window, RECT rect) {
    char className[256] = "";
    GetClassNameA(window, className, sizeof className);
    // Asked with WM_GETTEXT: GetWindowText gives another program's edit box as empty.
    std::string text(4096, '\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, 2000, &copied) == 0)
        copied = 0;
    text.resize(copied);
    std::printf("%s\t%s\t%s\t%d\t%ld,%ld,%ld,%ld\n", kind, className, Escaped(text).c_str(),
                IsWindowEnabled(window) ? 1 : 0, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top);
}

BOOL CALLBACK printChild(HWND child, LPARAM parent) {
    if (GetParent(child) != reinterpret_cast<HWND>(parent))
        return TRUE; // a grandchild: EnumChildWindows goes all the way down
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&rect),
                    2);
    print("child", child, rect);
    return TRUE;
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window))
        return TRUE;
    RECT rect{};
    GetWindowRect(window, &rect);
    print("window", window, rect);
    EnumChildWindows(window, printChild, reinterpret_cast<LPARAM>(window));
    return TRUE;
}
} // namespace

int main() {
    EnumWindows(printWindow, 0);
    return 0;
}
