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
class TLabel;

struct TApplication::Native {
    Native();
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
};

// A form's windows are made when it is first shown, each with its final text, place, font and
// state: until then the neutral objects keep the place, the enabled state, the accessible name
// and a label's caption, and the rest is kept here. Once made, each setter acts on the window at
// once.
struct TControl::Native {
    HWND hwnd = nullptr;               // made with its form's window; destroyed with the control
    const TControl* control = nullptr; // the object it stands behind
    TForm::Native* owner = nullptr;    // the form whose child it is
    const char* windowClass = "";      // what the window is made as
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    void (*made)(Native& control) = nullptr; // what its kind does to the window once made
    std::string text;                        // buttons and edit boxes: their text until made
    HFONT ownFont = nullptr;                 // from SetFont; until then the form's font is used
    const TLabel* label = nullptr;           // labels: sized to their caption
    WNDPROC classProc = nullptr;             // edit boxes: the EDIT class's procedure behind ours
    TButton* button = nullptr;               // buttons: raises OnClick on BN_CLICKED
    TEdit* edit = nullptr;                   // edit boxes: raises OnKeyPress on each WM_CHAR
};

struct TForm::Native {
    HWND hwnd = nullptr;                     // made at the first Show; destroyed with the form
    std::string className;                   // "T" + the form's name
    std::string caption;                     // until made
    RECT bounds{};                           // until made, once placed: the outer rectangle
    bool placed = false;                     // false: where and how big the system likes
    HFONT font = nullptr;                    // from SetFont; the default GUI font until then
    std::vector<TControl::Native*> controls; // its children, in the order they were made
    std::vector<TControl::Native*> tabOrder; // until made: the ones that go first, in this order
    HWND focus = nullptr;                    // the control to focus when the form is next activated
    const TForm* form = nullptr;             // the form it stands behind
    bool announces = false;                  // it has a live region, made with its window
    HWND liveRegion = nullptr;               // destroyed with the form
    bool annotated = false;                  // screen readers' names given to its windows
};

// The window message a form posts itself once activated, to tell a waiting message after what a
// screen reader says for the activation and the focus.
constexpr UINT ActivatedMessage = WM_APP + 1;

// The system DPI and the design's 96-dpi pixels scaled to it.
int ScreenDpi();
int Scaled(int designPixels);
RECT ScaledRect(const TDesignRect& bounds); // the corners scaled, so that neighbours still meet

// A font of that face and point size for the screen, to be deleted by its holder.
HFONT MakeFont(const std::string& family, int points);
// The font a control draws with: its own, or else its form's.
HFONT FontOf(const TControl::Native& control);

// A child control of the window class on the form, in the form's font; its window is made at
// once if the form's is, else with it. `made` is run on the window once it exists.
std::unique_ptr<TControl::Native> MakeControl(const TForm& owner, const char* windowClass,
                                              DWORD style, DWORD exStyle = 0,
                                              void (*made)(TControl::Native&) = nullptr);
// Makes the control's window on its form's, with everything kept for it so far, at the bottom of
// the Z order. Labels are measured on `dc`, any DC of the screen.
void MakeControlWindow(TControl::Native& control, HDC dc);

// A label's caption in its font: as wide as the text, as high as a line.
SIZE CaptionExtent(const TControl::Native& label, HDC dc);
// Sizes a label's window to its caption in its font, keeping its top-left corner.
void FitLabel(TControl::Native& label);

// Makes the form's live region, the last of its children.
void MakeLiveRegion(TForm::Native& form);

// Gives screen readers the names of the form's windows and marks its live region, starting COM
// and the annotation service for it; once a screen reader is active, and only once per form.
void AnnotateForm(TForm::Native& form);

// Whether the window is one of our forms (and not, say, a message box).
bool IsForm(HWND window);

// Whether the message is a key's, the mouse's or the frame's.
bool IsInput(UINT message);

// Hands one message to its window as the application's loop does: once the program is ending,
// input is dropped; keys for a form go first to the dialog manager (Tab, Alt+letter).
void DispatchInLoop(MSG& message);
