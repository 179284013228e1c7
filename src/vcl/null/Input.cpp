// A person's keys and clicks, as the systems deliver them to the controls.

#include "NullBackend.h"

#include "rtl/Text.h"
#include "vcl/Button.h"
#include "vcl/Edit.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
const TForm::Native* activeForm = nullptr;
std::vector<const TForm::Native*> forms; // every form there is

// The code a character gives OnKeyPress: ASCII itself, anything else '?' (no single byte in
// UTF-8).
char keyCode(std::string_view character) {
    return character.size() == 1 ? character.front() : '?';
}

// Once the program is ending, input is not acted on, as on the systems' loops.
bool takesInput(const TControl::Native& control) {
    return control.control->Enabled() && control.owner->shown && !Application().Terminated();
}
} // namespace

const TForm::Native* ActiveForm() {
    return activeForm;
}

void SetActiveForm(const TForm::Native* form) {
    activeForm = form;
}

void RegisterForm(const TForm::Native& form, bool exists) {
    if (exists)
        forms.push_back(&form);
    else
        std::erase(forms, &form);
}

void TypeCharacter(TEdit& edit, std::string_view character) {
    TControl::Native& box = NativeOf(edit);
    if (!takesInput(box) || character.empty())
        return;
    const char code = keyCode(character);
    RaiseOnKeyPress(edit, code);
    if (code == '\b') {
        if (box.cursor > 0) {
            // Back to the start of the character before the cursor.
            std::size_t start = 0;
            while (start + FirstCharSize(box.text.substr(start)) < box.cursor)
                start += FirstCharSize(box.text.substr(start));
            box.text.erase(start, box.cursor - start);
            box.cursor = start;
        }
    } else if (static_cast<unsigned char>(code) >= 0x20 && code != 0x7F) {
        box.text.insert(box.cursor, character);
        box.cursor += character.size();
    }
}

void PressEditKey(TEdit& edit, TNullEditKey key) {
    TControl::Native& box = NativeOf(edit);
    if (!takesInput(box))
        return;
    const std::string_view rest = std::string_view(box.text).substr(box.cursor);
    switch (key) {
    case TNullEditKey::Home:
        box.cursor = 0;
        break;
    case TNullEditKey::End:
        box.cursor = box.text.size();
        break;
    case TNullEditKey::Delete:
        box.text.erase(box.cursor, FirstCharSize(rest));
        break;
    case TNullEditKey::Left: {
        std::size_t start = 0;
        while (start + FirstCharSize(box.text.substr(start)) < box.cursor)
            start += FirstCharSize(box.text.substr(start));
        box.cursor = start;
        break;
    }
    case TNullEditKey::Right:
        box.cursor += FirstCharSize(rest);
        break;
    }
}

void PressButton(TButton& button) {
    TControl::Native& native = NativeOf(button);
    if (!takesInput(native))
        return;
    native.owner->focus = &native; // a click focuses the button, as it does on the systems
    RaiseOnClick(button);
}

bool PressAccelerator(TForm& form, char letter) {
    for (TControl::Native* control : NativeOf(form).controls) {
        if (control->kind != TControl::Native::TKind::Button)
            continue;
        const std::size_t amp = control->text.find('&');
        if (amp == std::string::npos || amp + 1 >= control->text.size())
            continue;
        const auto marked = static_cast<unsigned char>(control->text[amp + 1]);
        if (std::tolower(marked) != std::tolower(static_cast<unsigned char>(letter)))
            continue;
        if (!takesInput(*control))
            return false;
        PressButton(static_cast<TButton&>(*control->control));
        return true;
    }
    return false;
}

void PressTab(TForm& form, bool backwards) {
    TForm::Native& native = NativeOf(form);
    if (TControl::Native* next = NextInTabOrder(native, native.focus, backwards))
        native.focus = next;
}

void CloseForm(TForm& form) {
    TForm::Native& native = NativeOf(form);
    native.shown = false;
    if (activeForm == &native)
        activeForm = nullptr;
    // As on the systems, the last window closed ends the loop; that is not the program's own end.
    if (std::none_of(forms.begin(), forms.end(), [](const auto* other) { return other->shown; }))
        EndMessageLoop();
}
