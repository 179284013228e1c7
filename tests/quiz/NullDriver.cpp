// The quiz driven on the null backend: its events raised as a person's keys and clicks would
// raise them, and everything read back from what the backend keeps.

#include "QuizDriver.h"

#include "PosixSaveFaults.h"

#include "MelquizU1.h"
#include "NullBackend.h"
#include "rtl/Params.h"
#include "rtl/Text.h"

#include <stdexcept>

// The destructor body runs before the members go, so the box watcher is off before `seen` is
// destroyed. Among the members `saves` goes first, taking its fault hook down while the form still
// exists; it is also made before the constructor body runs, so saves during creation count.
struct QuizDriver::Backend {
    explicit Backend(const std::vector<std::string>& arguments) {
        // The program name fills argv[0], so one argument gives a count of 2. The parameters are
        // set before the form is created.
        std::vector<const char*> argv{"Melquiz"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        InitParams(static_cast<int>(argv.size()), argv.data());
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
        form->Show(); // a person sees the window, and types into what is shown
        DispatchQueued();
    }
    ~Backend() { WatchBoxes(nullptr); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Finds a control by its name with a linear scan; an unknown name throws, so a misspelt name
    // in a test stops it there.
    TControl::Native& control(const std::string& name) const {
        for (TControl::Native* control : NativeOf(*form).controls) {
            if (control->name == name)
                return *control;
        }
        throw std::invalid_argument("no control " + name);
    }
    TEdit& answerBox() const { return form->eUsersAnswer; }

    std::unique_ptr<TMelquizF1> form;
    std::vector<TSeenBox> seen;
    TPosixSaves saves;
};

TPosixSaves& PosixSavesOf(QuizDriver::Backend& backend) {
    return backend.saves;
}

QuizDriver::QuizDriver(const std::vector<std::string>& arguments)
    : backend_(std::make_unique<Backend>(arguments)) {
    Backend* backend = backend_.get();
    WatchBoxes([backend](const TNullBox& box) {
        backend->seen.push_back({box.caption, box.text, box.kind == TBoxKind::Error});
    });
}

QuizDriver::~QuizDriver() = default;

std::string QuizDriver::caption(const std::string& label) const {
    return backend_->control(label).text;
}

std::string QuizDriver::answerText() const {
    return backend_->answerBox().Text();
}

bool QuizDriver::enabled(const std::string& control) const {
    return backend_->control(control).control->Enabled();
}

void QuizDriver::type(const std::string& text) {
    // Goes through the text by whole UTF-8 characters: "aé" is 3 bytes but two keys, of 1 and 2
    // bytes.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size = FirstCharSize(std::string_view(text).substr(at));
        TypeCharacter(backend_->answerBox(), std::string_view(text).substr(at, size));
        at += size;
    }
}

void QuizDriver::press(TKey key) {
    TEdit& box = backend_->answerBox();
    // The first three keys all arrive as a carriage return; keys that yield no character go
    // through PressEditKey instead.
    switch (key) {
    case TKey::Return:
    case TKey::KeypadEnter:
    case TKey::CtrlM:
        return TypeCharacter(box, "\r");
    case TKey::Backspace:
        return TypeCharacter(box, "\b");
    case TKey::Home:
        return PressEditKey(box, TNullEditKey::Home);
    case TKey::End:
        return PressEditKey(box, TNullEditKey::End);
    case TKey::Delete:
        return PressEditKey(box, TNullEditKey::Delete);
    case TKey::CtrlJ:
        return TypeCharacter(box, "\n");
    case TKey::Escape:
        return TypeCharacter(box, "\x1b");
    case TKey::AltX:
    case TKey::AltQ:
        static_cast<void>(PressAccelerator(*backend_->form, key == TKey::AltX ? 'x' : 'q'));
        return;
    }
}

void QuizDriver::paste(const std::string& text) {
    TControl::Native& box = NativeOf(backend_->answerBox());
    // Writes straight into the stored text, so no key is raised. The cursor counts bytes: pasting
    // "é" moves it by 2.
    box.text.insert(box.cursor, text);
    box.cursor += text.size();
}

void QuizDriver::typeAhead(int count) {
    for (int i = 0; i < count; ++i)
        PostCall([this] { TypeCharacter(backend_->answerBox(), "\r"); }, backend_->form.get());
    DispatchQueued();
}

void QuizDriver::click(const std::string& button) {
    // The cast is unchecked: the name must be that of a button.
    PressButton(static_cast<TButton&>(*backend_->control(button).control));
}

void QuizDriver::closeWindow() {
    if (!IsShown(*backend_->form)) // a person sees the window before closing it
        backend_->form->Show();
    CloseForm(*backend_->form);
}

bool QuizDriver::windowShown() const {
    return IsShown(*backend_->form);
}

int QuizDriver::run(const std::function<void()>& action, TLoopEnd end) {
    // `action` is captured by reference, which holds because the queued call runs inside Run()
    // below. The check comes after it: an action that leaves the program running ends the loop
    // with -1 under Terminated, while under Any the loop goes on until something else ends it.
    PostCall(
        [&action, end] {
            action();
            if (end == TLoopEnd::Terminated && !Application().Terminated())
                EndMessageLoopWith(StillRunning);
        },
        nullptr, false);
    return Application().Run();
}

const std::vector<TSeenBox>& QuizDriver::boxes() const {
    return backend_->seen;
}
