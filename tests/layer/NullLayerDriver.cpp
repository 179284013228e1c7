// The layer driven on the null backend: its events raised as a person's keys and clicks would
// raise them, and everything read back from what the backend keeps.

#include "LayerDriver.h"

#include "NullBackend.h"

namespace {
// Const is cast away because the caller goes on to press keys in the form, which changes it.
TForm& formOf(const TControl& control) {
    return const_cast<TForm&>(*NativeOf(control).owner->form);
}

// A disabled control, or one in a form not shown, leaves the focus where it was. Press on a
// disabled button while the edit has the focus therefore sends the key to the edit.
void focus(TControl& control) {
    if (control.Enabled() && NativeOf(control).owner->shown)
        NativeOf(control).owner->focus = &NativeOf(control);
}

// The key at the focused control, as the system would deliver it there.
void pressAtFocus(TForm& form, TLayerKey key) {
    // The kind is checked before each cast. With no focus, or with another kind of control, both
    // pointers are null and only Tab, Shift+Tab and Alt+letter still act.
    TControl::Native* focused = NativeOf(form).focus;
    auto* edit = focused != nullptr && focused->kind == TControl::Native::TKind::Edit
                     ? static_cast<TEdit*>(focused->control)
                     : nullptr;
    auto* button = focused != nullptr && focused->kind == TControl::Native::TKind::Button
                       ? static_cast<TButton*>(focused->control)
                       : nullptr;
    const auto type = [edit](std::string_view character) {
        if (edit != nullptr)
            TypeCharacter(*edit, character);
    };
    switch (key) {
    case TLayerKey::Return:
    case TLayerKey::KeypadEnter:
    case TLayerKey::CtrlM:
    case TLayerKey::ShiftEnter:
        // Enter presses a focused button. Ctrl+M carries the same character but is not Enter, so
        // on a button it falls through to type, which does nothing there.
        if (button != nullptr && key != TLayerKey::CtrlM)
            return PressButton(*button);
        return type("\r");
    case TLayerKey::CtrlA:
        return type("\x01");
    case TLayerKey::CtrlJ:
        return type("\n");
    case TLayerKey::Letter:
        return type("b");
    case TLayerKey::ShiftLetter:
        return type("B");
    case TLayerKey::Digit:
        return type("7");
    case TLayerKey::Space:
        if (button != nullptr)
            return PressButton(*button);
        return type(" ");
    case TLayerKey::Backspace:
        return type("\b");
    case TLayerKey::Escape:
        return type("\x1b");
    // Enter with Ctrl gives the edit the same line feed as Ctrl+J, and does not press a focused
    // button.
    case TLayerKey::CtrlEnter:
    case TLayerKey::CtrlKeypadEnter:
        return type("\n");
    case TLayerKey::AltEnter:
    case TLayerKey::AltKeypadEnter:
        return;
    case TLayerKey::Arrow:
        if (edit != nullptr)
            PressEditKey(*edit, TNullEditKey::Left);
        return;
    case TLayerKey::End:
        if (edit != nullptr)
            PressEditKey(*edit, TNullEditKey::End);
        return;
    case TLayerKey::AltLetter:
        static_cast<void>(PressAccelerator(form, 'x'));
        return;
    case TLayerKey::Tab:
        return PressTab(form);
    case TLayerKey::ShiftTab:
        return PressTab(form, true);
    }
}
} // namespace

namespace layer {
// Runs what showing the form has queued before the test looks at it.
void Show(TForm& form) {
    form.Show();
    DispatchQueued();
}

// The active form is set at once, but FormActivated is only queued: call Settle before checking
// what it does.
void Activate(TForm& form) {
    SetActiveForm(&NativeOf(form));
    PostCall([&form] { FormActivated(form); }, &form, false);
}

bool Active(const TForm& form) {
    return IsActive(form);
}

void Settle() {
    DispatchQueued();
}

void Press(TControl& control, TLayerKey key) {
    focus(control);
    pressAtFocus(formOf(control), key);
}

void PressInForm(TForm& form, TLayerKey key) {
    pressAtFocus(form, key);
}

// Sends one byte per call, so text must be ASCII; a longer UTF-8 character would be split.
// TypeNonAscii passes its character whole for that reason.
void Type(TEdit& edit, const std::string& text) {
    focus(edit);
    for (const char ch : text)
        TypeCharacter(edit, std::string(1, ch));
}

void TypeNonAscii(TEdit& edit) {
    focus(edit);
    TypeCharacter(edit, "\u00e9");
}

char NonAsciiCode() {
    return '?';
}

std::string NonAsciiTyped() {
    return "\u00e9";
}

std::string NonAsciiText() {
    return "M\u00fcnchen \u20ac";
}

// Unlike Press, this does not set the focus first.
void Click(TButton& button) {
    PressButton(button);
}

void AltLetter(TForm& form, char letter) {
    static_cast<void>(PressAccelerator(form, letter));
}

// Compares with the form's own focus and does not ask whether the form is active.
bool HasFocus(const TControl& control) {
    return NativeOf(control).owner->focus == &NativeOf(control);
}

bool ShownEnabled(const TControl& control) {
    return control.Enabled();
}

std::string ShownText(const TControl& control) {
    return NativeOf(control).text;
}

// The action must be queued before Run, which returns only when the loop is over.
int RunLoop(const std::function<void()>& action) {
    PostCall(action, nullptr, false);
    return Application().Run();
}

void Close(TForm& form) {
    CloseForm(form);
}

// Queued and not done here, so the close comes when the queue is next dispatched, with the program
// already waiting.
void CloseWhileWaiting(TForm& form) {
    PostCall([&form] { CloseForm(form); }, &form, false);
}

struct TBoxesSeen::Impl {
    std::vector<TLayerBox> seen;
    TBoxWatcher previous;
};

TBoxesSeen::TBoxesSeen()
    : impl_(std::make_unique<Impl>()) {
    // WatchBoxes hands back the watcher it replaces. The lambda keeps a plain pointer to Impl, so
    // the destructor puts the earlier watcher back before impl_ is freed. Nested objects must go
    // in reverse order for the right one to return.
    impl_->previous = WatchBoxes([impl = impl_.get()](const TNullBox& box) {
        impl->seen.push_back({box.caption, box.text, box.kind == TBoxKind::Error});
    });
}

TBoxesSeen::~TBoxesSeen() {
    WatchBoxes(std::move(impl_->previous));
}

std::vector<TLayerBox> TBoxesSeen::seen() const {
    return impl_->seen;
}

// before is how many messages the form had told when the object was made. With 2 then and 5 now,
// told() returns the last three. The form must outlive this object, as its list is read afresh
// each time.
struct TToldSeen::Impl {
    const TForm::Native* form;
    std::size_t before;
};

TToldSeen::TToldSeen(const TForm& form)
    : impl_(std::make_unique<Impl>(Impl{&NativeOf(form), NativeOf(form).told.size()})) {}

TToldSeen::~TToldSeen() = default;

std::vector<std::string> TToldSeen::told() const {
    const std::vector<std::string>& all = impl_->form->told;
    return {all.begin() + static_cast<std::ptrdiff_t>(impl_->before), all.end()};
}
} // namespace layer
