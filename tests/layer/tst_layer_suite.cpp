// The class layer's behaviour, written once and run on every backend through its LayerDriver:
// key codes, the guard, boxes, tab order, enabled state and what screen readers are told.

#define DOCTEST_CONFIG_IMPLEMENT
#include "LayerDriver.h"
#include "LayerForms.h"

#include "MelquizU1.h"
#include "rtl/Params.h"
#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Dialogs.h"

#include <doctest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using layer::TBoxesSeen;
using layer::TToldSeen;

namespace {
// A form of the layer's, shown as a person sees it.
template <class Form> struct TShown : Form {
    TShown() { layer::Show(*this); }
};

// The quiz window as the program makes and shows it.
std::unique_ptr<TMelquizF1> shownQuiz() {
    const char* const argv[] = {"Melquiz", "Ann"};
    InitParams(2, argv);
    auto quiz = std::make_unique<TMelquizF1>();
    DoCreate(*quiz);
    layer::Show(*quiz);
    return quiz;
}
} // namespace

TEST_CASE("the answer box's key codes") {
    TShown<TTestForm> form;
    std::vector<int> seen;
    TObject* sender = nullptr;
    form.Edit.OnKeyPress = [&](TObject* Sender, char Key) {
        sender = Sender;
        seen.push_back(static_cast<unsigned char>(Key));
    };
    struct Row {
        const char* name;
        TLayerKey key;
        std::vector<int> codes; // empty: no character reaches the handler
    };
    const Row rows[] = {
        {"Return", TLayerKey::Return, {13}},
        {"keypad Enter", TLayerKey::KeypadEnter, {13}},
        {"Ctrl+M", TLayerKey::CtrlM, {13}},
        {"Ctrl+A, a control code", TLayerKey::CtrlA, {1}},
        {"Ctrl+J", TLayerKey::CtrlJ, {10}},
        {"letter", TLayerKey::Letter, {'b'}},
        {"Shift+letter", TLayerKey::ShiftLetter, {'B'}},
        {"digit", TLayerKey::Digit, {'7'}},
        {"space", TLayerKey::Space, {' '}},
        {"Backspace", TLayerKey::Backspace, {8}},
        {"Escape", TLayerKey::Escape, {27}},
        {"Shift+Enter", TLayerKey::ShiftEnter, {13}},
        {"Ctrl+Enter types a line feed", TLayerKey::CtrlEnter, {10}},
        {"Ctrl+keypad Enter", TLayerKey::CtrlKeypadEnter, {10}},
        {"Alt+Enter types nothing", TLayerKey::AltEnter, {}},
        {"Alt+keypad Enter", TLayerKey::AltKeypadEnter, {}},
        {"arrow", TLayerKey::Arrow, {}},
        {"Alt+letter", TLayerKey::AltLetter, {}},
        {"Tab moves on", TLayerKey::Tab, {}},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        seen.clear();
        sender = nullptr;
        layer::Press(form.Edit, row.key);
        CHECK(seen == row.codes);
        if (!row.codes.empty())
            CHECK(sender == &form.Edit);
    }
    seen.clear();
    layer::TypeNonAscii(form.Edit);
    CHECK(seen == std::vector<int>{static_cast<unsigned char>(layer::NonAsciiCode())});
}

TEST_CASE("the key reaches the handler before the box acts") {
    TShown<TTestForm> form;
    std::string textSeen = "unset";
    form.Edit.SetText("ab");
    form.Edit.OnKeyPress = [&](TObject*, char) { textSeen = form.Edit.Text(); };
    layer::Press(form.Edit, TLayerKey::End);
    layer::Type(form.Edit, "c");
    CHECK(textSeen == "ab");
    CHECK(form.Edit.Text() == "abc"); // and the box then acts as usual
    // A character outside ASCII too, as the system delivers it.
    layer::TypeNonAscii(form.Edit);
    CHECK(textSeen == "abc");
    CHECK(form.Edit.Text() == "abc" + layer::NonAsciiTyped());
}

TEST_CASE("text goes through byte for byte") {
    TShown<TTestForm> form;
    for (const std::string& text :
         {std::string(), std::string("berlin"), layer::NonAsciiText(), std::string(40000, 'B')}) {
        CAPTURE(text.size());
        form.Edit.SetText(text);
        CHECK(form.Edit.Text() == text);
        CHECK(layer::ShownText(form.Edit) == text);
        form.Label.SetCaption(text);
        CHECK(form.Label.Caption() == text);
        CHECK(layer::ShownText(form.Label) == text);
    }
}

TEST_CASE("enabled state") {
    TShown<TTestForm> form;
    form.Button.SetEnabled(false);
    CHECK_FALSE(form.Button.Enabled());
    CHECK_FALSE(layer::ShownEnabled(form.Button));
    form.Button.SetEnabled(true);
    CHECK(form.Button.Enabled());
    CHECK(layer::ShownEnabled(form.Button));

    SUBCASE("disabled controls take no input") {
        int clicks = 0;
        int keys = 0;
        form.Button.OnClick = [&](TObject*) { ++clicks; };
        form.Edit.OnKeyPress = [&](TObject*, char) { ++keys; };
        form.Button.SetEnabled(false);
        layer::Click(form.Button);
        layer::AltLetter(form, 'q');
        form.Edit.SetEnabled(false);
        layer::Type(form.Edit, "x");
        CHECK(clicks == 0);
        CHECK(keys == 0);
        CHECK(form.Edit.Text().empty());
    }
}

TEST_CASE("buttons click by mouse, Space, Enter and accelerator") {
    TShown<TTestForm> form;
    int clicks = 0;
    TObject* sender = nullptr;
    form.Button.OnClick = [&](TObject* Sender) {
        ++clicks;
        sender = Sender;
    };
    layer::Click(form.Button);
    CHECK(clicks == 1);
    CHECK(sender == &form.Button);
    layer::Press(form.Button, TLayerKey::Space);
    CHECK(clicks == 2);
    // Enter and keypad Enter press the focused button.
    layer::Press(form.Button, TLayerKey::Return);
    CHECK(clicks == 3);
    layer::Press(form.Button, TLayerKey::KeypadEnter);
    CHECK(clicks == 4);
    // In the edit box Enter is the typed character's, and presses no button.
    std::vector<int> typed;
    form.Edit.OnKeyPress = [&](TObject*, char Key) { typed.push_back(Key); };
    layer::Press(form.Edit, TLayerKey::Return);
    CHECK(typed == std::vector<int>{13});
    CHECK(clicks == 4);
    // Alt+Q from the edit box, which types nothing.
    layer::AltLetter(form, 'q');
    CHECK(clicks == 5);
    CHECK(form.Edit.Text().empty());
    CHECK(typed == std::vector<int>{13});
    // A disabled button takes no click.
    form.Button.SetEnabled(false);
    layer::Click(form.Button);
    layer::AltLetter(form, 'q');
    CHECK(clicks == 5);
}

TEST_CASE("tab order and first focus") {
    SUBCASE("the quiz window") {
        auto quiz = shownQuiz();
        TMelquizF1& f = *quiz;
        CHECK(layer::HasFocus(f.eUsersAnswer));
        layer::PressInForm(f, TLayerKey::Tab);
        CHECK(layer::HasFocus(f.buQuit));
        // Save Score is disabled at start, so Tab goes round to the answer box.
        layer::PressInForm(f, TLayerKey::Tab);
        CHECK(layer::HasFocus(f.eUsersAnswer));
        f.buSaveScore.SetEnabled(true);
        layer::PressInForm(f, TLayerKey::Tab);
        layer::PressInForm(f, TLayerKey::Tab);
        CHECK(layer::HasFocus(f.buSaveScore));
        layer::PressInForm(f, TLayerKey::ShiftTab);
        CHECK(layer::HasFocus(f.buQuit));
        // A button that is disabled while focused hands the focus on.
        layer::PressInForm(f, TLayerKey::Tab);
        f.buSaveScore.SetEnabled(false);
        CHECK(layer::HasFocus(f.eUsersAnswer));
    }
    SUBCASE("not the order the controls were made in") {
        TTestForm form;
        form.SetTabOrder({&form.Button, &form.Edit});
        layer::Show(form);
        CHECK(layer::HasFocus(form.Button));
        layer::PressInForm(form, TLayerKey::Tab);
        CHECK(layer::HasFocus(form.Edit));
    }
}

TEST_CASE("terminate lets the handler finish, and what is queued behind it is dropped") {
    TShown<TTestForm> form;
    bool ranToEnd = false;
    int clicks = 0;
    form.Button.OnClick = [&](TObject*) {
        ++clicks;
        Application().Terminate();
        ranToEnd = true; // still runs: the loop ends only when the handler returns
    };
    const int status = layer::RunLoop([&] {
        layer::Press(form.Edit, TLayerKey::End);
        layer::AltLetter(form, 'q');
        layer::Type(form.Edit, "z");
    });
    CHECK(status == 0);
    CHECK(ranToEnd);
    CHECK(clicks == 1);
    CHECK(form.Edit.Text().empty());
    CHECK_FALSE(Application().Terminated()); // carried out
}

TEST_CASE("an exception in a handler is shown and the program goes on") {
    TShown<TTestForm> form;
    TBoxesSeen boxes;
    int calls = 0;
    form.Button.OnClick = [&](TObject*) {
        ++calls;
        throw std::runtime_error("Disk on fire");
    };
    form.Edit.OnKeyPress = [](TObject*, char) { throw 42; };
    layer::Click(form.Button);
    layer::Click(form.Button);
    layer::Press(form.Edit, TLayerKey::Letter);
    CHECK(calls == 2);
    const std::vector<TLayerBox> seen = boxes.seen();
    REQUIRE(seen.size() == 3U);
    CHECK(seen[0].text == "Disk on fire.");
    CHECK(seen[0].caption == Application().Title());
    CHECK(seen[0].errorIcon);
    CHECK(seen[2].text == "Unknown exception.");
    CHECK(IsShown(form));
    CHECK(form.Edit.Text() == "b"); // the box still acted on the key
}

TEST_CASE("an exception in OnCreate is shown too") {
    TShown<TTestForm> form;
    TBoxesSeen boxes;
    form.OnCreate = [](TObject*) { throw std::runtime_error("No quiz today"); };
    DoCreate(form);
    REQUIRE(boxes.seen().size() == 1U);
    CHECK(boxes.seen().front().text == "No quiz today.");
}

TEST_CASE("message boxes") {
    TShown<TTestForm> form;
    TBoxesSeen boxes;
    ShowMessage("Just so you know");
    ShowErrorBox("Disk on fire");
    const std::vector<TLayerBox> seen = boxes.seen();
    REQUIRE(seen.size() == 2U);
    CHECK(seen[0].caption == Application().Title());
    CHECK(seen[0].text == "Just so you know");
    CHECK_FALSE(seen[0].errorIcon);
    CHECK(seen[1].caption == Application().Title());
    CHECK(seen[1].text == "Disk on fire.");
    CHECK(seen[1].errorIcon);
}

TEST_CASE("one message once the handler returns") {
    struct Row {
        const char* name;
        std::string steps;
        std::string told; // empty: nothing is told
    };
    const Row rows[] = {
        {"nothing set", "", ""},
        {"a label not announced", "Other=x", ""},
        {"in the form's order, not the handler's", "Question=What now?|Count=3|Verdict=Right!",
         "Right! Count 3. What now?"},
        {"only what was set", "Count=4", "Count 4."},
        {"empty captions say nothing", "Verdict=|Count=", ""},
        {"set twice, told once", "Verdict=Yes|Verdict=No", "No."},
        {"texts after the labels", "!Saved|Verdict=No. Answer was: b", "No. Answer was: b. Saved."},
        {"a failing handler: what it set first", "Verdict=Half|throw|Count=9", "Half."},
    };
    for (const Row& row : rows) {
        SUBCASE(row.name) {
            TShown<TAnnouncingForm> announcing;
            const TToldSeen told(announcing);
            std::size_t toldDuring = 99;
            announcing.OnButton = [&] {
                announcing.Run(row.steps);
                toldDuring = told.told().size();
            };
            TBoxesSeen boxes;
            layer::Click(announcing.Button);
            const bool fails = row.steps.find("throw") != std::string::npos;
            CHECK(boxes.seen().size() == (fails ? 1U : 0U));
            if (!fails)
                CHECK(toldDuring == 0U); // nothing while the handler runs
            // After an error box, once the window is active again.
            if (!layer::Active(announcing))
                layer::Activate(announcing);
            layer::Settle();
            CHECK(told.told() == (row.told.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{row.told}));
        }
    }
}

TEST_CASE("each message is told afresh") {
    TShown<TAnnouncingForm> announcing;
    const TToldSeen told(announcing);
    announcing.OnButton = [&] { announcing.Run("Count=5"); };
    for (std::size_t clicks = 1; clicks <= 3; ++clicks) {
        layer::Click(announcing.Button);
        layer::Settle();
        CHECK(told.told() == std::vector<std::string>(clicks, "Count 5."));
    }
}

TEST_CASE("a message waits for its window") {
    TShown<TAnnouncingForm> announcing;
    const TToldSeen told(announcing);
    TShown<TTestForm> other;
    // Another window is active (a message box just closing, say): the message waits.
    layer::Activate(other);
    REQUIRE_FALSE(layer::Active(announcing));
    announcing.OnButton = [&] { announcing.Run("Verdict=Later"); };
    // As the toolkit raises it, without a click, which would activate the window.
    RaiseOnClick(announcing.Button);
    layer::Settle();
    CHECK(told.told().empty());
    layer::Activate(announcing);
    layer::Settle();
    CHECK(told.told() == std::vector<std::string>{"Later."});
}

TEST_CASE("the close box ends the loop") {
    TShown<TTestForm> form;
    CHECK(layer::RunLoop([&] { layer::Close(form); }) == 0);
    CHECK_FALSE(IsShown(form));
}

// Last, since on some backends closing the last window is the program's own end.
TEST_CASE("a closed window ends the wait at the end at once") {
    TShown<TTestForm> form;
    CHECK(WaitWithoutInput(10ms)); // nothing happened meanwhile
    layer::CloseWhileWaiting(form);
    // One wait may end early, woken by the toolkit's own messages (under load, before the close
    // comes); the close then ends the next one with false.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    bool asked = false;
    while (!asked && std::chrono::steady_clock::now() < giveUp)
        asked = !WaitWithoutInput(std::chrono::ceil<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now()));
    CHECK(asked);
    CHECK_FALSE(IsShown(form));
}

int main(int argc, char** argv) {
    char* programOnly[] = {argv[0], nullptr};
    TApplication application(1, programOnly);
    doctest::Context context(argc, argv);
    return context.run();
}
