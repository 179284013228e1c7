/*
 * Each setter stores the value in the neutral control before handing it to the backend, so a
 * backend that reads the state later finds the same value.
 */
#include "vcl/Control.h"

#include "vcl/Backend.h"
#include "vcl/Label.h"

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = {left, top, width, height};
    SetShownBounds(bounds_);
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    SetShownEnabled(enabled);
}

void TControl::SetAccessibleName(const std::string& name) {
    accessibleName_ = name;
    ShowScreenReaderName();
}

void TControl::ShowScreenReaderName() {
    SetShownAccessibleName(ScreenReaderName(*this));
}

std::string ScreenReaderName(const TControl& control) {
    const auto* label = dynamic_cast<const TLabel*>(&control);
    // A label with a caption but no accessible name gives an empty string, not its caption.
    if (label == nullptr || control.accessibleName_.empty() || label->Caption().empty())
        return control.accessibleName_;
    return control.accessibleName_ + ' ' + label->Caption();
}
