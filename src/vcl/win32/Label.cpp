#include "vcl/Label.h"

#include "vcl/win32/Native.h"

#include <climits>

TLabel::TLabel(const TForm& owner, const std::string& name)
    // Captions come from outside (a player's name): an "&" in them is shown, never an accelerator.
    : TControl(MakeControl(owner, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX), name) {
    native().autoSize = true;
}

void TLabel::SetCaption(const std::string& caption) {
    native().caption = caption;
    SetWindowTextA(native().hwnd, caption.c_str());
    FitLabel(native());
    if (!native().accessibleName.empty())
        AnnotateName(native().hwnd, AccessibleName(native()));
    if (native().owner != nullptr)
        native().owner->announcer.captionSet(native());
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
