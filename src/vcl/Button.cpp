/*
 * Runs a button's click handler, if one is set, inside Guard.
 */
#include "vcl/Button.h"

#include "vcl/Guard.h"

void RaiseOnClick(TButton& button) noexcept {
    Guard([&button] {
        if (button.OnClick)
            button.OnClick(&button);
    });
}
