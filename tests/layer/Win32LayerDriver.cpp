// The layer driven on Windows, through Win32Input's keys, clicks and box closer, and read back
// through Win32 itself; what screen readers are told, from the live region's events.

#include "LayerDriver.h"

#include "../quiz/Win32Input.h"
#include "vcl/win32/Native.h"

#include <cctype>

namespace {
HWND hwndOf(const TControl& control) {
    return NativeOf(control).hwnd;
}

HWND hwndOf(const TForm& form) {
    return NativeOf(form).hwnd;
}

// The key is a virtual-key code, which for letters is the capital whether or not Shift is held.
// The extended flag tells apart keys that share a code.
struct TWin32Key {
    UINT key;
    TModifiers held;
    bool extended;
};

TWin32Key win32Key(TLayerKey key) {
    switch (key) {
    case TLayerKey::Return:
        return {VK_RETURN, {}, false};
    // Both Enter keys are VK_RETURN; the keypad's is the one with the extended flag.
    case TLayerKey::KeypadEnter:
        return {VK_RETURN, {}, true};
    case TLayerKey::CtrlM:
        return {'M', {.ctrl = true}, false};
    case TLayerKey::CtrlA:
        return {'A', {.ctrl = true}, false};
    case TLayerKey::CtrlJ:
        return {'J', {.ctrl = true}, false};
    case TLayerKey::Letter:
        // Without Shift this key types 'b'; the case below differs only in the held modifier.
        return {'B', {}, false};
    case TLayerKey::ShiftLetter:
        return {'B', {.shift = true}, false};
    case TLayerKey::Digit:
        return {'7', {}, false};
    case TLayerKey::Space:
        return {VK_SPACE, {}, false};
    case TLayerKey::Backspace:
        return {VK_BACK, {}, false};
    case TLayerKey::Escape:
        return {VK_ESCAPE, {}, false};
    case TLayerKey::ShiftEnter:
        return {VK_RETURN, {.shift = true}, false};
    case TLayerKey::CtrlEnter:
        return {VK_RETURN, {.ctrl = true}, false};
    case TLayerKey::CtrlKeypadEnter:
        return {VK_RETURN, {.ctrl = true}, true};
    case TLayerKey::AltEnter:
        return {VK_RETURN, {.alt = true}, false};
    case TLayerKey::AltKeypadEnter:
        return {VK_RETURN, {.alt = true}, true};
    case TLayerKey::Arrow:
        // The separate arrow keys are extended. Without the flag VK_LEFT means the keypad's 4 with
        // Num Lock off; the same goes for VK_END below.
        return {VK_LEFT, {}, true};
    case TLayerKey::AltLetter:
        return {'X', {.alt = true}, false};
    case TLayerKey::Tab:
        return {VK_TAB, {}, false};
    case TLayerKey::ShiftTab:
        return {VK_TAB, {.shift = true}, false};
    case TLayerKey::End:
        return {VK_END, {}, true};
    }
    return {};
}

// At whatever has the keyboard: a key for a disabled window, which cannot have it, goes elsewhere.
void pressAtFocus(const TWin32Key& key) {
    // GetFocus is null when no window of this thread has the focus, and the key is then dropped.
    if (HWND focused = GetFocus())
        PostKey(focused, key.key, key.held, key.extended);
}

// A timer callback gets no argument of the caller's, so the window is passed through this
// variable, which holds one pending close at a time.
HWND closing = nullptr; // the window CloseWhileWaiting closes

void CALLBACK closeNow(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    // A Windows timer repeats until it is killed, so without this the close would be posted every
    // 50 ms.
    KillTimer(nullptr, timer);
    // The command the window's close box gives. Being posted, it is handled after this callback
    // has returned.
    PostMessageA(closing, WM_SYSCOMMAND, SC_CLOSE, 0);
}
} // namespace

namespace layer {
void Show(TForm& form) {
    form.Show();
    Pump();
}

void Activate(TForm& form) {
    // Works for windows of the calling thread, as does GetActiveWindow in Active, so the tests do
    // not depend on which program is in the foreground.
    SetActiveWindow(hwndOf(form));
    Pump();
}

bool Active(const TForm& form) {
    return GetActiveWindow() == hwndOf(form);
}

void Settle() {
    // Also needed before reading TToldSeen: Windows calls its event callback on this thread only
    // while the thread handles messages.
    Pump();
}

void Press(TControl& control, TLayerKey key) {
    SetFocus(hwndOf(control));
    pressAtFocus(win32Key(key));
}

void PressInForm(TForm& /*form*/, TLayerKey key) {
    pressAtFocus(win32Key(key));
}

void Type(TEdit& edit, const std::string& text) {
    SetFocus(hwndOf(edit));
    for (const char ch : text) {
        // The low byte is the virtual key and the high byte the shift state, with bit 0 for Shift.
        // On a US layout 'B' gives 0x0142: key 0x42 with Shift held. The text must hold only
        // characters typed with Shift or no modifier.
        const SHORT key = VkKeyScanA(ch);
        const auto shiftState = static_cast<unsigned>(key) >> 8;
        pressAtFocus({static_cast<UINT>(key & 0xFF), {.shift = (shiftState & 1U) != 0}, false});
    }
}

void TypeNonAscii(TEdit& edit) {
    SetFocus(hwndOf(edit));
    // No key of its own on this keyboard: the character as an input method sends it.
    if (HWND focused = GetFocus()) {
        PostMessageA(focused, WM_CHAR, 0xE9, 1);
        Pump();
    }
}

char NonAsciiCode() {
    // The cast can make the value negative where char is signed; the suite turns it back to 233
    // through unsigned char before comparing.
    return static_cast<char>(0xE9); // its byte in the ANSI code page
}

std::string NonAsciiTyped() {
    return "\xE9";
}

std::string NonAsciiText() {
    // A hex escape runs on through every hex digit after it. Here a space, an 'l' and the end of
    // the string stop them; a letter from a to f would be swallowed.
    return "Zo\xEB M\xFCller \x80";
}

void Click(TButton& button) {
    PostClick(NativeOf(button).owner->hwnd, hwndOf(button));
}

void AltLetter(TForm& form, char letter) {
    // With no focus in this thread the key goes to the form itself, so an accelerator can be tried
    // then too. The letter is made a capital because that is its virtual-key code: 'q' becomes
    // 'Q'.
    HWND focused = GetFocus();
    PostKey(focused != nullptr ? focused : hwndOf(form),
            static_cast<UINT>(std::toupper(static_cast<unsigned char>(letter))), {.alt = true});
}

bool HasFocus(const TControl& control) {
    return GetFocus() == hwndOf(control);
}

bool ShownEnabled(const TControl& control) {
    return IsWindowEnabled(hwndOf(control)) != FALSE;
}

std::string ShownText(const TControl& control) {
    return WindowText(hwndOf(control));
}

int RunLoop(const std::function<void()>& action) {
    // The leading :: is needed, as the plain name would find this namespace's own RunLoop, which
    // takes one argument.
    return ::RunLoop(action, 10000);
}

void Close(TForm& form) {
    PostMessageA(hwndOf(form), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
}

void CloseWhileWaiting(TForm& form) {
    // Must be set before the timer starts, since closeNow reads it.
    closing = hwndOf(form);
    // With no window the id passed is ignored and Windows picks one, which closeNow receives and
    // kills. The callback runs only when a later wait dispatches messages.
    SetTimer(nullptr, 0, 50, &closeNow);
}

struct TBoxesSeen::Impl {
    TBoxCloser closer;
};

TBoxesSeen::TBoxesSeen()
    : impl_(std::make_unique<Impl>()) {}

TBoxesSeen::~TBoxesSeen() = default;

std::vector<TLayerBox> TBoxesSeen::seen() const {
    std::vector<TLayerBox> boxes;
    for (const TWin32Box& box : impl_->closer.seen())
        boxes.push_back({box.caption, box.text, box.icon});
    return boxes;
}

// Every live-region event of this process while it lives, with the region's text then.
struct TToldSeen::Impl {
    explicit Impl(const TForm& watched)
        : form(watched) {
        // Set before the hook is made, so that the callback can find its object. As there is one
        // such pointer, only one TToldSeen may live at a time.
        current = this;
        // The same event as lowest and highest limits the hook to it. Out of context, the callback
        // runs on this thread through its message queue and needs no DLL.
        hook = SetWinEventHook(liveRegionChanged, liveRegionChanged, nullptr, &onEvent,
                               GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~Impl() {
        // The hook goes first, then the pointer it relies on. Windows requires this on the thread
        // that set the hook.
        UnhookWinEvent(hook);
        current = nullptr;
    }
    // A copy would remove the same hook a second time.
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    static void CALLBACK onEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                 DWORD) noexcept {
        // Keeps only events for the window as a whole, not for a part inside it, and only from the
        // watched form's live region.
        if (current != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF &&
            window == NativeOf(current->form).liveRegion)
            current->told.push_back(WindowText(window));
    }

    // EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 and later.
    static constexpr DWORD liveRegionChanged = 0x8019;
    // Held by reference and read at each event, so the form must outlive this object.
    const TForm& form;
    HWINEVENTHOOK hook = nullptr;
    std::vector<std::string> told;
    static inline Impl* current = nullptr;
};

TToldSeen::TToldSeen(const TForm& form)
    : impl_(std::make_unique<Impl>(form)) {}

TToldSeen::~TToldSeen() = default;

std::vector<std::string> TToldSeen::told() const {
    // Returns what has arrived so far without pumping, so call Settle first.
    return impl_->told;
}
} // namespace layer
