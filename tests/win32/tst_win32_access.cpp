// What Windows screen readers are given by the quiz window: the controls' names read back
// through MSAA, and the live region's message after each answer and save,
// caught by a WinEvent hook as a screen reader catches it.

#define DOCTEST_CONFIG_IMPLEMENT
#include "../Capitals.h"
#include "../TempCwd.h"
#include "../quiz/Win32Input.h"
#include "FileBytes.h"

#include "MelquizU1.h"
#include "rtl/win32/Params.h"
#include "vcl/win32/Native.h"

#include <doctest.h>
#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
constexpr DWORD liveRegionChanged = 0x8019; // EVENT_OBJECT_LIVEREGIONCHANGED

std::string ansi(const std::wstring& text) {
    if (text.empty())
        return {};
    const auto length = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), length, converted.data(), bytes, nullptr, nullptr);
    return converted;
}

// The window's client object as a screen reader asks for it.
struct Accessible {
    explicit Accessible(HWND window) {
        void* found = nullptr;
        if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                 IID_IAccessible, &found)))
            object = static_cast<IAccessible*>(found);
    }
    ~Accessible() {
        if (object != nullptr)
            object->Release();
    }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    std::string text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const {
        if (object == nullptr)
            return "(no object)";
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR value = nullptr;
        if (FAILED((object->*get)(self, &value)) || value == nullptr)
            return {};
        std::string result = ansi(std::wstring(value, SysStringLen(value)));
        SysFreeString(value);
        return result;
    }
    std::string name() const { return text(&IAccessible::get_accName); }
    LONG state() const {
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT value{};
        if (object == nullptr || FAILED(object->get_accState(self, &value)) || value.vt != VT_I4)
            return -1;
        return value.lVal;
    }

    IAccessible* object = nullptr;
};

// Every live-region event of this process while it lives: the window, and its text and MSAA
// name at that moment, as a screen reader reads them on the event.
class LiveRegionEvents {
public:
    struct Seen {
        HWND window;
        std::string text;
        std::string name;
        ULONGLONG at; // GetTickCount64's time
    };
    LiveRegionEvents() {
        current_ = this;
        hook_ = SetWinEventHook(liveRegionChanged, liveRegionChanged, nullptr, &onEvent,
                                GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~LiveRegionEvents() {
        UnhookWinEvent(hook_);
        current_ = nullptr;
    }
    LiveRegionEvents(const LiveRegionEvents&) = delete;
    LiveRegionEvents& operator=(const LiveRegionEvents&) = delete;
    bool hooked() const { return hook_ != nullptr; }
    // The events since the last call.
    std::vector<Seen> take() {
        Pump();
        return std::exchange(seen_, {});
    }
    // Those seen so far, read without running the queue.
    const std::vector<Seen>& seen() const { return seen_; }

private:
    static void CALLBACK onEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD,
                                 DWORD) noexcept {
        if (current_ != nullptr && object == OBJID_CLIENT && child == CHILDID_SELF)
            current_->seen_.push_back(
                {window, WindowText(window), Accessible(window).name(), GetTickCount64()});
    }
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<Seen> seen_;
    static inline LiveRegionEvents* current_ = nullptr;
};

// Whether the system takes annotations at all (Wine 8's service answers E_NOTIMPL): without
// them, screen readers get the windows' own texts.
bool annotationsHonoured() {
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, &made)))
        return false;
    auto* services = static_cast<IAccPropServices*>(made);
    HWND scratch = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    const HRESULT result = services->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT),
                                                    CHILDID_SELF, PROPID_ACC_NAME, L"probe");
    DestroyWindow(scratch);
    services->Release();
    return SUCCEEDED(result);
}

// The quiz window as the program makes and shows it, in a fresh folder for its score file.
struct Shown {
    Shown() {
        InitParamsFromCommandLine("Melquiz.exe Ann");
        form = std::make_unique<TMelquizF1>();
        DoCreate(*form);
        form->Show();
        Pump();
    }
    HWND window() const { return NativeOf(*form).hwnd; }
    static HWND of(const TControl& control) { return NativeOf(control).hwnd; }
    std::string rightAnswer() const { return RightAnswerFor(WindowText(of(form->laQuestion))); }
    void answer(const std::string& text) {
        for (const char ch : text)
            PostKey(of(form->eUsersAnswer), static_cast<UINT>(VkKeyScanA(ch) & 0xFF));
        PostKey(of(form->eUsersAnswer), VK_RETURN);
    }
    TempCwd cwd;
    std::unique_ptr<TMelquizF1> form;
};

// Runs the program's loop with `action` as its first event; the loop's status.
int runLoop(const std::function<void()>& action) {
    return RunLoop(action, 30000);
}

// Turns the system's "a screen reader is running" flag on for a test, and off again. Told
// (SPIF_UPDATEINIFILE | SPIF_SENDCHANGE, as a screen reader starting sets it), the system also
// keeps it in the user's profile and tells every top-level window; Wine tells them only then.
struct ScreenReaderFlag {
    explicit ScreenReaderFlag(bool told = false)
        : change_(told ? SPIF_UPDATEINIFILE | SPIF_SENDCHANGE : 0) {
        SystemParametersInfoA(SPI_SETSCREENREADER, TRUE, nullptr, change_);
    }
    ~ScreenReaderFlag() { SystemParametersInfoA(SPI_SETSCREENREADER, FALSE, nullptr, change_); }
    ScreenReaderFlag(const ScreenReaderFlag&) = delete;
    ScreenReaderFlag& operator=(const ScreenReaderFlag&) = delete;
    static bool on() {
        BOOL running = FALSE;
        SystemParametersInfoA(SPI_GETSCREENREADER, 0, &running, 0);
        return running != FALSE;
    }

private:
    UINT change_;
};

// Whether COM has been started on this thread, as the program starts it (single-threaded):
// asking for the other kind of apartment tells, and leaves none behind.
bool comStarted() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == RPC_E_CHANGED_MODE;
}
} // namespace

TEST_CASE("the live region: one message after each answer and save") {
    LiveRegionEvents events;
    REQUIRE(events.hooked());
    Shown quiz;
    const std::string firstQuestion = WindowText(Shown::of(quiz.form->laQuestion));

    // At start-up, once the window is active: the counters and the first question, in the live
    // region, the window the event names.
    auto seen = events.take();
    REQUIRE(seen.size() == 1U);
    HWND region = seen[0].window;
    CHECK(seen[0].text == "Qs Done 0. Score 0. " + firstQuestion);
    CHECK(seen[0].name == seen[0].text);

    // A static text of no size that is drawn nowhere and never focused, but is not hidden.
    CHECK(GetParent(region) == quiz.window());
    RECT bounds{};
    GetWindowRect(region, &bounds);
    CHECK(bounds.right - bounds.left == 0);
    CHECK(bounds.bottom - bounds.top == 0);
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(region, GWL_STYLE));
    CHECK((style & WS_VISIBLE) != 0);
    CHECK((style & WS_TABSTOP) == 0);
    CHECK((Accessible(region).state() & STATE_SYSTEM_INVISIBLE) == 0);

    struct Step {
        const char* name;
        char action;      // r: right answer, w: wrong one, s: Save Score
        std::string told; // %A: the right answer, %Q: the question now shown
    };
    const Step steps[] = {
        {"right answer", 'r', "Right! Good! Qs Done 1. Score 20. %Q"},
        {"wrong answer", 'w', "No. Answer was: %A. Qs Done 2. Score 20. %Q"},
        {"save", 's', "Score saved."},
        {"right again", 'r', "Right! Good! Qs Done 3. Score 40. %Q"},
        {"wrong: the score, set again unchanged, is told too", 'w',
         "No. Answer was: %A. Qs Done 4. Score 40. %Q"},
    };
    for (const Step& step : steps) {
        CAPTURE(step.name);
        const std::string answer = quiz.rightAnswer();
        if (step.action == 's') {
            PostClick(quiz.window(), Shown::of(quiz.form->buSaveScore));
            CHECK(ReadBytes("Score.txt") == "Ann made a score of 20\r\n");
        } else {
            quiz.answer(step.action == 'r' ? answer : "x");
        }
        std::string told = step.told;
        if (const auto at = told.find("%A"); at != std::string::npos)
            told.replace(at, 2, answer);
        if (const auto at = told.find("%Q"); at != std::string::npos)
            told.replace(at, 2, WindowText(Shown::of(quiz.form->laQuestion)));
        seen = events.take();
        REQUIRE(seen.size() == 1U);
        CHECK(seen[0].window == region);
        CHECK(seen[0].text == told);
        CHECK(seen[0].name == told);
        CHECK(GetFocus() == Shown::of(quiz.form->eUsersAnswer)); // the focus stays put
    }

    // The fifth answer ends the game: verdict, counters and the save, in one message.
    const std::string answer = quiz.rightAnswer();
    const int status = runLoop([&] { quiz.answer("x"); });
    CHECK(status == 0);
    seen = events.take();
    REQUIRE(seen.size() == 1U);
    CHECK(seen[0].text == "No. Answer was: " + answer + ". Qs Done 5. Score 40. Score saved.");
    CHECK(ReadBytes("Score.txt") == "Ann made a score of 40\r\n");
}

TEST_CASE("a message waits until its window is active") {
    LiveRegionEvents events;
    InitParamsFromCommandLine("Melquiz.exe Ann");
    TMelquizF1 form;
    DoCreate(form);
    events.take();
    CHECK(events.take().empty()); // not shown yet: nothing told
    form.Show();
    const auto seen = events.take();
    REQUIRE(seen.size() == 1U);
    CHECK(seen[0].text.starts_with("Qs Done 0. Score 0. What is the capital of "));
}

// Before every test that turns the flag on: COM, once started, stays for the process.
TEST_CASE("no COM without a screen reader; one that starts later is given the names") {
    REQUIRE_FALSE(ScreenReaderFlag::on());
    Shown quiz;
    TMelquizF1& f = *quiz.form;
    CHECK_FALSE(comStarted());
    quiz.answer(quiz.rightAnswer());
    CHECK_FALSE(comStarted());

    const ScreenReaderFlag flag(true);
    if (!ScreenReaderFlag::on()) {
        MESSAGE("the system keeps no screen-reader flag: a reader starting is not tested");
        return;
    }
    Pump();
    CHECK(comStarted());
    if (!annotationsHonoured()) {
        MESSAGE("the system ignores annotations: only COM's start is checked");
        return;
    }
    CHECK(Accessible(Shown::of(f.eUsersAnswer)).name() == "Answer");
    CHECK(Accessible(Shown::of(f.laQsDone)).name() == "Qs Done 1");
    CHECK(Accessible(Shown::of(f.laScore)).name() == "Score 20");
    // Names set from now on are given at once.
    f.laScore.SetCaption("40");
    CHECK(Accessible(Shown::of(f.laScore)).name() == "Score 40");
}

TEST_CASE("names as screen readers read them") {
    const ScreenReaderFlag flag; // names are given only while a screen reader runs
    Shown quiz;
    TMelquizF1& f = *quiz.form;
    quiz.answer(quiz.rightAnswer());
    const bool annotated = annotationsHonoured();
    if (!annotated)
        MESSAGE("the system ignores annotations: the windows' own texts are checked instead");
    struct Row {
        const TControl* control;
        std::string name;
        std::string unannotated; // what the system says by itself
    };
    const std::string question = WindowText(Shown::of(f.laQuestion));
    const Row rows[] = {
        {&f.eUsersAnswer, "Answer", ""},
        {&f.laQsDone, "Qs Done 1", "1"},
        {&f.laScore, "Score 20", "20"},
        {&f.laQuestion, question, question},
        {&f.laMessages, "Right! Good!", "Right! Good!"},
        {&f.laUser, "User's name: Ann", "User's name: Ann"},
        {&f.buSaveScore, "Save Score", "Save Score"},
    };
    for (const Row& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        CHECK(Accessible(Shown::of(*row.control)).name() ==
              (annotated ? row.name : row.unannotated));
    }
    // Quit's name is its caption; whether the "&" is dropped is the system's business.
    const std::string quit = Accessible(Shown::of(f.buQuit)).name();
    CHECK((quit == "Quit" || quit == "&Quit"));

    // A name in the ANSI code page arrives intact; an empty one gives the window's own again.
    // Without annotations, nothing of this may fail or change what the system says.
    f.eUsersAnswer.SetAccessibleName("R\xE9ponse");
    CHECK(Accessible(Shown::of(f.eUsersAnswer)).name() == (annotated ? "R\xE9ponse" : ""));
    f.laScore.SetAccessibleName("");
    CHECK(Accessible(Shown::of(f.laScore)).name() == "20");
    f.laScore.SetAccessibleName("Score");
    f.laScore.SetCaption("");
    CHECK(Accessible(Shown::of(f.laScore)).name() == (annotated ? "Score" : ""));
}

TEST_CASE("with a screen reader running, the end waits for the last message to be spoken") {
    const ScreenReaderFlag flag;
    if (!ScreenReaderFlag::on()) {
        MESSAGE("the system keeps no screen-reader flag: the wait is not tested");
        return;
    }
    LiveRegionEvents events;
    Shown quiz;
    const auto atStart = events.take();
    REQUIRE(atStart.size() == 1U);
    for (int i = 0; i < 4; ++i)
        quiz.answer(quiz.rightAnswer());
    bool shownWhileWaiting = false;
    std::string textWhileWaiting;
    // Looks in once the loop has ended, while the program waits for the screen reader.
    struct Probe {
        HWND window;
        HWND region;
        bool* shown;
        std::string* text;
    } probe{quiz.window(), atStart[0].window, &shownWhileWaiting, &textWhileWaiting};
    static Probe* current = nullptr;
    current = &probe;
    const ULONGLONG start = GetTickCount64();
    const int status = runLoop([&] {
        quiz.answer("x");
        SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR timer, DWORD) noexcept {
            KillTimer(nullptr, timer);
            *current->shown = IsWindowVisible(current->window) != FALSE;
            *current->text = WindowText(current->region);
        });
    });
    const ULONGLONG ended = GetTickCount64();
    current = nullptr;
    CHECK(status == 0);
    CHECK(shownWhileWaiting);
    CHECK(textWhileWaiting.starts_with("No. Answer was: "));
    // About a second for the key's echo and 70 ms a character, of the message and of the word a
    // screen reader may name its kind with (13 characters), and ten seconds at most.
    const ULONGLONG expected = 1000 + 70 * (textWhileWaiting.size() + 13);
    CHECK(ended - start >= expected - 100);
    CHECK(ended - start < 10500);
}

namespace {
// Runs `action` once, `delayMs` after now, from a thread timer: inside whatever loop then runs.
void after(UINT delayMs, std::function<void()> action) {
    static std::vector<std::pair<UINT_PTR, std::function<void()>>> pending;
    const UINT_PTR timer =
        SetTimer(nullptr, 0, delayMs, [](HWND, UINT, UINT_PTR fired, DWORD) noexcept {
            KillTimer(nullptr, fired);
            const auto found =
                std::find_if(pending.begin(), pending.end(),
                             [fired](const auto& entry) { return entry.first == fired; });
            if (found == pending.end())
                return;
            const std::function<void()> run = std::move(found->second);
            pending.erase(found);
            run();
        });
    pending.emplace_back(timer, std::move(action));
}

// A click on the close box, as the mouse puts it in the queue: the pointer over it, the button
// pressed on the frame and released.
void clickCloseBox(HWND window, POINT where) {
    SetCursorPos(where.x, where.y);
    PostMessageA(window, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(where.x, where.y));
    POINT inClient = where;
    ScreenToClient(window, &inClient);
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(inClient.x, inClient.y));
}

// The middle of a window's close box, found as the window itself tells hits on its frame apart.
POINT closeBox(HWND window) {
    const auto hit = [window](LONG x, LONG y) {
        return SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    };
    RECT frame{};
    GetWindowRect(window, &frame);
    for (LONG top = frame.top; top < frame.bottom; ++top) {
        for (LONG right = frame.right - 1; right > frame.left; --right) {
            if (!hit(right, top))
                continue;
            LONG left = right;
            while (hit(left - 1, top))
                --left;
            const LONG x = (left + right) / 2;
            LONG bottom = top;
            while (hit(x, bottom + 1))
                ++bottom;
            return {x, (top + bottom) / 2};
        }
    }
    return {-1, -1};
}

// A key pressed with Alt held, as the keyboard sends it to the window with the focus.
void postSystemKey(HWND target, UINT key) {
    const auto scan = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM alt = 1L << 29;
    PostMessageA(target, WM_SYSKEYDOWN, key, 1 | scan | alt);
    PostMessageA(target, WM_SYSKEYUP, key,
                 1 | scan | alt | (1L << 30) | static_cast<LPARAM>(1UL << 31));
}
} // namespace

TEST_CASE("with a screen reader running, closing the window still ends the end's wait at once") {
    const ScreenReaderFlag flag;
    if (!ScreenReaderFlag::on()) {
        MESSAGE("the system keeps no screen-reader flag: the wait is not tested");
        return;
    }
    struct Row {
        const char* name;
        std::function<void(Shown&)> act; // run while the program waits
        bool ends;                       // false: the wait runs its full length
    };
    std::thread outside; // stands for another program, for what comes from outside
    BOOL sessionMayEnd = FALSE;
    const Row rows[] = {
        {"the close box",
         [](Shown& quiz) {
             const POINT where = closeBox(quiz.window());
             CHECK(SendMessageA(quiz.window(), WM_NCHITTEST, 0, MAKELPARAM(where.x, where.y)) ==
                   HTCLOSE);
             clickCloseBox(quiz.window(), where);
         },
         true},
        {"Alt+F4", [](Shown& quiz) { postSystemKey(Shown::of(quiz.form->eUsersAnswer), VK_F4); },
         true},
        {"the system menu's Close",
         [](Shown& quiz) { PostMessageA(quiz.window(), WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
        {"WM_CLOSE from outside",
         [&outside](Shown& quiz) {
             outside =
                 std::thread([window = quiz.window()] { PostMessageA(window, WM_CLOSE, 0, 0); });
         },
         true},
        {"logoff",
         [&outside, &sessionMayEnd](Shown& quiz) {
             outside = std::thread([window = quiz.window(), &sessionMayEnd] {
                 sessionMayEnd = static_cast<BOOL>(
                     SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
                 SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
             });
         },
         true},
        {"WM_QUIT posted to the thread",
         [&outside](Shown&) {
             outside = std::thread(
                 [thread = GetCurrentThreadId()] { PostThreadMessageA(thread, WM_QUIT, 0, 0); });
         },
         true},
        {"keys and clicks in the window are not taken",
         [](Shown& quiz) {
             DeleteFileA("Score.txt"); // a click on Save Score would write it again
             HWND box = Shown::of(quiz.form->eUsersAnswer);
             PostMessageA(box, WM_CHAR, 'z', 1);
             PostMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
             PostMessageA(box, WM_CHAR, '\r', 1);
             HWND save = Shown::of(quiz.form->buSaveScore);
             PostMessageA(save, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             PostMessageA(save, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
             postSystemKey(box, 'Q'); // Alt+Q, Quit's accelerator
         },
         false},
    };
    constexpr UINT actAfter = 300; // ms after the fifth answer
    for (const Row& row : rows) {
        const std::string name = row.name;
        CAPTURE(name);
        LiveRegionEvents events;
        Shown quiz;
        for (int i = 0; i < 4; ++i)
            quiz.answer(quiz.rightAnswer());
        bool waiting = false;
        ULONGLONG actedAt = 0;
        ULONGLONG wouldEndAt = 0;
        const int status = runLoop([&] {
            quiz.answer("x");
            after(actAfter, [&] {
                // The loop has ended and the program waits, its window shown, for the message.
                waiting = IsWindowVisible(quiz.window()) != FALSE && Application().Terminated();
                actedAt = GetTickCount64();
                // The last message's time to be spoken, as the first of these tests has it.
                if (!events.seen().empty()) {
                    const LiveRegionEvents::Seen& last = events.seen().back();
                    wouldEndAt = last.at + 1000 + 70 * (last.text.size() + 13);
                }
                row.act(quiz);
            });
        });
        const ULONGLONG endedAt = GetTickCount64();
        if (outside.joinable())
            outside.join();
        CHECK(status == 0);
        CHECK(waiting);
        // Without the close, the wait would go on for seconds more.
        CHECK(wouldEndAt > actedAt + 3000);
        if (row.ends) {
            const auto early = static_cast<long long>(wouldEndAt) - static_cast<long long>(endedAt);
            MESSAGE(name << ": ended " << endedAt - actedAt << " ms after, " << early
                         << " ms before the wait's end");
            CHECK(endedAt < actedAt + 2000);
            CHECK(ReadBytes("Score.txt") == "Ann made a score of 80\r\n"); // no save of its own
        } else {
            CHECK(endedAt + 200 >= wouldEndAt);
            CHECK(WindowText(Shown::of(quiz.form->eUsersAnswer)) == "x"); // the fifth answer
            CHECK(GetFileAttributesA("Score.txt") == INVALID_FILE_ATTRIBUTES);
        }
    }
    CHECK(sessionMayEnd != FALSE);
}

int main(int argc, char** argv) {
    char* programOnly[] = {argv[0], nullptr};
    TApplication application(1, programOnly);
    doctest::Context context(argc, argv);
    return context.run();
}
