// The quiz driven on the web backend, in the page: keys go to the answer box as the browser's
// keydown events, buttons are clicked, every box is closed with its OK button, and everything is
// read back from the page's elements.

#include "QuizDriver.h"

#include "MelquizU1.h"
#include "PageReading.h"
#include "WebBackend.h"
#include "rtl/Params.h"
#include "rtl/SysFault.h"
#include "rtl/emscripten/Sys.h"

#include <emscripten.h>

#include <cerrno>
#include <stdexcept>

namespace {
// clang-format off
// A key pressed in the element, as the browser raises it.
EM_JS(void, keyDown, (const char* selector, const char* key, const char* code, int modifiers), {
    const target = document.querySelector(UTF8ToString(selector));
    target.dispatchEvent(new KeyboardEvent('keydown', {
        key: UTF8ToString(key), code: UTF8ToString(code), bubbles: true, cancelable: true,
        altKey: (modifiers & 1) !== 0, ctrlKey: (modifiers & 2) !== 0,
        shiftKey: (modifiers & 8) !== 0}));
});
// What the browser does itself with the editing keys the program never sees: 0 Delete, 1 Home,
// 2 End.
EM_JS(void, editKey, (const char* selector, int key), {
    const edit = document.querySelector(UTF8ToString(selector));
    if (edit.disabled) return;
    if (key === 1) edit.setSelectionRange(0, 0);
    else if (key === 2) edit.setSelectionRange(edit.value.length, edit.value.length);
    else edit.setRangeText("", edit.selectionStart,
                           Math.min(edit.value.length, edit.selectionEnd + 1), 'end');
});
// A paste: the text at the cursor in one piece, with no key.
EM_JS(void, pasteInto, (const char* selector, const char* text), {
    const edit = document.querySelector(UTF8ToString(selector));
    if (!edit.disabled)
        edit.setRangeText(UTF8ToString(text), edit.selectionStart, edit.selectionEnd, 'end');
});
EM_JS(void, clickOn, (const char* selector), {
    document.querySelector(UTF8ToString(selector)).click();
});
EM_JS(char*, shownText, (const char* selector), {
    const element = document.querySelector(UTF8ToString(selector));
    return allocateUTF8(element.tagName === 'INPUT' ? element.value : element.textContent);
});
EM_JS(int, shownEnabled, (const char* selector), {
    const element = document.querySelector(UTF8ToString(selector));
    return element.disabled || element.getAttribute('aria-disabled') === 'true' ? 0 : 1;
});
// clang-format on

std::string selectorOf(const std::string& control) {
    return "#melquiz-desktop [data-name=\"" + control + "\"]";
}

const std::string answerBox = selectorOf("eUsersAnswer");

void pressKey(const char* key, const char* code, int modifiers = 0) {
    keyDown(answerBox.c_str(), key, code, modifiers);
    DispatchQueued();
}
} // namespace

struct QuizDriver::Backend {
    explicit Backend(const std::vector<std::string>& arguments) {
        std::vector<const char*> argv{"Melquiz"};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        InitParams(static_cast<int>(argv.size()), argv.data());
        WatchPageBoxes(true);
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
        form->Show(); // a person sees the window, and types into what is shown
        DispatchQueued();
    }
    ~Backend() {
        SetFaultHook(nullptr);
        WatchPageBoxes(false);
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    std::unique_ptr<TMelquizF1> form;
    std::vector<TSeenBox> seen;
    int saves = 0;
    int failWith = 0;
};

QuizDriver::QuizDriver(const std::vector<std::string>& arguments)
    : backend_(std::make_unique<Backend>(arguments)) {
    Backend* backend = backend_.get();
    SetFaultHook([backend](TSysCall call) {
        if (backend->failWith != 0)
            return backend->failWith;
        if (call == TSysCall::Rename)
            ++backend->saves;
        return 0;
    });
}

QuizDriver::~QuizDriver() = default;

std::string QuizDriver::caption(const std::string& label) const {
    return Taken(shownText(selectorOf(label).c_str()));
}

std::string QuizDriver::answerText() const {
    return Taken(shownText(answerBox.c_str()));
}

bool QuizDriver::enabled(const std::string& control) const {
    return shownEnabled(selectorOf(control).c_str()) != 0;
}

void QuizDriver::type(const std::string& text) {
    // Each character as one key; the browser's key names are whole characters.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = 1;
        while (at + size < text.size() &&
               (static_cast<unsigned char>(text[at + size]) & 0xC0) == 0x80)
            ++size;
        const std::string character = text.substr(at, size);
        pressKey(character.c_str(), "");
        at += size;
    }
}

void QuizDriver::press(TKey key) {
    switch (key) {
    case TKey::Return:
        return pressKey("Enter", "Enter");
    case TKey::KeypadEnter:
        return pressKey("Enter", "NumpadEnter");
    case TKey::CtrlM:
        return pressKey("m", "KeyM", 2);
    case TKey::Backspace:
        return pressKey("Backspace", "Backspace");
    case TKey::Home:
        return editKey(answerBox.c_str(), 1);
    case TKey::End:
        return editKey(answerBox.c_str(), 2);
    case TKey::Delete:
        return editKey(answerBox.c_str(), 0);
    case TKey::CtrlJ:
        return pressKey("j", "KeyJ", 2);
    case TKey::Escape:
        return pressKey("Escape", "Escape");
    case TKey::AltX:
        return pressKey("x", "KeyX", 1);
    case TKey::AltQ:
        return pressKey("q", "KeyQ", 1);
    }
}

void QuizDriver::paste(const std::string& text) {
    pasteInto(answerBox.c_str(), text.c_str());
}

void QuizDriver::typeAhead(int count) {
    for (int i = 0; i < count; ++i)
        keyDown(answerBox.c_str(), "Enter", "Enter", 0);
    DispatchQueued();
}

void QuizDriver::click(const std::string& button) {
    clickOn(selectorOf(button).c_str());
    DispatchQueued();
}

void QuizDriver::closeWindow() {
    if (!IsShown(*backend_->form)) // a person sees the window before closing it
        backend_->form->Show();
    clickOn("#melquiz-desktop .melquiz-form:not([hidden]) .melquiz-close");
    DispatchQueued();
}

bool QuizDriver::windowShown() const {
    return IsShown(*backend_->form);
}

int QuizDriver::run(const std::function<void()>& action, TLoopEnd end) {
    PostCall([&action, end] {
        action();
        if (end == TLoopEnd::Terminated && !Application().Terminated())
            EndMessageLoopWith(StillRunning);
    });
    return Application().Run();
}

const std::vector<TSeenBox>& QuizDriver::boxes() const {
    std::vector<TSeenBox>& seen = backend_->seen;
    seen.clear();
    for (const TPageBox& box : PageBoxesSeen())
        seen.push_back({box.caption, box.text, box.errorIcon});
    return seen;
}

int QuizDriver::saves() const {
    return backend_->saves;
}

void QuizDriver::failSaves(bool fail, TSaveFault fault) {
    backend_->failWith = !fail ? 0 : fault == TSaveFault::DiskFull ? ENOSPC : EACCES;
}

// A save in the browser has no rename over a mount point or directory to sync: only the two
// faults every system has.
bool QuizDriver::Offers(TSaveFault fault) {
    return fault == TSaveFault::AccessDenied || fault == TSaveFault::DiskFull;
}

// Emscripten's error numbers are WASI's: a full store is not Linux's 28.
std::string QuizDriver::FaultText(TSaveFault fault) {
    return fault == TSaveFault::DiskFull ? "I/O error " + std::to_string(ENOSPC) + "."
                                         : "File access denied.";
}
