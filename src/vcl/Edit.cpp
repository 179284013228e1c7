#include "vcl/Edit.h"

#include "vcl/Guard.h"

void TEdit::SetText(const std::string& text) {
    // The toolkits tell screen readers of every setting as the old text deleted and the new one
    // typed, even when the two are the same, and a screen reader then says it again.
    if (text != Text())
        SetShownText(text);
}

void RaiseOnKeyPress(TEdit& edit, char key) noexcept {
    Guard([&edit, key] {
        if (edit.OnKeyPress)
            edit.OnKeyPress(&edit, key);
    });
}
