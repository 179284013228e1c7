#pragma once

#include "vcl/Control.h"

#include <functional>
#include <string>

// Key is the typed character as an 8-bit code: Return, keypad Enter, Shift+Enter and Ctrl+M give
// 13, Ctrl+Enter 10 (Alt+Enter types nothing), Backspace 8, Escape 27, Ctrl+A to Ctrl+Z 1 to 26
// (Ctrl+J is 10, Ctrl+M 13), printable ASCII itself, and any other character its byte in the ANSI
// code page on Windows, '?' on Linux (where it has no single byte in UTF-8). Keys that type
// nothing (arrows, Tab, Alt+letter) raise no event.
using TKeyPressEvent = std::function<void(TObject* Sender, char Key)>;

// A single-line edit box.
class TEdit : public TControl {
public:
    TEdit(const TForm& owner, const std::string& name);

    std::string Text() const;
    // Replaces the contents; a text the box already holds leaves it as it is.
    void SetText(const std::string& text);

    // Called for each typed character before the box acts on it: the backend raises it from the
    // toolkit's own key event (see RaiseOnKeyPress in vcl/Backend.h and docs/tour.md).
    TKeyPressEvent OnKeyPress;

private:
    void SetShownText(const std::string& text); // each backend's own
};
