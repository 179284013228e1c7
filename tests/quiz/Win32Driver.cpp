// The quiz driven on Windows, through Win32Input's keys, clicks and box closer.

#include "QuizDriver.h"
#include "Win32Input.h"

#include "MelquizU1.h"
#include "rtl/win32/Params.h"
#include "rtl/win32/Sys.h"
#include "vcl/win32/Native.h"

#include <utility>

namespace {
// Joins the program path and the arguments into one string that InitParamsFromCommandLine can
// split again. An argument with a space must be quoted to come back whole: {"Ann Lee"} gives the
// quoted path, a space, then "Ann Lee" in quotes, while {"Ann"} stays bare.
std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line = "\"C:\\Melquiz\\Melquiz.exe\"";
    for (const std::string& argument : arguments) {
        // An empty argument needs its quotes too, or it would vanish among the spaces.
        const bool quote = argument.empty() || argument.find(' ') != std::string::npos;
        line.append(quote ? " \"" : " ");
        line.append(ToAnsi(argument));
        if (quote)
            line.push_back('"');
    }
    return line;
}

} // namespace

struct QuizDriver::Backend {
    explicit Backend(const std::vector<std::string>& arguments) {
        // The parameters go in before the form exists, so whatever the form reads of them while
        // being made belongs to this test.
        InitParamsFromCommandLine(commandLine(arguments));
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
        form->Show(); // a person sees the window, and clicks land on what is shown
        Pump();
    }
    // The hook holds a plain pointer to this object. This body runs before the members are
    // destroyed, so no hooked call can reach a half-destroyed backend.
    ~Backend() { SetFaultHook(nullptr); }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    HWND window() const { return NativeOf(*form).hwnd; }
    // Returns a null handle for a name not in the table. IsWindowEnabled answers FALSE for null,
    // so a misspelt name reads as a disabled control.
    HWND control(const std::string& name) const {
        TMelquizF1& f = *form;
        const std::pair<const char*, TControl*> controls[] = {
            {"laQuestion", &f.laQuestion},
            {"eUsersAnswer", &f.eUsersAnswer},
            {"laMessages", &f.laMessages},
            {"laUser", &f.laUser},
            {"laQsDone", &f.laQsDone},
            {"laScore", &f.laScore},
            {"buQuit", &f.buQuit},
            {"buSaveScore", &f.buSaveScore},
            {"laTxtQsDone", &f.laTxtQsDone},
            {"laTxtScore", &f.laTxtScore},
            {"laDebugAidWarning", &f.laDebugAidWarning},
            {"laDebugAidWarning2", &f.laDebugAidWarning2},
            {"Label1", &f.Label1}};
        for (const auto& [controlName, object] : controls) {
            if (name == controlName)
                return NativeOf(*object).hwnd;
        }
        return nullptr;
    }
    HWND answerBox() const { return control("eUsersAnswer"); }

    std::unique_ptr<TMelquizF1> form;
    // Members are built before the constructor's body runs, so the closer is already at work when
    // the form is made; it is also destroyed before the form.
    TBoxCloser closer;
    // Mutable because the const boxes() refills it and hands out a reference to it.
    mutable std::vector<TSeenBox> seen;
    int saves = 0;
    int failWith = 0;
};

QuizDriver::QuizDriver(const std::vector<std::string>& arguments)
    : backend_(std::make_unique<Backend>(arguments)) {
    // While failWith is set, each hooked call is refused and the hook returns before the count, so
    // a refused save adds nothing to saves.
    SetFaultHook([backend = backend_.get()](TSysCall call) {
        if (backend->failWith != 0)
            return backend->failWith;
        if (call == TSysCall::Move)
            ++backend->saves;
        return 0;
    });
}

// Defined here, where Backend is a complete type, as unique_ptr needs to delete it.
QuizDriver::~QuizDriver() = default;

std::string QuizDriver::caption(const std::string& label) const {
    return FromAnsi(WindowText(backend_->control(label)));
}

std::string QuizDriver::answerText() const {
    return FromAnsi(WindowText(backend_->answerBox()));
}

bool QuizDriver::enabled(const std::string& control) const {
    return IsWindowEnabled(backend_->control(control)) != FALSE;
}

// A person puts the cursor in the box before typing there, which gives it the keyboard: a key
// posted to the box while a button has the focus would meet the dialog manager as no real key
// can.
void QuizDriver::type(const std::string& text) {
    HWND box = backend_->answerBox();
    if (IsWindowEnabled(box) == FALSE)
        return; // a disabled box takes no keys
    SetFocus(box);
    // Converted first, so that one loop step is one ANSI character: an accented letter of two
    // UTF-8 bytes is typed once where the code page has it.
    for (const char ch : ToAnsi(text)) {
        // The low byte is the virtual key and the high byte the shift state, with -1 for no key.
        // On a US layout 'B' gives 0x0142: key 0x42 with Shift. A state with Ctrl or Alt in it, as
        // AltGr characters have, takes the WM_CHAR branch.
        const SHORT key = VkKeyScanA(ch);
        const auto shiftState = static_cast<unsigned>(key) >> 8;
        if (key != -1 && (shiftState & ~1U) == 0) {
            PostKey(box, static_cast<UINT>(key & 0xFF), {.shift = (shiftState & 1U) != 0});
        } else { // no key of its own on this keyboard: the character as an input method sends it
            // The cast keeps a byte such as 0xE9 from being sign-extended into a different
            // character code.
            PostMessageA(box, WM_CHAR, static_cast<unsigned char>(ch), 1);
            Pump();
        }
    }
}

void QuizDriver::press(TKey key) {
    HWND box = backend_->answerBox();
    if (IsWindowEnabled(box) != FALSE)
        SetFocus(box);
    switch (key) {
    case TKey::Return:
        return PostKey(box, VK_RETURN);
    case TKey::KeypadEnter:
        // Both Enter keys share VK_RETURN; the extended flag tells the keypad's apart. For Home,
        // End and Delete the flag means the dedicated keys, not the keypad's.
        return PostKey(box, VK_RETURN, {}, true);
    case TKey::CtrlM:
        return PostKey(box, 'M', {.ctrl = true});
    case TKey::Backspace:
        return PostKey(box, VK_BACK);
    case TKey::Home:
        return PostKey(box, VK_HOME, {}, true);
    case TKey::End:
        return PostKey(box, VK_END, {}, true);
    case TKey::Delete:
        return PostKey(box, VK_DELETE, {}, true);
    case TKey::CtrlJ:
        return PostKey(box, 'J', {.ctrl = true});
    case TKey::Escape:
        return PostKey(box, VK_ESCAPE);
    case TKey::AltX:
        return PostKey(box, 'X', {.alt = true});
    case TKey::AltQ:
        return PostKey(box, 'Q', {.alt = true});
    }
}

// Replaces the selection, or inserts at the caret, without any key message. The message is sent,
// not posted, because the text lives only until this function returns.
void QuizDriver::paste(const std::string& text) {
    const std::string ansi = ToAnsi(text);
    SendMessageA(backend_->answerBox(), EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(ansi.c_str()));
}

void QuizDriver::typeAhead(int count) {
    HWND box = backend_->answerBox();
    const auto scan = static_cast<LPARAM>(MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
    // All the pairs are queued before any is handled, which is what typing ahead means; pumping
    // inside the loop would lose that.
    for (int i = 0; i < count; ++i) {
        PostMessageA(box, WM_KEYDOWN, VK_RETURN, 1 | scan);
        // Bits 30 and 31 mark the key as previously down and now going up, as a real release does.
        PostMessageA(box, WM_KEYUP, VK_RETURN,
                     1 | scan | (1L << 30) | static_cast<LPARAM>(1UL << 31));
    }
    Pump();
}

void QuizDriver::click(const std::string& button) {
    PostClick(backend_->window(), backend_->control(button));
}

void QuizDriver::closeWindow() {
    // Takes the route of the close box through the window procedure, instead of destroying the
    // window directly.
    PostMessageA(backend_->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
}

bool QuizDriver::windowShown() const {
    return IsWindowVisible(backend_->window()) != FALSE;
}

int QuizDriver::run(const std::function<void()>& action, TLoopEnd end) {
    // With Terminated, a loop that was not asked to end returns StillRunning at once; otherwise it
    // gets up to 20 seconds to finish by itself, as after a closed window.
    return RunLoop(action, 20000,
                   end == TLoopEnd::Terminated ? std::optional<int>(StillRunning) : std::nullopt);
}

// Rebuilt on each call, so a reference kept from an earlier call shows the new contents.
const std::vector<TSeenBox>& QuizDriver::boxes() const {
    backend_->seen.clear();
    for (const TWin32Box& box : backend_->closer.seen())
        backend_->seen.push_back({FromAnsi(box.caption), FromAnsi(box.text), box.icon});
    return backend_->seen;
}

int QuizDriver::saves() const {
    return backend_->saves;
}

void QuizDriver::failSaves(bool fail, TSaveFault fault) {
    // The fault matters only when `fail` is true; failSaves(false) gives 0, which lets calls
    // through again.
    backend_->failWith = !fail                           ? 0
                         : fault == TSaveFault::DiskFull ? ERROR_DISK_FULL
                                                         : ERROR_ACCESS_DENIED;
}

std::string QuizDriver::FaultText(TSaveFault fault) {
    // 112 is ERROR_DISK_FULL, the code failSaves injects.
    return fault == TSaveFault::DiskFull ? "I/O error 112." : "File access denied.";
}

// The rest are steps of the POSIX route.
bool QuizDriver::Offers(TSaveFault fault) {
    return fault == TSaveFault::AccessDenied || fault == TSaveFault::DiskFull;
}
