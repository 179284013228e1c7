/*
 * Applies a control's properties to its Win32 window, which may not exist yet. Until it does,
 * bounds and enabled state are passed over here and a font is only stored. Labels are fitted again
 * after a change of bounds or font.
 */
#include "vcl/Control.h"

#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <algorithm>

TControl::TControl(std::unique_ptr<Native> native, const std::string& /*name*/)
    : native_(std::move(native)) {
    native_->control = this;
}

TControl::~TControl() {
    // The owner's lists hold plain pointers to this Native, so they must drop it before it is
    // freed.
    if (native_->owner != nullptr) {
        std::erase(native_->owner->controls, native_.get());
        std::erase(native_->owner->tabOrder, native_.get());
    }
    if (native_->hwnd != nullptr)
        DestroyWindow(native_->hwnd);
    // Deleted only after the window, which draws with this font until it is destroyed.
    if (native_->ownFont != nullptr)
        DeleteObject(native_->ownFont);
}

void TControl::SetShownBounds(const TDesignRect& bounds) {
    if (native_->hwnd == nullptr)
        return; // made there
    const RECT placed = ScaledRect(bounds);
    // SetWindowPos wants a size, not edges: left 10 and right 85 give a width of 75.
    SetWindowPos(native_->hwnd, nullptr, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (native_->label != nullptr)
        FitLabel(*native_);
}

void TControl::SetFont(const std::string& family, int points) {
    HFONT previous = native_->ownFont;
    native_->ownFont = MakeFont(family, points);
    if (native_->hwnd != nullptr) {
        SendMessageA(native_->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native_->ownFont), TRUE);
        if (native_->label != nullptr)
            FitLabel(*native_);
    }
    // The old font goes last, once WM_SETFONT has moved the window to the new one.
    if (previous != nullptr)
        DeleteObject(previous);
}

void TControl::SetShownEnabled(bool enabled) {
    if (native_->hwnd == nullptr)
        return; // made so
    // Asked before disabling, as the focus may have changed afterwards.
    const bool hadFocus = GetFocus() == native_->hwnd;
    EnableWindow(native_->hwnd, enabled ? TRUE : FALSE);
    // A disabled control would keep the focus from everyone; the next one in tab order takes
    // it, as the keyboard would have it.
    if (!enabled && hadFocus && native_->owner != nullptr) {
        if (HWND next = GetNextDlgTabItem(native_->owner->hwnd, native_->hwnd, FALSE))
            SetFocus(next);
    }
}

void TControl::SetShownAccessibleName(const std::string& name) {
    // A window not yet made does no harm: AnnotateName ignores a null handle.
    AnnotateName(native_->hwnd, name);
}
