// The calls into the page's script (Page.js), in one place, and the elements' numbers.

#include "WebBackend.h"

#include <emscripten.h>

#include <unordered_map>

namespace {
// Neither map owns what it points to. Controls and forms enter themselves in their constructors
// and leave in their destructors, so an entry must not outlive its object.
std::unordered_map<int, TControl*> controls;
std::unordered_map<int, const TForm*> forms;
} // namespace

TControl* ControlOf(int id) {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

const TForm* FormOf(int id) {
    // Looked up with find, because operator[] would add a null form for an unknown number, and
    // ShownForms would then dereference it.
    const auto found = forms.find(id);
    return found == forms.end() ? nullptr : found->second;
}

void Register(int id, TControl* control) {
    controls[id] = control;
}

void Register(int id, const TForm* form) {
    forms[id] = form;
}

// Clears the number from both maps, whichever kind it was; erasing an absent key does nothing.
// This relies on a form and a control never sharing a number.
void Unregister(int id) {
    controls.erase(id);
    forms.erase(id);
}

// The order is that of the hash map, not the order of showing. The list is a copy, but its
// pointers are valid only while the forms live.
std::vector<const TForm*> ShownForms() {
    std::vector<const TForm*> shown;
    for (const auto& [id, form] : forms) {
        if (NativeOf(*form).shown)
            shown.push_back(form);
    }
    return shown;
}

// clang-format off
EM_JS(int, melquiz_make_form, (const char* name), {
    return MelquizWeb.makeForm(UTF8ToString(name));
});
EM_JS(int, melquiz_make_control, (int form, const char* kind), {
    return MelquizWeb.makeControl(form, UTF8ToString(kind));
});
EM_JS(void, melquiz_set_control_name, (int id, const char* name), {
    MelquizWeb.setControlName(id, UTF8ToString(name));
});
EM_JS(void, melquiz_remove, (int id), { MelquizWeb.removeElement(id); });
EM_JS(void, melquiz_set_bounds, (int id, int left, int top, int width, int height), {
    MelquizWeb.setBounds(id, left, top, width, height);
});
EM_JS(void, melquiz_set_font, (int id, const char* family, int points), {
    MelquizWeb.setFont(id, UTF8ToString(family), points);
});
EM_JS(void, melquiz_set_caption, (int form, const char* caption), {
    MelquizWeb.setCaption(form, UTF8ToString(caption));
});
// HEAP32 counts in four-byte ints, so the address is divided by 4: ids at 4096 with count 3 gives
// indexes 1024 to 1026. Array.from copies them, since the caller's vector is gone soon after the
// call.
EM_JS(void, melquiz_set_tab_order, (int form, const int* ids, int count), {
    MelquizWeb.setTabOrder(form, Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + count)));
});
// A first of 0 means that the form has no control to focus.
EM_JS(void, melquiz_show_form, (int form, int first), { MelquizWeb.showForm(form, first); });
EM_JS(void, melquiz_hide_form, (int form), { MelquizWeb.hideForm(form); });
EM_JS(void, melquiz_set_text, (int id, const char* text), {
    MelquizWeb.setText(id, UTF8ToString(text));
});
// The string is allocated on the C heap at each call; TEdit::Text copies it and frees it.
EM_JS(char*, melquiz_text, (int id), { return allocateUTF8(MelquizWeb.text(id)); });
EM_JS(void, melquiz_set_button_caption, (int id, const char* caption), {
    MelquizWeb.setButtonCaption(id, UTF8ToString(caption));
});
EM_JS(void, melquiz_set_enabled, (int id, int enabled), {
    MelquizWeb.setEnabled(id, enabled !== 0);
});
EM_JS(void, melquiz_set_name, (int id, const char* name), {
    MelquizWeb.setName(id, UTF8ToString(name));
});
EM_JS(int, melquiz_is_active, (int form), { return MelquizWeb.isActive(form) ? 1 : 0; });
// clang-format on
