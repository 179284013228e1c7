// The quiz driven on Windows: keys and clicks posted to the real windows and taken through the
// program's own message dispatch (dialog manager, TranslateMessage, the window procedures), and
// message boxes closed by clicking their OK button from a timer that runs inside their loop.

#include "QuizDriver.h"

#include "MelquizU1.h"
#include "rtl/win32/Params.h"
#include "rtl/win32/Sys.h"
#include "vcl/win32/Native.h"

#include <array>
#include <cstring>
#include <utility>

namespace {
std::string convert(const std::string& text, UINT from, UINT to) {
    if (text.empty())
        return {};
    const int wide =
        MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring buffer(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), buffer.data(), wide);
    const int bytes = WideCharToMultiByte(to, 0, buffer.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, buffer.data(), wide, result.data(), bytes, nullptr, nullptr);
    return result;
}
std::string toAnsi(const std::string& utf8) {
    return convert(utf8, CP_UTF8, CP_ACP);
}
std::string fromAnsi(const std::string& ansi) {
    return convert(ansi, CP_ACP, CP_UTF8);
}

std::string windowText(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line = "\"C:\\Melquiz\\Melquiz.exe\"";
    for (const std::string& argument : arguments) {
        const bool quote = argument.empty() || argument.find(' ') != std::string::npos;
        line.append(quote ? " \"" : " ");
        line.append(toAnsi(argument));
        if (quote)
            line.push_back('"');
    }
    return line;
}

// Takes every message waiting, as the program's loop would, and stops at the end of the loop.
void pump() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam)); // for the loop itself to see
            return;
        }
        DispatchInLoop(message);
    }
}

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// One key pressed and released, with the modifiers held in the keyboard state that
// TranslateMessage and the dialog manager read.
void postKey(HWND target, UINT virtualKey, Modifiers held = {}, bool extended = false) {
    std::array<BYTE, 256> state{};
    GetKeyboardState(state.data());
    const std::array<BYTE, 256> before = state;
    auto hold = [&](int key, bool down) { state[static_cast<std::size_t>(key)] = down ? 0x80 : 0; };
    hold(VK_SHIFT, held.shift);
    hold(VK_LSHIFT, held.shift);
    hold(VK_CONTROL, held.ctrl);
    hold(VK_LCONTROL, held.ctrl);
    hold(VK_MENU, held.alt);
    hold(VK_LMENU, held.alt);
    SetKeyboardState(state.data());
    const auto scan = static_cast<LPARAM>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    const LPARAM down = 1 | (scan << 16) | (extended ? 1L << 24 : 0) | (held.alt ? 1L << 29 : 0);
    const LPARAM up = down | (1L << 30) | static_cast<LPARAM>(1UL << 31);
    PostMessageA(target, held.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    pump();
    PostMessageA(target, held.alt ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
    pump();
    std::array<BYTE, 256> after = before;
    SetKeyboardState(after.data());
}

BOOL CALLBACK findBox(HWND window, LPARAM found) noexcept {
    char className[16]{};
    GetClassNameA(window, className, sizeof className);
    if (IsWindowVisible(window) == FALSE || std::strcmp(className, "#32770") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

BOOL CALLBACK findIcon(HWND child, LPARAM found) noexcept {
    char className[16]{};
    GetClassNameA(child, className, sizeof className);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
    if (std::strcmp(className, "Static") == 0 || std::strcmp(className, "STATIC") == 0) {
        if ((style & SS_TYPEMASK) == SS_ICON && SendMessageA(child, STM_GETICON, 0, 0) != 0) {
            *reinterpret_cast<bool*>(found) = true;
            return FALSE;
        }
    }
    return TRUE;
}

// The one driver of the test under way, for the timers' callbacks.
QuizDriver::Backend* current = nullptr;
} // namespace

struct QuizDriver::Backend {
    explicit Backend(const std::vector<std::string>& arguments) {
        InitParamsFromCommandLine(commandLine(arguments));
        form = std::make_unique<TMelquizF1>();
        form->DoCreate();
        form->Show(); // a person sees the window, and clicks land on what is shown
        current = this;
        closerTimer = SetTimer(nullptr, 0, 10, &closeBoxes);
        pump();
    }
    ~Backend() {
        KillTimer(nullptr, closerTimer);
        SetFaultHook(nullptr);
        current = nullptr;
    }
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    HWND window() const { return form->native().hwnd; }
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
                return object->native().hwnd;
        }
        return nullptr;
    }
    HWND answerBox() const { return control("eUsersAnswer"); }

    // Notes each message box once it is up, then clicks its OK button as a person would.
    static void CALLBACK closeBoxes(HWND, UINT, UINT_PTR, DWORD) noexcept {
        if (current == nullptr)
            return;
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &findBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr || box == current->lastBox)
            return;
        current->lastBox = box;
        bool icon = false;
        EnumChildWindows(box, &findIcon, reinterpret_cast<LPARAM>(&icon));
        current->seen.push_back(
            {fromAnsi(windowText(box)), fromAnsi(windowText(GetDlgItem(box, 0xFFFF))), icon});
        PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    }

    std::unique_ptr<TMelquizF1> form;
    UINT_PTR closerTimer = 0;
    HWND lastBox = nullptr;
    std::vector<TSeenBox> seen;
    int saves = 0;
    int failWith = 0;
};

QuizDriver::QuizDriver(const std::vector<std::string>& arguments)
    : backend_(std::make_unique<Backend>(arguments)) {
    SetFaultHook([backend = backend_.get()](TSysCall call) {
        if (backend->failWith != 0)
            return backend->failWith;
        if (call == TSysCall::Move)
            ++backend->saves;
        return 0;
    });
}

QuizDriver::~QuizDriver() = default;

std::string QuizDriver::caption(const std::string& label) const {
    return fromAnsi(windowText(backend_->control(label)));
}

std::string QuizDriver::answerText() const {
    return fromAnsi(windowText(backend_->answerBox()));
}

bool QuizDriver::enabled(const std::string& control) const {
    return IsWindowEnabled(backend_->control(control)) != FALSE;
}

void QuizDriver::type(const std::string& text) {
    HWND box = backend_->answerBox();
    if (IsWindowEnabled(box) == FALSE)
        return; // a disabled box takes no keys
    for (const char ch : toAnsi(text)) {
        const SHORT key = VkKeyScanA(ch);
        const auto shiftState = static_cast<unsigned>(key) >> 8;
        if (key != -1 && (shiftState & ~1U) == 0) {
            postKey(box, static_cast<UINT>(key & 0xFF), {(shiftState & 1U) != 0, false, false});
        } else { // no key of its own on this keyboard: the character as an input method sends it
            PostMessageA(box, WM_CHAR, static_cast<unsigned char>(ch), 1);
            pump();
        }
    }
}

void QuizDriver::press(TKey key) {
    HWND box = backend_->answerBox();
    switch (key) {
    case TKey::Return:
        return postKey(box, VK_RETURN);
    case TKey::KeypadEnter:
        return postKey(box, VK_RETURN, {}, true);
    case TKey::CtrlM:
        return postKey(box, 'M', {false, true, false});
    case TKey::Backspace:
        return postKey(box, VK_BACK);
    case TKey::Home:
        return postKey(box, VK_HOME, {}, true);
    case TKey::Delete:
        return postKey(box, VK_DELETE, {}, true);
    case TKey::CtrlJ:
        return postKey(box, 'J', {false, true, false});
    case TKey::Escape:
        return postKey(box, VK_ESCAPE);
    case TKey::AltX:
        return postKey(box, 'X', {false, false, true});
    }
}

void QuizDriver::typeAhead(int count) {
    HWND box = backend_->answerBox();
    const auto scan = static_cast<LPARAM>(MapVirtualKeyA(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
    for (int i = 0; i < count; ++i) {
        PostMessageA(box, WM_KEYDOWN, VK_RETURN, 1 | scan);
        PostMessageA(box, WM_KEYUP, VK_RETURN,
                     1 | scan | (1L << 30) | static_cast<LPARAM>(1UL << 31));
    }
    pump();
}

void QuizDriver::click(const std::string& button) {
    HWND form = backend_->window();
    RECT bounds{};
    GetWindowRect(backend_->control(button), &bounds);
    const POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    // The click lands on whatever is there for the mouse: not on a disabled button.
    POINT inForm = centre;
    ScreenToClient(form, &inForm);
    HWND target = ChildWindowFromPointEx(form, inForm, CWP_SKIPDISABLED | CWP_SKIPINVISIBLE);
    if (target == nullptr)
        return;
    POINT local = centre;
    ScreenToClient(target, &local);
    const LPARAM at = MAKELPARAM(local.x, local.y);
    PostMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
    pump();
    PostMessageA(target, WM_LBUTTONUP, 0, at);
    pump();
}

void QuizDriver::closeWindow() {
    PostMessageA(backend_->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump();
}

bool QuizDriver::windowShown() const {
    return IsWindowVisible(backend_->window()) != FALSE;
}

namespace {
const std::function<void()>* pendingAction = nullptr;
TLoopEnd pendingEnd = TLoopEnd::Terminated;

void CALLBACK startAction(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    KillTimer(nullptr, timer);
    if (pendingAction == nullptr)
        return;
    const std::function<void()>* action = std::exchange(pendingAction, nullptr);
    (*action)();
    if (pendingEnd == TLoopEnd::Terminated && !Application().Terminated())
        PostQuitMessage(QuizDriver::StillRunning);
}

void CALLBACK giveUp(HWND, UINT, UINT_PTR, DWORD) noexcept {
    PostQuitMessage(-99); // hung
}
} // namespace

int QuizDriver::run(const std::function<void()>& action, TLoopEnd end) {
    pendingAction = &action;
    pendingEnd = end;
    SetTimer(nullptr, 0, 0, &startAction);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, &giveUp);
    const int status = Application().Run();
    KillTimer(nullptr, watchdog);
    return status;
}

const std::vector<TSeenBox>& QuizDriver::boxes() const {
    return backend_->seen;
}

int QuizDriver::saves() const {
    return backend_->saves;
}

void QuizDriver::failSaves(bool fail, TSaveFault fault) {
    backend_->failWith = !fail                           ? 0
                         : fault == TSaveFault::DiskFull ? ERROR_DISK_FULL
                                                         : ERROR_ACCESS_DENIED;
}

std::string QuizDriver::FaultText(TSaveFault fault) {
    return fault == TSaveFault::DiskFull ? "I/O error 112." : "File access denied.";
}
