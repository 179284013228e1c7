/*
 * Ties each control to a page element known by its number. MakeNative has the page create the
 * element, the constructor links and registers it, and the setters pass values straight on to the
 * script without keeping a copy.
 */
#include "vcl/Control.h"

#include "WebBackend.h"

std::unique_ptr<TControl::Native> MakeNative(const TForm& owner, const char* kind) {
    auto native = std::make_unique<TControl::Native>();
    native->id = melquiz_make_control(NativeOf(owner).id, kind);
    return native;
}

TControl::TControl(std::unique_ptr<Native> native, const std::string& name)
    : native_(std::move(native)) {
    native_->control = this;
    melquiz_set_control_name(native_->id, name.c_str());
    Register(native_->id, this);
}

// The number is unregistered first, so ControlOf already gives nullptr for it when the element
// goes.
TControl::~TControl() {
    Unregister(native_->id);
    melquiz_remove(native_->id);
}

// One design pixel is one CSS pixel at 100 % zoom.
void TControl::SetShownBounds(const TDesignRect& bounds) {
    melquiz_set_bounds(native_->id, bounds.left, bounds.top, bounds.width, bounds.height);
}

void TControl::SetFont(const std::string& family, int points) {
    melquiz_set_font(native_->id, family.c_str(), points);
}

void TControl::SetShownEnabled(bool enabled) {
    melquiz_set_enabled(native_->id, enabled ? 1 : 0);
}

void TControl::SetShownAccessibleName(const std::string& name) {
    melquiz_set_name(native_->id, name.c_str());
}
