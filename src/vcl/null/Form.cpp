/*
 * Keeps what a form was told in its Native and finds the next control for the focus. A form is
 * registered from construction to destruction; Show settles the focus, makes the form active and
 * queues FormActivated, and the destructor drops queued calls that still hold the form's pointer.
 */
#include "vcl/Form.h"

#include "NullBackend.h"

#include <algorithm>

TForm::TForm(const std::string& name)
    : native_(std::make_unique<Native>()) {
    native_->form = this;
    native_->name = name;
    native_->caption = name;
    RegisterForm(*native_, true);
}

TForm::~TForm() {
    RegisterForm(*native_, false);
    DropCallsFor(*this);
    if (ActiveForm() == native_.get())
        SetActiveForm(nullptr);
}

void TForm::SetCaption(const std::string& caption) {
    native_->caption = caption;
}

void TForm::SetBounds(int left, int top, int width, int height) {
    native_->bounds = {left, top, width, height};
}

void TForm::SetFont(const std::string& family, int points) {
    native_->font = {family, points};
}

void TForm::SetShownTabOrder(const std::vector<TControl*>& controls) {
    native_->tabOrder.clear();
    for (const TControl* control : controls)
        native_->tabOrder.push_back(&NativeOf(*control));
}

TControl::Native* NextInTabOrder(const TForm::Native& form, const TControl::Native* from,
                                 bool backwards) {
    const std::vector<TControl::Native*>& order = form.tabOrder;
    const auto count = static_cast<std::ptrdiff_t>(order.size());
    // Equals count when from is null or not in the order; the search then starts at the first
    // control, or at the last when going backwards.
    const auto at = std::find(order.begin(), order.end(), from) - order.begin();
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        std::ptrdiff_t index = at == count ? (backwards ? count - step : step - 1)
                                           : (at + (backwards ? -step : step)) % count;
        // The remainder keeps the sign: with 3 controls, going backwards from index 0 gives -1,
        // -2, 0, which become 2, 1, 0. The last step is from itself, so a lone enabled control is
        // found again.
        if (index < 0)
            index += count;
        TControl::Native* candidate = order[static_cast<std::size_t>(index)];
        if (candidate->control->Enabled())
            return candidate;
    }
    return nullptr;
}

void TForm::Show() {
    // A focus set earlier is kept when the form is shown again.
    if (native_->focus == nullptr && firstInTabOrder_ != nullptr)
        native_->focus = &NativeOf(*firstInTabOrder_);
    native_->shown = true;
    SetActiveForm(native_.get());
    // As on the systems, the form hears of its activation once the focus is given.
    PostCall([this] { FormActivated(*this); }, this, false);
}

bool IsShown(const TForm& form) {
    return NativeOf(form).shown;
}

bool IsActive(const TForm& form) {
    return ActiveForm() == &NativeOf(form);
}
