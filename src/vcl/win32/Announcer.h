#pragma once

// Messages for screen readers; for the Win32 backend's own files only.

#include "vcl/Control.h"

#include <windows.h>

#include <string>
#include <vector>

// A form's way of telling a screen reader a short message: a live region, a static text of no
// size (never drawn, never focused, still visible to assistive technologies) whose text becomes
// the message, announced with the live-region event: the way Windows gives Win32 windows for it,
// which Narrator reads through UI Automation.
class Announcer {
public:
    // Makes the live region on the form; the captions of these labels are what is told.
    void setLabels(HWND form, const std::vector<const TControl::Native*>& labels);
    // Notes that a label's caption was set, for the next message, if it is one of them.
    void captionSet(const TControl::Native& label);
    // The label is going away.
    void forget(const TControl::Native& label);
    void add(const std::string& text);
    // The message gathered since the last call, in order, or nothing.
    std::string take();
    // Tells the gathered message at once when the form is the active window; otherwise once it
    // is activated, after what a screen reader says for the window and its focus.
    void tell();
    void activated();
    void deliver();

    HWND region() const { return region_; }
    // Milliseconds until the last message told has had time to be spoken.
    ULONGLONG speakingFor() const;

    // The window message a form passes on to deliver() after its activation.
    static constexpr UINT DeliverMessage = WM_APP + 1;

private:
    struct Entry {
        const TControl::Native* label;
        bool set = false;
    };
    HWND form_ = nullptr;
    HWND region_ = nullptr; // destroyed with the form
    std::vector<Entry> labels_;
    std::vector<std::string> texts_;
    std::string pending_;
    ULONGLONG speakingUntil_ = 0; // GetTickCount64's time
};

// For the end of the program: delivers every shown form's message still waiting, and gives the
// milliseconds until all that was told has had time to be spoken.
ULONGLONG TimeToSpeak();
