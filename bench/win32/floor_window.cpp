// The cheapest program of Melquiz's kind on Windows: a bare Win32 window with the same thirteen
// controls, texts, fonts and geometry, a dialog-style message loop, and nothing else.
#include <windows.h>

#include <commctrl.h>

namespace {
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HFONT font(int height) {
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
}

HWND control(HWND parent, HFONT face, const char* kind, const char* text, DWORD style, int x, int y,
             int width, int height) {
    HWND child = CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                 parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(face), FALSE);
    return child;
}

// A label sized to its text, as the quiz's labels are.
void label(HWND parent, HFONT face, const char* text, int x, int y) {
    HDC dc = GetDC(parent);
    const HGDIOBJ old = SelectObject(dc, face);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    control(parent, face, "STATIC", text, SS_LEFT | SS_NOPREFIX, x, y, size.cx, size.cy);
}
} // namespace

int main() {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(1)); // the program's
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "TFloorF1";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(WS_EX_CONTROLPARENT, "TFloorF1", "MelquizF1", WS_OVERLAPPEDWINDOW, 192, 114,
                        399, 343, nullptr, nullptr, windowClass.hInstance, nullptr);
    const HFONT normal = font(-11);
    const HFONT banner = font(-13);
    label(window, banner, "Melquiz tutorial - www.example.org/melquiz", 32, 16);
    label(window, normal, "User's name: Ann", 32, 40);
    label(window, normal, "What is the capital of Spain?", 32, 64);
    HWND answer = control(window, normal, "EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 32,
                          88, 177, 21);
    label(window, normal, "", 32, 128);
    label(window, normal, "Qs Done", 32, 168);
    label(window, normal, "Score", 128, 169);
    label(window, normal, "0", 40, 184);
    label(window, normal, "0", 136, 184);
    control(window, normal, "BUTTON", "&Quit", WS_TABSTOP | BS_PUSHBUTTON, 136, 216, 73, 25);
    EnableWindow(control(window, normal, "BUTTON", "Save Score", WS_TABSTOP | BS_PUSHBUTTON, 40,
                         216, 75, 25),
                 FALSE);
    label(window, normal,
          "N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the", 24,
          256);
    label(window, normal,
          "true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert.", 24, 272);
    ShowWindow(window, SW_SHOWNORMAL);
    SetFocus(answer);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
