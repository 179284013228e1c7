#include "vcl/Form.h"

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <algorithm>

namespace {
void focusControl(const TForm::Native& form) {
    HWND target = form.focus;
    if (target == nullptr || !IsWindowEnabled(target) || !IsWindowVisible(target))
        target = GetNextDlgTabItem(form.hwnd, nullptr, FALSE);
    if (target != nullptr)
        SetFocus(target);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

BOOL CALLBACK findShownForm(HWND hwnd, LPARAM found) noexcept {
    if (IsWindowVisible(hwnd) == FALSE ||
        GetWindowLongPtrA(hwnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&FormProc))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<TForm::Native*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (form == nullptr)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
            const auto from = reinterpret_cast<HWND>(lParam);
            for (const TControl::Native* control : form->controls) {
                if (control->hwnd == from && control->button != nullptr) {
                    RaiseOnClick(*control->button);
                    return 0;
                }
            }
        }
        break;
    case DM_GETDEFID: {
        // Enter, which the dialog manager gives the default button: that is the focused
        // button, as in Windows' own dialogs, so Enter presses it. Elsewhere there is none.
        HWND focused = GetFocus();
        for (const TControl::Native* control : form->controls) {
            if (control->hwnd == focused && control->button != nullptr)
                return MAKELRESULT(GetDlgCtrlID(focused), DC_HASDEFID);
        }
        return 0;
    }
    case WM_ACTIVATE:
        // A plain window forgets its focused control when it loses activation (to a message
        // box, say); keep it, and give it back on return.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focused = GetFocus();
            if (focused != nullptr && IsChild(hwnd, focused))
                form->focus = focused;
        } else if (HIWORD(wParam) == 0) {
            focusControl(*form);
            // The focus follows the activation; a waiting message goes after both.
            PostMessageA(hwnd, ActivatedMessage, 0, 0);
        }
        return 0;
    case ActivatedMessage:
        FormActivated(*form->form);
        return 0;
    case WM_SETFOCUS:
        focusControl(*form);
        return 0;
    case WM_SETTINGCHANGE:
        // A screen reader has started: it hears the names from now on.
        if (wParam == SPI_SETSCREENREADER && ScreenReaderActive())
            AnnotateForm(*form);
        break;
    case WM_CLOSE: {
        // The close box and Alt+F4: no question asked and nothing saved. Closing the last
        // form that was shown (the quiz window) ends the program.
        ShowWindow(hwnd, SW_HIDE);
        HWND other = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &findShownForm, reinterpret_cast<LPARAM>(&other));
        if (other == nullptr)
            Application().Terminate();
        return 0;
    }
    case WM_ENDSESSION:
        // The session ends (logoff, shut-down): the program ends, as when its window is closed.
        if (wParam != FALSE) {
            ShowWindow(hwnd, SW_HIDE);
            Application().Terminate();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// One window class per form, named after it as "T" + its name, in the button-face colour.
const char* registerClass(const std::string& className) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (GetClassInfoExA(instance, className.c_str(), &existing) == FALSE) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &FormProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
        windowClass.hIconSm = windowClass.hIcon;
        windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = className.c_str();
        RegisterClassExA(&windowClass);
    }
    return className.c_str();
}

// The form's window and its children, each made once with all that was set for it: the window
// with its caption and place, the children in Z order (the dialog manager's Tab order), those of
// the tab order first, then the others in the order they were made, the live region last.
void makeWindows(TForm::Native& form) {
    const RECT& bounds = form.bounds;
    const int left = form.placed ? static_cast<int>(bounds.left) : CW_USEDEFAULT;
    const int top = form.placed ? static_cast<int>(bounds.top) : CW_USEDEFAULT;
    const int width = form.placed ? static_cast<int>(bounds.right - bounds.left) : CW_USEDEFAULT;
    const int height = form.placed ? static_cast<int>(bounds.bottom - bounds.top) : CW_USEDEFAULT;
    form.hwnd = CreateWindowExA(0, registerClass(form.className), form.caption.c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, width, height,
                                nullptr, nullptr, GetModuleHandleA(nullptr), &form);
    HDC screen = GetDC(nullptr); // the labels' measure: one DC for all
    for (TControl::Native* control : form.tabOrder)
        MakeControlWindow(*control, screen);
    for (TControl::Native* control : form.controls) {
        if (control->hwnd == nullptr)
            MakeControlWindow(*control, screen);
    }
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    form.tabOrder.clear();
    if (form.announces)
        MakeLiveRegion(form);
    if (ScreenReaderActive())
        AnnotateForm(form);
}
} // namespace

TForm::TForm(const std::string& name)
    : native_(std::make_unique<Native>()) {
    native_->form = this;
    native_->className = "T" + name;
    native_->caption = name;
}

TForm::~TForm() {
    if (native_->hwnd != nullptr)
        DestroyWindow(native_->hwnd);
    if (native_->font != nullptr)
        DeleteObject(native_->font);
}

bool IsForm(HWND window) {
    return GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&FormProc);
}

void TForm::SetCaption(const std::string& caption) {
    native_->caption = caption;
    if (native_->hwnd != nullptr)
        SetWindowTextA(native_->hwnd, caption.c_str());
}

void TForm::SetBounds(int left, int top, int width, int height) {
    // Windows places and sizes the outer rectangle, frame included, as the design gives it.
    native_->bounds = {Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
    native_->placed = true;
    if (native_->hwnd != nullptr)
        SetWindowPos(native_->hwnd, nullptr, Scaled(left), Scaled(top), Scaled(width),
                     Scaled(height), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetFont(const std::string& family, int points) {
    HFONT previous = native_->font;
    native_->font = MakeFont(family, points);
    for (TControl::Native* control : native_->controls) {
        if (control->ownFont != nullptr || control->hwnd == nullptr)
            continue;
        SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native_->font), TRUE);
        if (control->label != nullptr)
            FitLabel(*control);
    }
    if (previous != nullptr)
        DeleteObject(previous);
}

void TForm::SetShownTabOrder(const std::vector<TControl*>& controls) {
    // The dialog manager tabs through the children in Z order.
    if (native_->hwnd == nullptr) {
        native_->tabOrder.clear(); // made in this order
        for (const TControl* control : controls)
            native_->tabOrder.push_back(&NativeOf(*control));
        return;
    }
    HWND after = HWND_TOP;
    for (const TControl* control : controls) {
        SetWindowPos(NativeOf(*control).hwnd, after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = NativeOf(*control).hwnd;
    }
}

void TForm::Show() {
    if (native_->hwnd == nullptr)
        makeWindows(*native_);
    if (firstInTabOrder_ != nullptr && native_->focus == nullptr)
        native_->focus = NativeOf(*firstInTabOrder_).hwnd;
    ShowWindow(native_->hwnd, SW_SHOWNORMAL);
    UpdateWindow(native_->hwnd);
    focusControl(*native_);
}

bool IsShown(const TForm& form) {
    HWND window = NativeOf(form).hwnd;
    return window != nullptr && IsWindowVisible(window) != FALSE;
}

bool IsActive(const TForm& form) {
    HWND window = NativeOf(form).hwnd;
    return window != nullptr && GetActiveWindow() == window;
}

void AnnotateForm(TForm::Native& form) {
    if (form.annotated || form.hwnd == nullptr)
        return;
    form.annotated = true;
    StartAnnotations();
    for (const TControl::Native* control : form.controls) {
        const std::string name = ScreenReaderName(*control->control);
        if (!name.empty())
            AnnotateName(control->hwnd, name);
    }
    if (form.liveRegion != nullptr)
        MarkLiveRegion(form.liveRegion);
}
