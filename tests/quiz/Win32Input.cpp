/*
 * Plays a user on the program's own thread by posting input messages and dispatching them at once
 * through the program's loop code. PostKey and PostClick post and then call Pump, so their effect
 * is complete when they return, unless the loop is ending. RunLoop starts the real loop and gets
 * its action in through a timer, with a second timer as watchdog. TBoxCloser also works from a
 * timer, because a message box blocks its caller in a loop of its own, where timers still fire.
 * Timer callbacks carry no user pointer, so they find their data in file-level or static
 * variables.
 */
#include "Win32Input.h"

#include "vcl/Application.h"
#include "vcl/win32/Native.h"

#include <array>
#include <cstring>
#include <utility>

namespace {
// Goes through UTF-16, as Windows has no direct conversion between two code pages. Each step is
// called twice, first without a buffer to learn the size. Empty text returns early because the API
// treats a length of 0 as an error.
std::string convert(const std::string& text, UINT from, UINT to) {
    if (text.empty())
        return {};
    const int wide =
        MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring buffer(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    const int bytes = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, buffer.data(), wide, result.data(), bytes, nullptr, nullptr);
    return result;
}

bool hasClass(HWND window, const char* name) {
    char className[32]{};
    GetClassNameA(window, className, sizeof className);
    return lstrcmpiA(className, name) == 0;
}

// Returning TRUE continues the enumeration and FALSE ends it at the first match. "#32770" is the
// system's dialog class, which message boxes use; a box not yet visible is left for a later tick.
BOOL CALLBACK findBox(HWND window, LPARAM found) noexcept {
    if (IsWindowVisible(window) == FALSE || !hasClass(window, "#32770"))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

BOOL CALLBACK findIcon(HWND child, LPARAM found) noexcept {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
    // The control's type sits in the low style bits, hence the mask. The static must also hold an
    // icon to count.
    if (hasClass(child, "Static") && (style & SS_TYPEMASK) == SS_ICON &&
        SendMessageA(child, STM_GETICON, 0, 0) != 0) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}
} // namespace

std::string ToAnsi(const std::string& utf8) {
    return convert(utf8, CP_UTF8, CP_ACP);
}

std::string FromAnsi(const std::string& ansi) {
    return convert(ansi, CP_ACP, CP_UTF8);
}

std::string WindowText(HWND window) {
    // One more than the length, for the terminating null; the resize then cuts the text to what
    // was really copied.
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Pump() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            // PeekMessage has removed the quit message, so without posting it again the outer loop
            // would not end.
            PostQuitMessage(static_cast<int>(message.wParam)); // for the loop itself to see
            return;
        }
        DispatchInLoop(message);
    }
}

void PostKey(HWND target, UINT virtualKey, TModifiers held, bool extended) {
    std::array<BYTE, 256> state{};
    GetKeyboardState(state.data());
    // Posted keys do not change the keyboard state, so it is set by hand and put back at the end.
    // Modifiers not asked for are cleared, which keeps a key really held down from interfering.
    std::array<BYTE, 256> before = state;
    auto hold = [&](int key, bool down) { state[static_cast<std::size_t>(key)] = down ? 0x80 : 0; };
    hold(VK_SHIFT, held.shift);
    hold(VK_LSHIFT, held.shift);
    hold(VK_CONTROL, held.ctrl);
    hold(VK_LCONTROL, held.ctrl);
    hold(VK_MENU, held.alt);
    hold(VK_LMENU, held.alt);
    SetKeyboardState(state.data());
    const auto scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    // Repeat count 1, scan code from bit 16, extended key in bit 24, Alt in bit 29. Alt+X with
    // scan code 0x2D gives 0x202D0001; the release adds bits 30 and 31.
    const LPARAM down = 1 | (scan << 16) | (extended ? 1L << 24 : 0) | (held.alt ? 1L << 29 : 0);
    const LPARAM up = down | (1L << 30) | static_cast<LPARAM>(1UL << 31);
    PostMessageA(target, held.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    // The key must be handled before the state is restored, or its modifiers would be lost.
    Pump();
    PostMessageA(target, held.alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
    Pump();
    SetKeyboardState(before.data());
}

void PostClick(HWND form, HWND control) {
    RECT bounds{};
    GetWindowRect(control, &bounds);
    const POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    POINT inForm = centre;
    ScreenToClient(form, &inForm);
    // A disabled button is passed over, so the click lands on the form behind it, as with a real
    // mouse.
    HWND target = ChildWindowFromPointEx(form, inForm, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
    if (target == nullptr)
        return;
    // Mouse messages carry coordinates relative to the window that receives them, which may not be
    // `control`.
    POINT local = centre;
    ScreenToClient(target, &local);
    const LPARAM at = MAKELPARAM(local.x, local.y);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Pump();
    PostMessageA(target, WM_LBUTTONUP, 0, at);
    Pump();
}

// Closers nest: the newest is the current one and its destructor brings back the one before, so
// they must be destroyed in reverse order.
TBoxCloser::TBoxCloser()
    : timer_(SetTimer(nullptr, 0, 10, &TBoxCloser::onTimer))
    , previous_(current_) {
    current_ = this;
}

TBoxCloser::~TBoxCloser() {
    KillTimer(nullptr, timer_);
    current_ = previous_;
}

void CALLBACK TBoxCloser::onTimer(HWND, UINT, UINT_PTR, DWORD) noexcept {
    TBoxCloser* closer = current_;
    if (closer == nullptr)
        return;
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &findBox, reinterpret_cast<LPARAM>(&box));
    // The timer can tick again before the click is handled; last_ keeps the same box from being
    // noted twice.
    if (box == nullptr || box == closer->last_)
        return;
    closer->last_ = box;
    TWin32Box seen;
    seen.caption = WindowText(box);
    seen.text = WindowText(GetDlgItem(box, 0xFFFF)); // the message's own static
    EnumChildWindows(box, &findIcon, reinterpret_cast<LPARAM>(&seen.icon));
    seen.owner = GetWindow(box, GW_OWNER);
    // Read while the box is up, since closing it enables the owner again.
    seen.ownerEnabled = seen.owner != nullptr && IsWindowEnabled(seen.owner) != FALSE;
    RECT frame{};
    GetWindowRect(box, &frame);
    seen.centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor);
    seen.screenCentre = {(monitor.rcWork.left + monitor.rcWork.right) / 2,
                         (monitor.rcWork.top + monitor.rcWork.bottom) / 2};
    closer->seen_.push_back(seen);
    // Posted, so that this callback returns before the box closes.
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0); // as a person clicks OK
}

namespace {
const std::function<void()>* pendingAction = nullptr;
std::optional<int> endIfRunning;

void CALLBACK startAction(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    // Windows timers repeat, and the action pumps messages itself, so the timer must be stopped
    // before the action runs.
    KillTimer(nullptr, timer);
    if (const auto* action = std::exchange(pendingAction, nullptr)) {
        (*action)();
        // Ends the loop only when the action has not done so, which keeps the program's own exit
        // status intact.
        if (endIfRunning && !Application().Terminated())
            PostQuitMessage(*endIfRunning);
    }
}

void CALLBACK giveUp(HWND, UINT, UINT_PTR, DWORD) noexcept {
    PostQuitMessage(-99); // hung
}
} // namespace

int RunLoop(const std::function<void()>& action, UINT timeoutMs, std::optional<int> stillRunning) {
    pendingAction = &action;
    endIfRunning = stillRunning;
    SetTimer(nullptr, 0, 0, &startAction);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, timeoutMs, &giveUp);
    const int status = Application().Run();
    // A watchdog left running could end a later loop.
    KillTimer(nullptr, watchdog);
    return status;
}
