#pragma once

// What stands behind the layer's objects in the browser: DOM elements made and driven by the
// page's script (Page.js, the object MelquizWeb), known here by their number. For the backend's
// own files and its drivers only.

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/Form.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TForm::Native {
    int id = 0; // the frame's element
    const TForm* form = nullptr;
    bool shown = false;
};

struct TControl::Native {
    int id = 0;
    TControl* control = nullptr;
};

// A control's element, made in the owner's client area: kind "label", "edit" or "button".
std::unique_ptr<TControl::Native> MakeNative(const TForm& owner, const char* kind);

// The element's number for a control or form, and back: nullptr once it is gone.
TControl* ControlOf(int id);
const TForm* FormOf(int id);
void Register(int id, TControl* control);
void Register(int id, const TForm* form);
void Unregister(int id);
std::vector<const TForm*> ShownForms();

// The loop's own queue, for calls the program makes to itself (a form's activation); they run
// before the browser's events. A call for a form is dropped with the form.
void PostCall(std::function<void()> call, const TForm* form = nullptr);
void DropCallsFor(const TForm& form);
// Runs what is queued, the program's calls and the browser's events, without waiting.
void DispatchQueued();
// Runs what is queued but input (keys, clicks), which is dropped; false when that asked the loop
// to end.
bool DispatchAllButInput();
// Ends the loop once control returns to it, with that status.
void EndMessageLoopWith(int status);

// The page's script, called with the element numbers it gave.
extern "C" {
int melquiz_make_form(const char* name);
int melquiz_make_control(int form, const char* kind);
void melquiz_set_control_name(int id, const char* name); // data-name, for drivers and tests
void melquiz_remove(int id);
void melquiz_set_bounds(int id, int left, int top, int width, int height);
void melquiz_set_font(int id, const char* family, int points);
void melquiz_set_caption(int form, const char* caption);
void melquiz_set_tab_order(int form, const int* ids, int count);
void melquiz_show_form(int form, int first);
void melquiz_hide_form(int form);
void melquiz_set_text(int id, const char* text);
char* melquiz_text(int id); // malloc'ed, for the caller to free
void melquiz_set_button_caption(int id, const char* caption);
void melquiz_set_enabled(int id, int enabled);
void melquiz_set_name(int id, const char* name);
int melquiz_is_active(int form);
}
