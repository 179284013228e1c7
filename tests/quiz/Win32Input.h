#pragma once

// What a person does to Win32 windows, for the Windows tests: keys and clicks posted to the real
// windows and taken through the program's own dispatch (dialog manager, TranslateMessage, the
// window procedures), and message boxes closed with their OK button.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

std::string ToAnsi(const std::string& utf8);
std::string FromAnsi(const std::string& ansi);
std::string WindowText(HWND window); // as the window gives it: ANSI

// Takes every message waiting, as the program's loop would; stops at the loop's end.
void Pump();

// Runs the program's message loop with `action` as its first event and returns the loop's exit
// status, or -99 when it has not ended after `timeoutMs`. With `stillRunning`, a loop that the
// action did not ask to end stops at once with that status.
int RunLoop(const std::function<void()>& action, UINT timeoutMs,
            std::optional<int> stillRunning = std::nullopt);

struct TModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// One key pressed and released at `target`, the modifiers held in the keyboard state that
// TranslateMessage and the dialog manager read.
void PostKey(HWND target, UINT virtualKey, TModifiers held = {}, bool extended = false);
// A click where a person would aim it: the centre of `control`, landing on whatever the mouse
// finds there in `form` (not on a disabled button).
void PostClick(HWND form, HWND control);

struct TWin32Box {
    std::string caption; // ANSI, as shown
    std::string text;
    bool icon = false;
    HWND owner = nullptr;
    bool ownerEnabled = true; // while the box was up
    POINT centre{};           // of the box, as shown
    POINT screenCentre{};     // of its screen's work area
};

// While it lives, notes every message box of this thread once it is up and clicks its OK
// button, from a timer that runs inside the box's own loop.
class TBoxCloser {
public:
    TBoxCloser();
    ~TBoxCloser();
    TBoxCloser(const TBoxCloser&) = delete;
    TBoxCloser& operator=(const TBoxCloser&) = delete;
    const std::vector<TWin32Box>& seen() const { return seen_; }

private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) noexcept;
    UINT_PTR timer_ = 0;
    HWND last_ = nullptr;
    std::vector<TWin32Box> seen_;
    TBoxCloser* previous_;
    static inline TBoxCloser* current_ = nullptr;
};
