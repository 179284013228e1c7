#pragma once

#include "vcl/Object.h"

#include <initializer_list>
#include <memory>
#include <string>

class TControl;

// A top-level window in the button-face colour, laid out on a fixed pixel grid.
class TForm : public TObject {
public:
    explicit TForm(const std::string& name);
    ~TForm() override;

    void SetCaption(const std::string& caption);
    // The outer rectangle, the window manager's frame included where there is one.
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const std::string& family, int points);
    // Tab moves through the controls in this order; the first of them takes the keyboard focus
    // when the window is first activated.
    void SetTabOrder(std::initializer_list<TControl*> controls);

    void Show();
    // Runs OnCreate; TApplication::CreateForm calls it once, right after construction.
    void DoCreate();

    TNotifyEvent OnCreate;

    // The toolkit's window behind this one; each backend defines it.
    struct Native;
    Native& native() const { return *native_; }

private:
    std::unique_ptr<Native> native_;
    const TControl* firstInTabOrder_ = nullptr;
};
