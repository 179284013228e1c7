#include "vcl/Dialogs.h"

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/win32/Native.h"

#include <string>
#include <string_view>

namespace {
// Moves the next message box of this thread to the centre of its screen's work area as it is
// first activated, when it has its final size but is not yet drawn.
class TCentreNextBox {
public:
    TCentreNextBox()
        : previous_(current_) {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, &TCentreNextBox::hookProc, nullptr, GetCurrentThreadId());
    }
    ~TCentreNextBox() {
        if (hook_ != nullptr)
            UnhookWindowsHookEx(hook_);
        current_ = previous_;
    }
    TCentreNextBox(const TCentreNextBox&) = delete;
    TCentreNextBox& operator=(const TCentreNextBox&) = delete;

private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
        if (code == HCBT_ACTIVATE && current_ != nullptr && !current_->centred_) {
            const auto box = reinterpret_cast<HWND>(wParam);
            char className[16]{};
            GetClassNameA(box, className, sizeof className);
            if (std::string_view(className) == "#32770") {
                current_->centred_ = true;
                centre(box);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static void centre(HWND box) {
        RECT frame{};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetWindowRect(box, &frame) == FALSE ||
            GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE)
            return;
        const RECT& work = monitor.rcWork;
        const LONG left = (work.left + work.right - (frame.right - frame.left)) / 2;
        const LONG top = (work.top + work.bottom - (frame.bottom - frame.top)) / 2;
        SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    TCentreNextBox* previous_;
    HHOOK hook_ = nullptr;
    bool centred_ = false;
    static inline TCentreNextBox* current_ = nullptr;
};

BOOL CALLBACK findShownWindow(HWND hwnd, LPARAM found) noexcept {
    if (IsWindowVisible(hwnd) == FALSE)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// The box belongs to the program's active window, or else to any window of it that is shown,
// so that window takes no input until the box is closed.
HWND boxOwner() {
    HWND owner = GetActiveWindow();
    if (owner == nullptr)
        EnumThreadWindows(GetCurrentThreadId(), &findShownWindow, reinterpret_cast<LPARAM>(&owner));
    return owner;
}
} // namespace

void ShowModalBox(TBoxKind kind, std::string_view text) {
    const std::string body(text);
    HWND owner = boxOwner();
    UINT style = MB_OK | (kind == TBoxKind::Error ? MB_ICONERROR : 0U);
    style |= owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL; // no owner: every window waits
    const TCentreNextBox centring;
    MessageBoxA(owner, body.c_str(), Application().Title().c_str(), style);
}
