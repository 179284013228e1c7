#pragma once

// The quiz window made as the program makes it, driven as a person would: keys typed into the
// answer box, buttons clicked, the close box, and every message box closed with its OK button.
// One implementation per backend (QtDriver.cpp, Win32Driver.cpp, NullDriver.cpp), so the quiz's
// own tests (tst_quiz.cpp, tst_randomplay.cpp) are written once and run on each.

#include "../Capitals.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Keys other than plain characters.
enum class TKey {
    Return,
    KeypadEnter,
    CtrlM,
    Backspace,
    Home,
    End,
    Delete,
    CtrlJ,
    Escape,
    AltX,
    AltQ
};

struct TSeenBox {
    std::string caption;
    std::string text; // as UTF-8
    bool errorIcon = false;
};

// What a failing save is made to meet. The first two fail every system call of a save; the others
// one step of the POSIX route, where only a POSIX system's drivers offer them (Offers).
enum class TSaveFault {
    AccessDenied,
    DiskFull,
    ReplaceRefused,           // Score.txt cannot be renamed over, as a mount point
    DirectorySyncUnsupported, // the directory cannot be synced, as in a shared folder
    DirectorySyncFails,       // the directory's sync fails: the new file may not last
};

enum class TLoopEnd { Terminated, Any };

class QuizDriver {
public:
    static constexpr int StillRunning = -1; // the loop did not end by itself

    explicit QuizDriver(const std::vector<std::string>& arguments = {});
    ~QuizDriver();
    QuizDriver(const QuizDriver&) = delete;
    QuizDriver& operator=(const QuizDriver&) = delete;

    // Texts as UTF-8, whatever the system's character set.
    std::string caption(const std::string& label) const;
    std::string answerText() const;
    bool enabled(const std::string& control) const;
    std::string question() const { return caption("laQuestion"); }

    void type(const std::string& text); // each character as its key, into the answer box
    void press(TKey key);
    void answer(const std::string& text, TKey confirm = TKey::Return) {
        type(text);
        press(confirm);
    }
    void answerRight() { answer(RightAnswerFor(question())); }
    void answerWrong() { answer("x"); } // no city starts with x
    // Presses Enter `count` times faster than the program takes them: all are queued first.
    void typeAhead(int count);
    void paste(const std::string& text); // at the cursor, as one piece: no key for each character
    void click(const std::string& button);
    void closeWindow(); // the title bar's close box
    bool windowShown() const;

    // Runs the program's message loop with `action` as its first event and returns the loop's
    // status: with TLoopEnd::Terminated, StillRunning at once when the action did not end it.
    int run(const std::function<void()>& action, TLoopEnd end = TLoopEnd::Terminated);

    const std::vector<TSeenBox>& boxes() const;
    int saves() const; // files put in place since the driver was made
    // While set, every system call of a save fails as `fault` would.
    void failSaves(bool fail, TSaveFault fault = TSaveFault::AccessDenied);
    static std::string FaultText(TSaveFault fault); // what the error box then says
    static bool Offers(TSaveFault fault);

    struct Backend;

private:
    std::unique_ptr<Backend> backend_;
};
