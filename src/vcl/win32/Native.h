#pragma once

// What stands behind the layer's objects on Windows; for the Win32 backend's own files only.
// Every window is an ANSI one: text crosses as bytes in the ANSI code page, untouched.

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Control.h"
#include "vcl/Form.h"

#include <windows.h>

#include <string>
#include <vector>

class TButton;
class TEdit;

struct TApplication::Native {
    Native();
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    HRESULT com = E_FAIL; // COM on the UI thread, for the accessibility annotations
};

struct TControl::Native {
    HWND hwnd = nullptr;            // destroyed with the control
    TForm::Native* owner = nullptr; // the form whose child it is
    HFONT ownFont = nullptr;        // from SetFont; until then the form's font is used
    bool autoSize = false;          // labels: sized to their caption
    std::string caption;            // labels: what they show
    WNDPROC classProc = nullptr;    // edit boxes: the EDIT class's procedure behind ours
    TButton* button = nullptr;      // buttons: raises OnClick on BN_CLICKED
    TEdit* edit = nullptr;          // edit boxes: raises OnKeyPress on each WM_CHAR
    std::string accessibleName;
};

struct TForm::Native {
    HWND hwnd = nullptr;                     // destroyed with the form
    HFONT font = nullptr;                    // from SetFont; the default GUI font until then
    std::vector<TControl::Native*> controls; // its children, in the order they were made
    HWND focus = nullptr;                    // the control to focus when the form is next activated
    const TForm* form = nullptr;             // the form it stands behind
    HWND liveRegion = nullptr;               // once it announces; destroyed with the form
};

// The window message a form posts itself once activated, to tell a waiting message after what a
// screen reader says for the activation and the focus.
constexpr UINT ActivatedMessage = WM_APP + 1;

// The system DPI and the design's 96-dpi pixels scaled to it.
int ScreenDpi();
int Scaled(int designPixels);

// A font of that face and point size for the screen, to be deleted by its holder.
HFONT MakeFont(const std::string& family, int points);
// The font a control draws with: its own, or else its form's.
HFONT FontOf(const TControl::Native& control);

// Makes a child control of the window class on the form, in the form's font.
std::unique_ptr<TControl::Native> MakeControl(const TForm& owner, const char* windowClass,
                                              DWORD style, DWORD exStyle = 0);

// Sizes a label to its caption in its font, keeping its top-left corner.
void FitLabel(TControl::Native& label);

// What a screen reader calls a control: the name it was given, and for a label with a name its
// caption after it ("Score 40"), since screen readers' review reads the name, not a description.
std::string AccessibleName(const TControl::Native& control);

// Whether the window is one of our forms (and not, say, a message box).
bool IsForm(HWND window);

// Whether the message is a key's, the mouse's or the frame's.
bool IsInput(UINT message);

// Hands one message to its window as the application's loop does: once the program is ending,
// input is dropped; keys for a form go first to the dialog manager (Tab, Alt+letter).
void DispatchInLoop(MSG& message);
