/*
 * Keeps each control's state in its native record and passes changes on to its Win32 window once
 * there is one. Before that, setters store values for the window to be made with; afterwards they
 * also act on the window, and self-sizing labels are fitted again after a move or font change.
 */
#include "vcl/Control.h"

#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <algorithm>

TControl::TControl(std::unique_ptr<Native> native, const std::string& /*name*/)
    : native_(std::move(native)) {}

TControl::~TControl() {
    // The owner's lists hold raw pointers to this record, so they must drop it before it is freed.
    if (native_->owner != nullptr) {
        std::erase(native_->owner->controls, native_.get());
        std::erase(native_->owner->tabOrder, native_.get());
    }
    if (native_->hwnd != nullptr)
        DestroyWindow(native_->hwnd);
    if (native_->ownFont != nullptr)
        DeleteObject(native_->ownFont);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Stored as edges, not sizes: left 10 and width 50 give a right edge of Scaled(60).
    native_->bounds = {Scaled(left), Scaled(top), Scaled(left + width), Scaled(top + height)};
    if (native_->hwnd == nullptr)
        return;
    SetWindowPos(native_->hwnd, nullptr, Scaled(left), Scaled(top), Scaled(width), Scaled(height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (native_->autoSize)
        FitLabel(*native_);
}

void TControl::SetFont(const std::string& family, int points) {
    // WM_SETFONT does not copy the font, so the old one is deleted only after the window has the
    // new one.
    HFONT previous = native_->ownFont;
    native_->ownFont = MakeFont(family, points);
    if (native_->hwnd != nullptr) {
        SendMessageA(native_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native_->ownFont), TRUE);
        if (native_->autoSize)
            FitLabel(*native_);
    }
    if (previous != nullptr)
        DeleteObject(previous);
}

bool TControl::Enabled() const {
    if (native_->hwnd == nullptr)
        return native_->enabled;
    return IsWindowEnabled(native_->hwnd) != FALSE;
}

void TControl::SetEnabled(bool enabled) {
    native_->enabled = enabled;
    if (native_->hwnd == nullptr)
        return; // made so
    const bool hadFocus = GetFocus() == native_->hwnd;
    EnableWindow(native_->hwnd, enabled ? TRUE : FALSE);
    // A disabled control would keep the focus from everyone; the next one in tab order takes
    // it, as the keyboard would have it.
    if (!enabled && hadFocus && native_->owner != nullptr) {
        if (HWND next = GetNextDlgTabItem(native_->owner->hwnd, native_->hwnd, FALSE))
            SetFocus(next);
    }
}

void TControl::SetAccessibleName(const std::string& name) {
    // Stored first, because AccessibleName reads it; an empty name clears the annotation.
    native_->accessibleName = name;
    AnnotateName(native_->hwnd, AccessibleName(*native_));
}

std::string AccessibleName(const TControl::Native& control) {
    // Only labels have a caption of their own.
    if (control.accessibleName.empty() || control.caption.empty())
        return control.accessibleName;
    // "Status" with caption "Ready" gives "Status Ready": the annotation replaces the window's
    // text, so the caption must be in it.
    return control.accessibleName + ' ' + control.caption;
}
