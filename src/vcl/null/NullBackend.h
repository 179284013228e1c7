#pragma once

// What stands behind the layer's objects in the null backend: no window at all, only what each
// object was told, kept where a driver can read it (tests/quiz/NullDriver.cpp, tests/layer/),
// and the driver's way in: the events a person's keys and clicks would raise. For the backend's
// own files and its drivers only. What the neutral objects keep themselves (a control's place,
// enabled state and accessible name, a label's caption) is read from them.

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/Form.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TNullFont {
    std::string family; // empty: none given, the form's is used
    int points = 0;
};

struct TControl::Native {
    enum class TKind { Label, Edit, Button };
    TKind kind = TKind::Label;
    TControl* control = nullptr;    // the object it stands behind
    TForm::Native* owner = nullptr; // the form whose child it is
    std::string name;
    std::string text;       // a label's or button's caption, an edit box's contents
    std::size_t cursor = 0; // edit boxes: where the next character goes, in bytes
    TNullFont font;
};

struct TForm::Native {
    const TForm* form = nullptr;
    std::string name;
    std::string caption;
    TDesignRect bounds;
    TNullFont font;
    std::vector<TControl::Native*> controls; // its children, in the order they were made
    std::vector<TControl::Native*> tabOrder;
    TControl::Native* focus = nullptr; // the control with the keyboard focus, once shown
    bool shown = false;
    bool announces = false;        // PrepareScreenReader was called
    std::vector<std::string> told; // what was handed to the screen reader, in order
};

// A box as it was shown; it closes at once, as if its OK button had been pressed.
struct TNullBox {
    TBoxKind kind = TBoxKind::Message;
    std::string caption;
    std::string text;
};

// The status the message loop returns when nothing is left to run: with no toolkit, no event can
// come from anywhere else, and waiting would wait for ever.
constexpr int NothingQueued = -99;

// The message loop's queue. A call for a form is dropped with the form; an input call (a key, a
// click) is dropped once the program is ending, as queued input is on every backend.
void PostCall(std::function<void()> call, const TForm* form = nullptr, bool input = true);
// Runs what is queued now, as the loop would, without the loop (a toolkit's "process events").
void DispatchQueued();
// Ends the loop once control returns to it, with that status.
void EndMessageLoopWith(int status);

// Sees each box as it is shown; nullptr for none. Returns the one it replaces.
using TBoxWatcher = std::function<void(const TNullBox&)>;
TBoxWatcher WatchBoxes(TBoxWatcher watcher);
// Whether ScreenReaderActive says a screen reader listens; none by default.
void SetScreenReaderActive(bool active);
// The form shown last and not closed, which has the keyboard; nullptr while a box is up.
const TForm::Native* ActiveForm();

// A person's input, acted on at once. Keys go to the focused control's form as the systems send
// them: a character typed into an edit box raises OnKeyPress with its code (see Edit.h; any
// character outside ASCII gives '?'), then goes in at the cursor unless it is a control code;
// Backspace deletes before the cursor. A disabled control takes nothing.
void TypeCharacter(TEdit& edit, std::string_view character);
enum class TNullEditKey { Home, End, Delete, Left, Right };
void PressEditKey(TEdit& edit, TNullEditKey key); // moves or deletes; types nothing
void PressButton(TButton& button);                // mouse, Space, Enter while focused
bool PressAccelerator(TForm& form, char letter);  // Alt+letter; false when no button has it
void PressTab(TForm& form, bool backwards = false);
void CloseForm(TForm& form); // the close box: the last form shown closed ends the loop

// Between the backend's own files.
std::unique_ptr<TControl::Native> MakeNative(TControl::Native::TKind kind, const TForm& owner);
void DropCallsFor(const TForm& form);
TControl::Native* NextInTabOrder(const TForm::Native& form, const TControl::Native* from,
                                 bool backwards);
void SetActiveForm(const TForm::Native* form);
void RegisterForm(const TForm::Native& form, bool exists);
// Runs what is queued but input, which is dropped; false when that asked the loop to end.
bool DispatchAllButInput();
