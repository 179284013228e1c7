// The layer driven on the web backend, in the page: keys are the browser's keydown events at the
// focused element, clicks the elements' own, boxes closed with their OK button, and everything
// read back from the page.

#include "LayerDriver.h"

#include "PageReading.h"
#include "WebBackend.h"

#include <emscripten.h>

namespace {
// clang-format off
EM_JS(void, focusElement, (int id), {
    const element = MelquizWeb.elements[id];
    if (!element.disabled && !element.closest('.melquiz-form').hidden) element.focus();
});
// A key at the focused element as the browser raises it, then what the browser itself does with
// it there (a button's click on Enter or Space, a caret move) unless the page stopped it.
EM_JS(void, keyAtFocus, (const char* key, const char* code, int modifiers), {
    const target = document.activeElement;
    if (!target || target === document.body) return;
    const event = new KeyboardEvent('keydown', {
        key: UTF8ToString(key), code: UTF8ToString(code), bubbles: true, cancelable: true,
        altKey: (modifiers & 1) !== 0, ctrlKey: (modifiers & 2) !== 0,
        shiftKey: (modifiers & 8) !== 0});
    if (!target.dispatchEvent(event)) return;
    const plain = !event.altKey && !event.ctrlKey;
    if (target.tagName === 'BUTTON' && plain && (event.key === 'Enter' || event.key === ' '))
        target.click();
    else if (target.tagName === 'INPUT' && event.key === 'ArrowLeft')
        target.setSelectionRange(Math.max(0, target.selectionStart - 1),
                                 Math.max(0, target.selectionStart - 1));
    else if (target.tagName === 'INPUT' && event.key === 'End')
        target.setSelectionRange(target.value.length, target.value.length);
});
// The browser raises no click event for click() on a disabled button, so a test can click one and
// expect nothing to happen.
EM_JS(void, clickElement, (int id), { MelquizWeb.elements[id].click(); });
// A tabIndex of -1 lets a script focus the form's element, which plain elements refuse, without
// adding it to the Tab order. It must be set before focus() is called.
EM_JS(void, activateForm, (int form), {
    const element = MelquizWeb.elements[form];
    element.tabIndex = -1;
    element.focus();
    MelquizWeb.activate(element, true);
});
// With later non-zero the click comes from a timer 50 ms on, after this call has returned to C++.
// The button is looked up when the click is made, so the form's element must still be there then.
EM_JS(void, clickCloseBox, (int form, int later), {
    const close = () => MelquizWeb.elements[form].querySelector('.melquiz-close').click();
    if (later) setTimeout(close, 50); else close();
});
EM_JS(int, hasFocus, (int id), { return document.activeElement === MelquizWeb.elements[id]; });
// An element counts as disabled by its disabled property or by aria-disabled="true". One that has
// neither, such as a plain text element, gives 1.
EM_JS(int, shownEnabled, (int id), {
    const element = MelquizWeb.elements[id];
    return element.disabled || element.getAttribute('aria-disabled') === 'true' ? 0 : 1;
});
// An input keeps its text in value and has no textContent of its own. The result is a heap copy
// the caller must release, which is why callers hand it straight to Taken.
EM_JS(char*, shownText, (int id), {
    const element = MelquizWeb.elements[id];
    return allocateUTF8(element.tagName === 'INPUT' ? element.value : element.textContent);
});
// Gives 0 as long as the page has made no told list yet.
EM_JS(int, toldCount, (), { return (MelquizWeb.told || []).length; });
// The index must be below toldCount(), since nothing is checked here. The text is a heap copy, as
// in shownText.
EM_JS(char*, toldText, (int index), { return allocateUTF8(MelquizWeb.told[index]); });
// A run of the loop's turn: what listeners queued, and what timers due now queue.
EM_ASYNC_JS(void, nextTurn, (), { await new Promise((resolve) => setTimeout(resolve, 0)); });
// clang-format on

int idOf(const TControl& control) {
    return NativeOf(control).id;
}

// Dispatching before returning lets a test check the handler's effects right after the press. With
// nothing focused keyAtFocus raises no event at all.
void key(const char* name, const char* code, int modifiers = 0) {
    keyAtFocus(name, code, modifiers);
    DispatchQueued();
}

// These bits are the masks 1, 2 and 8 that keyAtFocus tests, so the two must change together.
constexpr int alt = 1, ctrl = 2, shift = 8;

// The first string becomes the event's key, the second its code. A made-up event gets neither from
// the browser, so Shift+B must name "B" itself as well as hold shift.
void pressAtFocus(TLayerKey pressed) {
    switch (pressed) {
    case TLayerKey::Return:
        return key("Enter", "Enter");
    // Both Enter keys have the key "Enter"; only the code tells them apart.
    case TLayerKey::KeypadEnter:
        return key("Enter", "NumpadEnter");
    case TLayerKey::CtrlM:
        return key("m", "KeyM", ctrl);
    case TLayerKey::CtrlA:
        return key("a", "KeyA", ctrl);
    case TLayerKey::CtrlJ:
        return key("j", "KeyJ", ctrl);
    // A scripted keydown inserts no text and keyAtFocus adds none, so a letter shows in the box
    // only if the page's own listener puts it there.
    case TLayerKey::Letter:
        return key("b", "KeyB");
    case TLayerKey::ShiftLetter:
        return key("B", "KeyB", shift);
    case TLayerKey::Digit:
        return key("7", "Digit7");
    case TLayerKey::Space:
        return key(" ", "Space");
    case TLayerKey::Backspace:
        return key("Backspace", "Backspace");
    case TLayerKey::Escape:
        return key("Escape", "Escape");
    case TLayerKey::ShiftEnter:
        return key("Enter", "Enter", shift);
    case TLayerKey::CtrlEnter:
        return key("Enter", "Enter", ctrl);
    case TLayerKey::CtrlKeypadEnter:
        return key("Enter", "NumpadEnter", ctrl);
    case TLayerKey::AltEnter:
        return key("Enter", "Enter", alt);
    case TLayerKey::AltKeypadEnter:
        return key("Enter", "NumpadEnter", alt);
    case TLayerKey::Arrow:
        return key("ArrowLeft", "ArrowLeft");
    case TLayerKey::End:
        return key("End", "End");
    case TLayerKey::AltLetter:
        return key("x", "KeyX", alt);
    // keyAtFocus does nothing of its own for Tab, so the focus moves only if a listener in the
    // page moves it.
    case TLayerKey::Tab:
        return key("Tab", "Tab");
    case TLayerKey::ShiftTab:
        return key("Tab", "Tab", shift);
    }
}
} // namespace

namespace layer {
void Show(TForm& form) {
    form.Show();
    DispatchQueued();
}

// The focus put into the window, as a person's click there activates it.
void Activate(TForm& form) {
    activateForm(NativeOf(form).id);
}

bool Active(const TForm& form) {
    return IsActive(form);
}

// The first dispatch delivers what is already queued, the turn lets due timers run, and the second
// dispatch delivers what those timers queued. Without the last, their work would still be waiting
// on return.
void Settle() {
    DispatchQueued();
    nextTurn();
    DispatchQueued();
}

// A disabled control or one in a hidden form does not take the focus, so the key then goes to
// whatever had it before.
void Press(TControl& control, TLayerKey pressed) {
    focusElement(idOf(control));
    pressAtFocus(pressed);
}

void PressInForm(TForm& /*form*/, TLayerKey pressed) {
    pressAtFocus(pressed);
}

// Sends one key for each byte, so the text must be ASCII: a UTF-8 character of two bytes would
// arrive as two broken keys.
void Type(TEdit& edit, const std::string& text) {
    focusElement(idOf(edit));
    for (const char ch : text) {
        const std::string character(1, ch);
        key(character.c_str(), "");
    }
}

// The whole two-byte UTF-8 sequence goes as one key, which Type could not do.
void TypeNonAscii(TEdit& edit) {
    focusElement(idOf(edit));
    key("\u00e9", "");
}

// What the suite expects OnKeyPress to receive: the typed character takes two bytes in UTF-8 and
// does not fit the handler's single char. The box's text still gets the real character, as
// NonAsciiTyped gives it.
char NonAsciiCode() {
    return '?';
}

std::string NonAsciiTyped() {
    return "\u00e9";
}

// Mixes characters of one, two and three UTF-8 bytes for the byte-for-byte comparison.
std::string NonAsciiText() {
    return "M\u00fcnchen \u20ac";
}

void Click(TButton& button) {
    clickElement(idOf(button));
    DispatchQueued();
}

// The letter must be lowercase a to z: 'q' is 16 past 'a', and 16 past 'A' is 'Q', giving the code
// "KeyQ". The event goes to the focused element, so something must have the focus.
void AltLetter(TForm& /*form*/, char letter) {
    const std::string name(1, letter);
    const std::string code = "Key" + std::string(1, static_cast<char>(letter - 'a' + 'A'));
    key(name.c_str(), code.c_str(), alt);
}

bool HasFocus(const TControl& control) {
    return hasFocus(idOf(control)) != 0;
}

bool ShownEnabled(const TControl& control) {
    return shownEnabled(idOf(control)) != 0;
}

std::string ShownText(const TControl& control) {
    return Taken(shownText(idOf(control)));
}

int RunLoop(const std::function<void()>& action) {
    // Queued before Run, because Run does not return until the loop has ended.
    PostCall(action);
    return Application().Run();
}

void Close(TForm& form) {
    clickCloseBox(NativeOf(form).id, 0);
    DispatchQueued();
}

// Returns before the click is made and dispatches nothing, so the caller must go on to a wait that
// lets the page's timers run.
void CloseWhileWaiting(TForm& form) {
    clickCloseBox(NativeOf(form).id, 1);
}

struct TBoxesSeen::Impl {};

TBoxesSeen::TBoxesSeen()
    : impl_(std::make_unique<Impl>()) {
    // Watching is turned off again in the destructor, so the object must live as long as the boxes
    // a test wants to see.
    WatchPageBoxes(true);
}

TBoxesSeen::~TBoxesSeen() {
    WatchPageBoxes(false);
}

std::vector<TLayerBox> TBoxesSeen::seen() const {
    std::vector<TLayerBox> boxes;
    for (const TPageBox& box : PageBoxesSeen())
        boxes.push_back({box.caption, box.text, box.errorIcon});
    return boxes;
}

// What the page's live region was given, in order (one region for the page).
struct TToldSeen::Impl {
    // The length of the page's list at construction. If it was 2 and is now 3, told() returns just
    // the entry at index 2, leaving out messages from earlier tests.
    int before = 0;
};

TToldSeen::TToldSeen(const TForm& /*form*/)
    : impl_(std::make_unique<Impl>(Impl{toldCount()})) {}

TToldSeen::~TToldSeen() = default;

std::vector<std::string> TToldSeen::told() const {
    std::vector<std::string> all;
    for (int i = impl_->before; i < toldCount(); ++i)
        all.push_back(Taken(toldText(i)));
    return all;
}
} // namespace layer
