#pragma once

#include "vcl/Control.h"

#include <string>

// A push button; an "&" in the caption underlines the next letter and makes Alt+letter press it.
class TButton : public TControl {
public:
    TButton(const TForm& owner, const std::string& name);

    void SetCaption(const std::string& caption);

    // Pressed by mouse, by Space or Enter (keypad Enter too) while focused, or by the caption's
    // accelerator.
    TNotifyEvent OnClick;
};
