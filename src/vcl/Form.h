#pragma once

#include "vcl/Object.h"

#include <initializer_list>
#include <memory>
#include <string>

class TControl;
class TLabel;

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

    // For screen readers only; nothing is shown. Once a handler has returned, they are told one
    // message: the accessible text ("Score 40") of each of these labels whose caption it set
    // (empty ones left out), in this order, then the texts it gave Announce. Where the system
    // has no way to tell them, nothing happens.
    void SetAnnouncedLabels(std::initializer_list<const TLabel*> labels);
    void Announce(const std::string& text);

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

// Tells assistive technologies each form's message gathered since the last call, if any; the
// guard calls it once a handler has returned.
void MakeAnnouncements() noexcept;
