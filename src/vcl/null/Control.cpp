#include "vcl/Control.h"

#include "NullBackend.h"

#include <algorithm>

std::unique_ptr<TControl::Native> MakeNative(TControl::Native::TKind kind, const TForm& owner) {
    auto native = std::make_unique<TControl::Native>();
    native->kind = kind;
    native->owner = &NativeOf(owner);
    return native;
}

TControl::TControl(std::unique_ptr<Native> native, const std::string& name)
    : native_(std::move(native)) {
    native_->control = this;
    native_->name = name;
    native_->owner->controls.push_back(native_.get());
}

TControl::~TControl() {
    TForm::Native& form = *native_->owner;
    std::erase(form.controls, native_.get());
    std::erase(form.tabOrder, native_.get());
    if (form.focus == native_.get())
        form.focus = nullptr;
}

// The place, the enabled state and the name are kept by the neutral TControl.
void TControl::SetShownBounds(const TDesignRect& /*bounds*/) {}

void TControl::SetFont(const std::string& family, int points) {
    native_->font = {family, points};
}

void TControl::SetShownEnabled(bool enabled) {
    TForm::Native& form = *native_->owner;
    // A disabled control would keep the focus from everyone: the next one takes it.
    if (!enabled && form.focus == native_.get())
        form.focus = NextInTabOrder(form, native_.get(), false);
}

void TControl::SetShownAccessibleName(const std::string& /*name*/) {}
