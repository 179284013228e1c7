// The Win32 backend of the class layer, read back through Win32 itself: the quiz window's
// layout and fonts, its windows before and after the first Show, what only Windows' dialog
// manager does with keys, the boxes' owner and place, and text in the ANSI code pages. What
// every backend does the same way is the layer suite's (tests/layer/tst_layer_suite.cpp).

#define DOCTEST_CONFIG_IMPLEMENT
#include "../TempCwd.h"
#include "../quiz/Win32Input.h"
#include "Escaped.h"
#include "FileBytes.h"

#include "MelquizU1.h"
#include "rtl/win32/Params.h"
#include "vcl/Dialogs.h"
#include "vcl/win32/Native.h"

#include <doctest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {
// The quiz window as the program makes and shows it.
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
    std::unique_ptr<TMelquizF1> form;
};

// Whether the window is one of the quiz window's thirteen controls.
bool isControl(const TMelquizF1& f, HWND window) {
    const TControl* controls[] = {&f.Label1,
                                  &f.laUser,
                                  &f.laQuestion,
                                  &f.eUsersAnswer,
                                  &f.laMessages,
                                  &f.laTxtQsDone,
                                  &f.laTxtScore,
                                  &f.laQsDone,
                                  &f.laScore,
                                  &f.buSaveScore,
                                  &f.buQuit,
                                  &f.laDebugAidWarning,
                                  &f.laDebugAidWarning2};
    return std::any_of(std::begin(controls), std::end(controls),
                       [window](const TControl* control) { return Shown::of(*control) == window; });
}

RECT inClient(HWND control) {
    RECT bounds{};
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

std::string className(HWND window) {
    char name[32]{};
    GetClassNameA(window, name, sizeof name);
    return name;
}

LOGFONTA fontOf(HWND window) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

SIZE textExtent(HWND window, const std::string& text, int* lineHeight = nullptr) {
    HDC dc = GetDC(window);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    if (lineHeight != nullptr)
        *lineHeight = metrics.tmHeight;
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return size;
}

// Runs the program's loop with `action` as its first event; the loop's status.
int runLoop(const std::function<void()>& action) {
    return RunLoop(action, 10000);
}
} // namespace

TEST_CASE("the quiz window as laid out") {
    Shown quiz;
    TMelquizF1& f = *quiz.form;
    struct Row {
        const TControl* control;
        const char* className;
        RECT design; // labels: only the top-left corner counts, and the text's height
        const char* text;
    };
    const Row rows[] = {
        {&f.Label1, "Static", {32, 16, 327, 32}, nullptr},
        {&f.laUser, "Static", {32, 40, 62, 53}, "User's name: Ann"},
        {&f.laQuestion, "Static", {32, 64, 82, 77}, nullptr},
        {&f.eUsersAnswer, "Edit", {32, 88, 209, 109}, ""},
        {&f.laMessages, "Static", {32, 128, 88, 141}, ""},
        {&f.laTxtQsDone, "Static", {32, 168, 74, 181}, "Qs Done"},
        {&f.laTxtScore, "Static", {128, 169, 156, 182}, "Score"},
        {&f.laQsDone, "Static", {40, 184, 87, 197}, "0"},
        {&f.laScore, "Static", {136, 184, 172, 197}, "0"},
        {&f.buSaveScore, "Button", {40, 216, 115, 241}, "Save Score"},
        {&f.buQuit, "Button", {136, 216, 209, 241}, "&Quit"},
        {&f.laDebugAidWarning,
         "Static",
         {24, 256, 369, 269},
         "N.B.: To save debugger's sanity, the \"right answer\" is the first letter of the"},
        {&f.laDebugAidWarning2,
         "Static",
         {24, 272, 352, 285},
         "true answer. E.g. for Berlin just type \"b\". See \"Prep Q\" code to revert."},
    };
    const int dpi = ScreenDpi();
    auto scaled = [dpi](LONG pixels) { return MulDiv(pixels, dpi, 96); };
    // The thirteen controls, and one that only screen readers see (tst_win32_access).
    int children = 0;
    std::vector<HWND> others;
    for (HWND child = GetWindow(quiz.window(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ++children;
        if (!isControl(f, child))
            others.push_back(child);
    }
    CHECK(children == 14);
    REQUIRE(others.size() == 1U);
    CHECK(className(others.front()) == "Static");
    for (const Row& row : rows) {
        HWND control = Shown::of(*row.control);
        CAPTURE(WindowText(control));
        CHECK(GetParent(control) == quiz.window());
        CHECK(className(control) == row.className);
        const RECT bounds = inClient(control);
        CHECK(bounds.left == scaled(row.design.left));
        CHECK(bounds.top == scaled(row.design.top));
        if (row.text != nullptr)
            CHECK(WindowText(control) == row.text);
        if (std::string(row.className) == "Static") {
            // Sized to its caption in its own font: as wide as the text, as high as a line.
            int lineHeight = 0;
            const SIZE text = textExtent(control, WindowText(control), &lineHeight);
            CHECK(bounds.right - bounds.left == text.cx);
            CHECK(bounds.bottom - bounds.top == lineHeight);
            if (dpi == 96)
                CHECK(lineHeight == row.design.bottom - row.design.top);
        } else {
            CHECK(bounds.right == scaled(row.design.right));
            CHECK(bounds.bottom == scaled(row.design.bottom));
        }
    }
}

TEST_CASE("until the first Show, no window: what is set is kept, read back and shown then") {
    InitParamsFromCommandLine("Melquiz.exe Ann");
    {
        // A form destroyed without being shown leaves nothing behind.
        TMelquizF1 never;
        DoCreate(never);
        CHECK(FindWindowA("TMelquizF1", nullptr) == nullptr);
    }
    TMelquizF1 form;
    DoCreate(form);
    CHECK(FindWindowA("TMelquizF1", nullptr) == nullptr);
    // A message box before there is any window: no owner, and the program goes on.
    {
        TBoxCloser closer;
        ShowMessage("Before the window");
        REQUIRE(closer.seen().size() == 1U);
        CHECK(closer.seen()[0].owner == nullptr);
    }
    // What FormCreate set, read back as it was set.
    CHECK(form.eUsersAnswer.Text().empty());
    CHECK(form.eUsersAnswer.Enabled());
    CHECK_FALSE(form.buSaveScore.Enabled());
    // Changed again before Show: the window is made with the last of each.
    form.eUsersAnswer.SetText("Lima");
    CHECK(form.eUsersAnswer.Text() == "Lima");
    form.buSaveScore.SetEnabled(true);
    form.buSaveScore.SetCaption("Keep");
    form.laMessages.SetCaption("Hello there");
    form.laMessages.SetBounds(40, 130, 5, 5);
    form.SetCaption("Quiz");
    form.Show();
    Pump();
    HWND window = NativeOf(form).hwnd;
    CHECK(FindWindowA("TMelquizF1", "Quiz") == window);
    CHECK(WindowText(Shown::of(form.eUsersAnswer)) == "Lima");
    CHECK(form.eUsersAnswer.Text() == "Lima");
    CHECK(IsWindowEnabled(Shown::of(form.buSaveScore)) != FALSE);
    CHECK(WindowText(Shown::of(form.buSaveScore)) == "Keep");
    HWND messages = Shown::of(form.laMessages);
    CHECK(WindowText(messages) == "Hello there");
    const RECT bounds = inClient(messages);
    CHECK(bounds.left == Scaled(40));
    CHECK(bounds.top == Scaled(130));
    int lineHeight = 0;
    CHECK(bounds.right - bounds.left == textExtent(messages, "Hello there", &lineHeight).cx);
    CHECK(bounds.bottom - bounds.top == lineHeight);
    // Once shown, a change reaches the window at once.
    form.buSaveScore.SetEnabled(false);
    CHECK(IsWindowEnabled(Shown::of(form.buSaveScore)) == FALSE);
    form.laMessages.SetCaption("Hi");
    CHECK(WindowText(messages) == "Hi");
    CHECK(inClient(messages).right - inClient(messages).left == textExtent(messages, "Hi").cx);
}

TEST_CASE("the window itself") {
    Shown quiz;
    const int dpi = ScreenDpi();
    CHECK(WindowText(quiz.window()) == "MelquizF1");
    CHECK(className(quiz.window()) == "TMelquizF1");
    RECT outer{};
    GetWindowRect(quiz.window(), &outer);
    CHECK(outer.left == MulDiv(192, dpi, 96));
    CHECK(outer.top == MulDiv(114, dpi, 96));
    CHECK(outer.right - outer.left == MulDiv(399, dpi, 96));
    CHECK(outer.bottom - outer.top == MulDiv(343, dpi, 96));
    CHECK(reinterpret_cast<HBRUSH>(GetClassLongPtrA(quiz.window(), GCLP_HBRBACKGROUND)) ==
          GetSysColorBrush(COLOR_BTNFACE));
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(quiz.window(), GWL_STYLE));
    CHECK((style & WS_SYSMENU) != 0); // the close box

    // The design's faces and sizes: 8 pt (-11 px at 96 dpi), the banner 10 pt (-13).
    const LOGFONTA window = fontOf(Shown::of(quiz.form->laQuestion));
    const LOGFONTA banner = fontOf(Shown::of(quiz.form->Label1));
    CHECK(window.lfHeight == -MulDiv(8, dpi, 72));
    CHECK(banner.lfHeight == -MulDiv(10, dpi, 72));
    for (HWND control : {Shown::of(quiz.form->laQuestion), Shown::of(quiz.form->Label1)}) {
        HDC dc = GetDC(control);
        HGDIOBJ previous =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
        char face[LF_FACESIZE]{};
        GetTextFaceA(dc, sizeof face, face);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(control, dc);
        CAPTURE(face);
        const LONG em = -fontOf(control).lfHeight;
        if (dpi == 96) {
            // The face itself, not a stand-in: Wine's bitmap "MS Sans Serif", 8 pt (-11 px)
            // with the text height 13, and the banner's 10 pt (-13).
            CHECK(std::string(face) == "MS Sans Serif");
            CHECK(std::string(fontOf(control).lfFaceName) == "MS Sans Serif");
            CHECK(metrics.tmHeight == (em == 11 ? 13 : 16));
        }
        // Whatever the face, the characters are as high as asked for.
        CHECK(std::abs(metrics.tmHeight - metrics.tmInternalLeading - em) <= 1);
    }
}

TEST_CASE("every text lies wholly inside the window") {
    InitParamsFromCommandLine("Melquiz.exe \"A fairly long player name\"");
    TMelquizF1 form;
    DoCreate(form);
    form.Show();
    Pump();
    RECT client{};
    GetClientRect(NativeOf(form).hwnd, &client);
    for (HWND child = GetWindow(NativeOf(form).hwnd, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        CAPTURE(WindowText(child));
        const RECT bounds = inClient(child);
        if (!isControl(form, child)) {
            // The live region: of no size, drawn nowhere, its text for screen readers.
            CHECK(IsRectEmpty(&bounds) != FALSE);
            continue;
        }
        CHECK(bounds.left >= client.left);
        CHECK(bounds.top >= client.top);
        CHECK(bounds.right <= client.right);
        CHECK(bounds.bottom <= client.bottom);
        std::string text = WindowText(child);
        if (const auto mark = text.find('&');
            mark != std::string::npos && className(child) == "Button")
            text.erase(mark, 1); // the accelerator's mark is not drawn
        const SIZE extent = textExtent(child, text);
        CHECK(extent.cx <= bounds.right - bounds.left);
        CHECK(extent.cy <= bounds.bottom - bounds.top);
    }
}

TEST_CASE("buttons click by mouse, Space, Enter and accelerator") {
    Shown quiz;
    TMelquizF1& f = *quiz.form;
    int clicks = 0;
    TObject* sender = nullptr;
    f.buQuit.OnClick = [&](TObject* Sender) {
        ++clicks;
        sender = Sender;
    };
    PostClick(quiz.window(), Shown::of(f.buQuit));
    CHECK(clicks == 1);
    CHECK(sender == &f.buQuit);
    PostKey(Shown::of(f.buQuit), VK_SPACE);
    CHECK(clicks == 2);
    // Enter and keypad Enter press the focused button, as in Windows' own dialogs.
    SetFocus(Shown::of(f.buQuit));
    PostKey(Shown::of(f.buQuit), VK_RETURN);
    CHECK(clicks == 3);
    PostKey(Shown::of(f.buQuit), VK_RETURN, {}, true);
    CHECK(clicks == 4);
    // In the answer box Enter is the answer's key, and presses no button.
    SetFocus(Shown::of(f.eUsersAnswer));
    PostKey(Shown::of(f.eUsersAnswer), VK_RETURN);
    CHECK(clicks == 4);
    CHECK(WindowText(Shown::of(f.laQsDone)) == "1");
    // Alt+Q from the answer box, which types nothing.
    PostKey(Shown::of(f.eUsersAnswer), 'Q', {.alt = true});
    CHECK(clicks == 5);
    CHECK(WindowText(Shown::of(f.eUsersAnswer)).empty());
    // With a button focused, the plain letter presses it too, as in any Windows dialog.
    SetFocus(Shown::of(f.buQuit));
    PostKey(Shown::of(f.buQuit), 'Q');
    CHECK(clicks == 6);
    // A disabled button takes no click.
    f.buQuit.SetEnabled(false);
    PostClick(quiz.window(), Shown::of(f.buQuit));
    PostKey(Shown::of(f.eUsersAnswer), 'Q', {.alt = true});
    CHECK(clicks == 6);
}

TEST_CASE("text goes through byte for byte") {
    Shown quiz;
    for (const std::string& text :
         {std::string(), std::string("berlin"), std::string("Zo\xEB M\xFCller \x80"),
          std::string(40000, 'B')}) {
        quiz.form->eUsersAnswer.SetText(text);
        CHECK(quiz.form->eUsersAnswer.Text() == text);
        quiz.form->laUser.SetCaption(text);
        CHECK(WindowText(Shown::of(quiz.form->laUser)) == text);
    }
    // A label shows an "&" as it is.
    quiz.form->laUser.SetCaption("Tom & Jerry");
    const auto style =
        static_cast<DWORD>(GetWindowLongPtrA(Shown::of(quiz.form->laUser), GWL_STYLE));
    CHECK((style & SS_NOPREFIX) != 0);
    quiz.form->laUser.SetCaption("");
    CHECK(inClient(Shown::of(quiz.form->laUser)).right ==
          inClient(Shown::of(quiz.form->laUser)).left);
}

TEST_CASE("message boxes") {
    Shown quiz;
    TBoxCloser closer;
    ShowMessage("Just so you know");
    ShowErrorBox("Disk on fire");
    REQUIRE(closer.seen().size() == 2U);
    const TWin32Box& message = closer.seen()[0];
    CHECK(message.caption == Application().Title());
    CHECK(message.text == "Just so you know");
    CHECK_FALSE(message.icon);
    // Owned by the quiz window, which takes no input while the box is up.
    CHECK(message.owner == quiz.window());
    CHECK_FALSE(message.ownerEnabled);
    // Centred on the screen, not over the window, to within rounding.
    CHECK(std::abs(message.centre.x - message.screenCentre.x) <= 1);
    CHECK(std::abs(message.centre.y - message.screenCentre.y) <= 1);
    const TWin32Box& error = closer.seen()[1];
    CHECK(error.caption == Application().Title());
    CHECK(error.text == "Disk on fire.");
    CHECK(error.icon);
    CHECK(IsWindowEnabled(quiz.window()) != FALSE); // and input again once closed
    CHECK(GetFocus() == Shown::of(quiz.form->eUsersAnswer));
}

TEST_CASE("answers and names in the ANSI code page keep their characters") {
    // Typed: the characters as an input method hands them to an ANSI window, a double-byte one
    // as WM_IME_CHAR with its lead byte above its second. Pasted: from the clipboard, Ctrl+V.
    // Each is the fifth answer, which leaves the lower-cased answer in the box.
    enum class TEntry { Typed, Pasted };
    const struct {
        UINT codePage;
        const char* label;
        std::string typed;
        TEntry entry;
        bool reminder;
        std::string shown;
    } rows[] = {
        {1252, "a capital", "B", TEntry::Typed, false, "b"},
        {1252, "an accented capital", "\xC9", TEntry::Pasted, false, "\xC9"},
        {1251, "Cyrillic and a capital", "\xC6Q", TEntry::Typed, true, "\xC6q"},
        {932, "katakana A, typed", "\x83\x41", TEntry::Typed, false, "\x83\x41"},
        {932, "katakana KI, pasted", "\x83\x4C", TEntry::Pasted, false, "\x83\x4C"},
        {932, "a capital and katakana A", "A\x83\x41", TEntry::Typed, true, "a\x83\x41"},
        {932, "katakana from A to TO",
         "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A"
         "\x83\x4C\x83\x4E\x83\x50\x83\x52\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E"
         "\x83\x60\x83\x63\x83\x65\x83\x67",
         TEntry::Pasted, true,
         "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52"
         "\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67"},
        {936, "second byte like a capital", "\x81\x41", TEntry::Typed, false, "\x81\x41"},
        {936, "a capital between", "\x82\x41Z\xB1\xFB", TEntry::Pasted, true, "\x82\x41z\xB1\xFB"},
        {949, "second byte like a capital", "\x81\x42", TEntry::Typed, false, "\x81\x42"},
        {949, "a capital between", "\x81\x41M\xB0\xA2", TEntry::Pasted, true, "\x81\x41m\xB0\xA2"},
    };
    // The player's name in each code page: it reaches the name line and the score file whole.
    const std::pair<UINT, std::string> names[] = {
        {1252, "Zo\xEB"},          {1251, "\xC6\xE5\xED\xFF"}, {932, "\x83\x41\x83\x4C"},
        {936, "\x81\x41\xB1\xFB"}, {949, "\x81\x41\xB0\xA2"},
    };
    std::string name = "Ann";
    for (const auto& [codePage, inCodePage] : names) {
        if (codePage == GetACP())
            name = inCodePage;
    }
    int rowsRun = 0;
    for (const auto& row : rows) {
        if (row.codePage != GetACP())
            continue;
        ++rowsRun;
        const std::string label = row.label;
        CAPTURE(label);
        TempCwd cwd;
        InitParamsFromCommandLine("Melquiz.exe " + name);
        TMelquizF1 form;
        DoCreate(form);
        form.Show();
        Pump();
        HWND box = Shown::of(form.eUsersAnswer);
        CHECK(Escaped(WindowText(Shown::of(form.laUser))) == Escaped("User's name: " + name));
        for (int i = 0; i < 4; ++i) {
            PostKey(box, 'X');
            PostKey(box, VK_RETURN);
        }
        TBoxCloser closer;
        const int status = runLoop([&] {
            if (row.entry == TEntry::Typed) {
                for (std::size_t at = 0; at < row.typed.size(); ++at) {
                    const auto lead = static_cast<unsigned char>(row.typed[at]);
                    if (IsDBCSLeadByte(lead) != FALSE && at + 1 < row.typed.size()) {
                        const auto second = static_cast<unsigned char>(row.typed[++at]);
                        PostMessageA(box, WM_IME_CHAR, (lead << 8U) | second, 1);
                    } else {
                        PostMessageA(box, WM_CHAR, lead, 1);
                    }
                }
                Pump();
            } else {
                REQUIRE(OpenClipboard(NativeOf(form).hwnd));
                EmptyClipboard();
                HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, row.typed.size() + 1);
                std::memcpy(GlobalLock(copy), row.typed.c_str(), row.typed.size() + 1);
                GlobalUnlock(copy);
                SetClipboardData(CF_TEXT, copy);
                CloseClipboard();
                PostKey(box, 'V', {.ctrl = true});
            }
            PostKey(box, VK_RETURN);
        });
        CHECK(status == 0);
        CHECK(closer.seen().size() == (row.reminder ? 1U : 0U));
        CHECK(Escaped(WindowText(box)) == Escaped(row.shown));
        const bool right = WindowText(Shown::of(form.laMessages)) == "Right! Good!"; // "b"
        CHECK(Escaped(ReadBytes("Score.txt")) ==
              Escaped(name + " made a score of " + (right ? "20" : "0") + "\r\n"));
    }
    CHECK(rowsRun > 0);
}

int main(int argc, char** argv) {
    char* programOnly[] = {argv[0], nullptr};
    TApplication application(1, programOnly);
    doctest::Context context(argc, argv);
    return context.run();
}
