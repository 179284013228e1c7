#include "vcl/Edit.h"

#include "vcl/Backend.h"
#include "vcl/win32/Native.h"

namespace {
// Our procedure in front of the EDIT class's: each typed character reaches the key handler
// before the box acts on it. Enter is asked for, or the dialog manager would take it for the
// default button; Escape too, or it would become a Cancel. Tab stays the dialog manager's.
LRESULT CALLBACK KeyPressEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const auto* control =
        reinterpret_cast<const TControl::Native*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (control == nullptr || control->classProc == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcA(control->classProc, hwnd, message, wParam, lParam);
        const auto* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending != nullptr && pending->message == WM_KEYDOWN &&
            (pending->wParam == VK_RETURN || pending->wParam == VK_ESCAPE))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_CHAR:
        // An ANSI window's WM_CHAR is one byte of the ANSI code page.
        if (control->edit != nullptr)
            RaiseOnKeyPress(*control->edit,
                            static_cast<char>(static_cast<unsigned char>(wParam & 0xFF)));
        break;
    default:
        break;
    }
    return CallWindowProcA(control->classProc, hwnd, message, wParam, lParam);
}

// Once the box is made: no limit on its length, and our procedure in front of the class's,
// which finds the control through the window's user data.
void prepareBox(TControl::Native& box) {
    SendMessageA(box.hwnd, EM_SETLIMITTEXT, 0, 0); // as long as the player likes
    SetWindowLongPtrA(box.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    box.classProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(box.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeyPressEditProc)));
}
} // namespace

TEdit::TEdit(const TForm& owner, const std::string& name)
    : TControl(
          MakeControl(owner, "EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, &prepareBox),
          name) {
    NativeOf(*this).edit = this;
}

std::string TEdit::Text() const {
    const Native& box = NativeOf(*this);
    if (box.hwnd == nullptr)
        return box.text;
    const int length = GetWindowTextLengthA(box.hwnd);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = GetWindowTextA(box.hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

void TEdit::SetShownText(const std::string& text) {
    Native& box = NativeOf(*this);
    if (box.hwnd == nullptr)
        box.text = text; // made with it
    else
        SetWindowTextA(box.hwnd, text.c_str());
}
