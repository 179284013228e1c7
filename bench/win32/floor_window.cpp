// The cheapest program of Melquiz's kind on Windows: a bare Win32 window that looks and is made
// as the quiz window is (the same window class, styles, thirteen controls with their ids, texts,
// fonts, places, Z order and states, the same focus), a dialog-style message loop, and nothing
// else: no class layer, no game, no screen-reader support.
#include <windows.h>

#include <commctrl.h>

#include <string>

namespace {
HWND answerBox = nullptr;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // The answer box has the keyboard whenever the window is active.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0)
            SetFocus(answerBox);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The quiz's LOGFONT: its face at a height of `pixels` em.
HFONT font(LONG pixels) {
    LOGFONTA face{};
    face.lfHeight = -pixels;
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfOutPrecision = OUT_DEFAULT_PRECIS;
    face.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    face.lfQuality = DEFAULT_QUALITY;
    face.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpyA(face.lfFaceName, "MS Sans Serif");
    return CreateFontIndirectA(&face);
}

HWND control(HWND parent, HFONT face, int id, const char* kind, const char* text, DWORD style,
             DWORD exStyle, int x, int y, int width, int height) {
    HWND child = CreateWindowExA(exStyle, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                                 height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleA(nullptr), nullptr);
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(face), FALSE);
    return child;
}

// A label sized to its text, as the quiz's labels are, measured on the screen's DC.
void label(HWND parent, HDC screen, HFONT face, int id, const char* text, int x, int y) {
    SelectObject(screen, face);
    SIZE size{};
    GetTextExtentPoint32A(screen, text, lstrlenA(text), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    control(parent, face, id, "STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, x, y, size.cx,
            metrics.tmHeight);
}

const char* const questions[] = {
    "What is the capital of England?", "What is the capital of Spain?",
    "What is the capital of Germany?", "What is the capital of the USA?",
    "What is the capital of Peru?",
};
} // namespace

int main(int argc, char** argv) {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hIcon = LoadIconA(windowClass.hInstance, MAKEINTRESOURCEA(1)); // the program's
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = "TMelquizF1";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "TMelquizF1", "MelquizF1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 192,
                        114, 399, 343, nullptr, nullptr, windowClass.hInstance, nullptr);
    const HFONT normal = font(11); // 8 pt at 96 dpi
    const HFONT banner = font(13); // 10 pt
    const std::string user = std::string("User's name: ") + (argc > 1 ? argv[1] : "FromHardCode");
    const char* question = questions[GetTickCount() % 5]; // one at random, as the quiz's

    // In Z order, which is the dialog manager's Tab order: the answer box and the buttons first.
    answerBox = control(window, normal, 101, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE, 32, 88, 177, 21);
    SendMessageA(answerBox, EM_SETLIMITTEXT, 0, 0);
    control(window, normal, 106, "BUTTON", "&Quit", WS_TABSTOP | BS_PUSHBUTTON, 0, 136, 216, 73,
            25);
    control(window, normal, 107, "BUTTON", "Save Score", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED,
            0, 40, 216, 75, 25);
    HDC screen = GetDC(nullptr);
    const HGDIOBJ screenFont = GetCurrentObject(screen, OBJ_FONT);
    label(window, screen, normal, 100, question, 32, 64);
    label(window, screen, normal, 102, "", 32, 128);
    label(window, screen, normal, 103, user.c_str(), 32, 40);
    label(window, screen, normal, 104, "0", 40, 184);
    label(window, screen, normal, 105, "0", 136, 184);
    label(window, screen, normal, 108, "Qs Done", 32, 168);
    label(window, screen, normal, 109, "Score", 128, 169);
    label(window, screen, normal, 110,
          "N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the", 24,
          256);
    label(window, screen, normal, 111,
          "true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert.", 24, 272);
    label(window, screen, banner, 112, "Melquiz tutorial - www.example.org/melquiz", 32, 16);
    SelectObject(screen, screenFont);
    ReleaseDC(nullptr, screen);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
