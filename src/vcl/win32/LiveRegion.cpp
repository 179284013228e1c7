// Messages for screen readers: a live region, a static text of no size (never drawn, never
// focused, still visible to assistive technologies) whose text becomes the message, announced
// with the live-region event: the way Windows gives Win32 windows for it, which Narrator reads
// through UI Automation.

#include "vcl/Backend.h"
#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

namespace {
// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 and later (the headers give it only when built for
// those); Windows 7 passes it on to no one.
constexpr DWORD liveRegionChanged = 0x8019;

// What the window's frame and the system keys do: the close box, the system menu, Alt+F4.
bool frameOrSystemKey(UINT message) {
    return (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_SYSKEYDOWN || message == WM_SYSCHAR;
}
} // namespace

void PrepareScreenReader(const TForm& form) {
    TForm::Native& native = NativeOf(form);
    native.announces = true;
    if (native.hwnd != nullptr)
        MakeLiveRegion(native); // else made with the form's window
}

void MakeLiveRegion(TForm::Native& form) {
    form.liveRegion = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 0,
                                      0, form.hwnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (form.annotated)
        MarkLiveRegion(form.liveRegion);
}

void TellScreenReader(const TForm& form, const std::string& message) {
    HWND region = NativeOf(form).liveRegion;
    if (region == nullptr)
        return; // told only once the window is shown and active
    SetWindowTextA(region, message.c_str());
    NotifyWinEvent(liveRegionChanged, region, OBJID_CLIENT, CHILDID_SELF);
}

bool ScreenReaderActive() {
    BOOL running = FALSE;
    return SystemParametersInfoA(SPI_GETSCREENREADER, 0, &running, 0) != FALSE && running != FALSE;
}

// Keys and clicks are dropped, but closing the window (close box, Alt+F4, the system menu,
// WM_CLOSE from outside), the end of the session or a WM_QUIT still ends the program at once.
bool WaitWithoutInput(std::chrono::milliseconds time) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(time.count()), QS_ALLINPUT);
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT)
            return false; // a close or the session's end asked for it, or someone else did
        if (IsInput(message.message) && !frameOrSystemKey(message.message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}
