#pragma once

// The forms the layer's tests make: one of each control, and one that tells screen readers three
// of its labels. Neutral: the layer suite and each backend's own layer tests use them.

#include "vcl/Button.h"
#include "vcl/Edit.h"
#include "vcl/Form.h"
#include "vcl/Label.h"

#include <functional>
#include <stdexcept>
#include <string>

class TTestForm : public TForm {
public:
    TTestForm()
        : TForm("TestForm") {
        SetBounds(10, 10, 300, 200);
        Edit.SetBounds(10, 10, 150, 21);
        Button.SetBounds(10, 40, 75, 25);
        Button.SetCaption("&Quit");
        Label.SetBounds(10, 80, 20, 13);
        SetTabOrder({&Edit, &Button});
    }
    TEdit Edit{*this, "Edit"};
    TButton Button{*this, "Button"};
    TLabel Label{*this, "Label"};
};

// A form that tells screen readers three of its labels; its button runs the test's handler.
class TAnnouncingForm : public TForm {
public:
    TAnnouncingForm()
        : TForm("AnnouncingForm") {
        SetBounds(320, 10, 300, 200);
        Button.SetBounds(10, 120, 75, 25);
        Count.SetAccessibleName("Count");
        SetAnnouncedLabels({&Verdict, &Count, &Question});
        SetTabOrder({&Button});
        Button.OnClick = [this](TObject*) {
            if (OnButton)
                OnButton();
        };
    }
    TLabel Question{*this, "Question"};
    TLabel Verdict{*this, "Verdict"};
    TLabel Count{*this, "Count"};
    TLabel Other{*this, "Other"};
    TButton Button{*this, "Button"};
    std::function<void()> OnButton;

    // Runs steps such as "Count=3|!Saved|throw": set a label's caption, Announce a text, fail.
    void Run(const std::string& steps) {
        std::size_t start = 0;
        while (start < steps.size()) {
            std::size_t end = steps.find('|', start);
            if (end == std::string::npos)
                end = steps.size();
            const std::string step = steps.substr(start, end - start);
            start = end + 1;
            if (step == "throw")
                throw std::runtime_error("Oops");
            if (step.front() == '!') {
                Announce(step.substr(1));
                continue;
            }
            const std::string name = step.substr(0, step.find('='));
            TLabel& label = name == "Question"  ? Question
                            : name == "Verdict" ? Verdict
                            : name == "Count"   ? Count
                                                : Other;
            label.SetCaption(step.substr(step.find('=') + 1));
        }
    }
};
