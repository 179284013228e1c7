#include "vcl/Label.h"

#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <climits>

TLabel::TLabel(const TForm& owner, const std::string& name)
    // Captions come from outside (a player's name): an "&" in them is shown, never an accelerator.
    : TControl(MakeControl(owner, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX), name) {
    NativeOf(*this).autoSize = true;
}

void TLabel::SetShownCaption(const std::string& caption) {
    NativeOf(*this).caption = caption;
    SetWindowTextA(NativeOf(*this).hwnd, caption.c_str());
    FitLabel(NativeOf(*this));
    if (!NativeOf(*this).accessibleName.empty())
        AnnotateName(NativeOf(*this).hwnd, AccessibleName(NativeOf(*this)));
}

void FitLabel(TControl::Native& label) {
    HDC dc = GetDC(label.hwnd);
    if (dc == nullptr)
        return;
    HGDIOBJ previous = SelectObject(dc, FontOf(label));
    SIZE extent{};
    const auto length = static_cast<int>(std::min<std::size_t>(label.caption.size(), INT_MAX));
    GetTextExtentPoint32A(dc, label.caption.data(), length, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(label.hwnd, dc);
    SetWindowPos(label.hwnd, nullptr, 0, 0, extent.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
