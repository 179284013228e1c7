#pragma once

// Messages for screen readers, the same on every backend; for the layer's own files only.

#include <chrono>
#include <string>
#include <vector>

class TForm;
class TLabel;

// A form's messages for screen readers: which labels are told, the message gathered from them
// and from Announce, when it is told, and how long it takes to speak. The backend only hands a
// message to the screen reader (TellScreenReader) and says when its window is active.
class TAnnouncer {
public:
    explicit TAnnouncer(const TForm& form);
    ~TAnnouncer();
    TAnnouncer(const TAnnouncer&) = delete;
    TAnnouncer& operator=(const TAnnouncer&) = delete;

    void SetLabels(std::vector<const TLabel*> labels);
    void Add(const std::string& text);
    // Tells what was gathered since the last call, once the form is the active window, so that it
    // comes after what a screen reader says for the window and its focus, which would cut it short.
    void Tell();
    // The form has been activated and its focus given; a message waiting for that goes now.
    void Activated();

    // Notes that a label's caption was set, for the message of its form, if it is announced there.
    static void CaptionSet(const TLabel& label);
    // The label is going away.
    static void Forget(const TLabel& label);
    // Tells every form's gathered message; see MakeAnnouncements.
    static void TellAll();
    // Keeps the program up, its windows shown and taking no input, until the last message has had
    // time to be spoken: a screen reader stops speaking for a program whose window has gone. Only
    // while a screen reader is active, and for a few seconds at most; the wait ends at once when
    // the backend's wait says the program was asked to end.
    static void LingerWhileSpeaking();

private:
    using TClock = std::chrono::steady_clock;

    std::string take();
    void deliver();
    bool waiting() const { return !pending_.empty(); }

    struct TEntry {
        const TLabel* label;
        bool set = false;
    };
    const TForm& form_;
    std::vector<TEntry> labels_;
    std::vector<std::string> texts_;
    std::string pending_;           // gathered, not yet told: the window was not active
    TClock::time_point speaking_{}; // until the last message told has had time to be spoken

    static inline std::vector<TAnnouncer*> all_; // one for each form that announces
};
