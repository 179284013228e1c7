#pragma once

// The class layer driven as a person would drive it, and read back as the toolkit shows it: one
// implementation per backend (QtLayerDriver.cpp, Win32LayerDriver.cpp, NullLayerDriver.cpp), so
// that the layer's suite (tst_layer_suite.cpp) is written once and runs on each.

#include "vcl/Button.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TLayerKey {
    Return,
    KeypadEnter,
    CtrlM,
    CtrlA,
    CtrlJ,
    Letter,      // b
    ShiftLetter, // B
    Digit,       // 7
    Space,
    Backspace,
    Escape,
    ShiftEnter,
    CtrlEnter,
    CtrlKeypadEnter,
    AltEnter,
    AltKeypadEnter,
    Arrow,     // Left
    AltLetter, // Alt+X
    Tab,
    ShiftTab,
    End,
};

struct TLayerBox {
    std::string caption;
    std::string text; // in the system's character set
    bool errorIcon = false;
};

namespace layer {
// Shows the form and waits until it is the active window, as a person sees it.
void Show(TForm& form);
// Makes another shown form the active window.
void Activate(TForm& form);
bool Active(const TForm& form);
// Lets what is queued run: posted events, timers due now.
void Settle();

// Focuses the control, then presses the key there.
void Press(TControl& control, TLayerKey key);
// Presses the key at whatever has the focus in the form.
void PressInForm(TForm& form, TLayerKey key);
// Types ASCII characters into the box, each as its key.
void Type(TEdit& edit, const std::string& text);
// Types one character outside ASCII (é) as the system delivers it; the code OnKeyPress then
// gets, and the character in the system's character set.
void TypeNonAscii(TEdit& edit);
char NonAsciiCode();
std::string NonAsciiTyped(); // what TypeNonAscii puts in the box
std::string NonAsciiText();  // a few letters outside ASCII, in the system's character set
// A click of the mouse on the button, where a person would aim it.
void Click(TButton& button);
// Alt+letter, with the focus where it is.
void AltLetter(TForm& form, char letter);

bool HasFocus(const TControl& control);
bool ShownEnabled(const TControl& control); // as the toolkit has it
std::string ShownText(const TControl& control);

// Runs the program's loop with `action` as its first event; the loop's status, or -99 when it
// has not ended after a while.
int RunLoop(const std::function<void()>& action);
// The title bar's close box.
void Close(TForm& form);
// The close box a moment from now, once the program waits (WaitWithoutInput).
void CloseWhileWaiting(TForm& form);

// While it lives, notes every box shown and closes it with its OK button.
class TBoxesSeen {
public:
    TBoxesSeen();
    ~TBoxesSeen();
    TBoxesSeen(const TBoxesSeen&) = delete;
    TBoxesSeen& operator=(const TBoxesSeen&) = delete;
    std::vector<TLayerBox> seen() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// While it lives, notes every message the form hands its screen reader, as the screen reader
// gets it. Made once the form announces (SetAnnouncedLabels).
class TToldSeen {
public:
    explicit TToldSeen(const TForm& form);
    ~TToldSeen();
    TToldSeen(const TToldSeen&) = delete;
    TToldSeen& operator=(const TToldSeen&) = delete;
    std::vector<std::string> told() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
} // namespace layer
