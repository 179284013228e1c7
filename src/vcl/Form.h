#pragma once

#include "vcl/Object.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TAnnouncer;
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

    // Run by TApplication::CreateForm, right after construction.
    TNotifyEvent OnCreate;

    // The toolkit's window behind this one; each backend defines it.
    struct Native;

private:
    friend inline Native& NativeOf(const TForm& form); // for the backends: vcl/Backend.h
    friend void FormActivated(const TForm& form);
    friend inline const TControl* FirstInTabOrder(const TForm& form);
    TAnnouncer& announcer();
    void SetShownTabOrder(const std::vector<TControl*>& controls); // each backend's own

    // Ended in vcl/Form.cpp, where the announcer is known: no backend needs to see it.
    struct TAnnouncerEnd {
        void operator()(TAnnouncer* announcer) const;
    };

    std::unique_ptr<Native> native_;
    std::unique_ptr<TAnnouncer, TAnnouncerEnd> announcer_; // made on first use
    const TControl* firstInTabOrder_ = nullptr;
};
