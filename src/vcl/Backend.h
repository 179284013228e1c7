#pragma once

// What the neutral layer and each backend need of each other, and nothing the window uses: for
// src/vcl/ and its backends only (see docs/porting.md). Every function below without a body in
// src/vcl/*.cpp is defined once by each backend.

#include "vcl/Application.h"
#include "vcl/Button.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <chrono>
#include <string>
#include <string_view>

// The toolkit's objects behind ours, as each backend defines TForm::Native and TControl::Native.
inline TForm::Native& NativeOf(const TForm& form) {
    return *form.native_;
}
inline TControl::Native& NativeOf(const TControl& control) {
    return *control.native_;
}

// The control that takes the focus when the form is first activated, or nullptr.
inline const TControl* FirstInTabOrder(const TForm& form) {
    return form.firstInTabOrder_;
}

// Runs the form's OnCreate through the guard; TApplication::CreateForm calls it once, right after
// construction.
void DoCreate(TForm& form);

// The one box each backend draws: a plain message, or an error with the error icon; modal,
// centred on the screen, the application's title as caption, an OK button.
enum class TBoxKind { Message, Error };
void ShowModalBox(TBoxKind kind, std::string_view text);

// The events of the controls, raised by the backend for the toolkit's own (a click, a typed
// character): through the guard, so a handler's exception never reaches the toolkit.
void RaiseOnClick(TButton& button) noexcept;
void RaiseOnKeyPress(TEdit& edit, char key) noexcept;

// Tells assistive technologies each form's message gathered since the last call, if any; the
// guard calls it once a handler has returned.
void MakeAnnouncements() noexcept;

// The message loop: dispatches events until EndMessageLoop, and gives the exit status.
int RunMessageLoop();
// Asks the loop to end once control returns to it.
void EndMessageLoop();

// Whether the form's window is shown, and whether it is the active window (it has the keyboard).
bool IsShown(const TForm& form);
bool IsActive(const TForm& form);

// The screen reader: whether one is active, and hands it a message for the form, told at once
// and in full. A backend with no way to tell one says none is active and does nothing.
bool ScreenReaderActive();
// Makes what the form tells screen readers through (an object only they see); called once, when
// the form is first given something to announce, before any message.
void PrepareScreenReader(const TForm& form);
void TellScreenReader(const TForm& form, const std::string& message);
// Runs the toolkit for that long at most, the windows shown and taking no keys or clicks; false
// when the program was asked to end meanwhile (its window closed, the session ended).
bool WaitWithoutInput(std::chrono::milliseconds time);

// What a screen reader calls a control: the name it was given, and for a label with a name its
// caption after it ("Score 40"), since screen readers' review reads the name, not a description.
std::string ScreenReaderName(const TControl& control);

// Where the control was placed, on the design grid.
inline const TDesignRect& BoundsOf(const TControl& control) {
    return control.bounds_;
}

// The backend calls this once the form's window has been activated and the focus given in it:
// a message that waited for that is told now, after what the screen reader says for both.
void FormActivated(const TForm& form);
