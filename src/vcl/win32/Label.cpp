/*
 * Backs a label with a STATIC child window kept exactly as large as its caption. A new caption
 * goes to the window and then through FitLabel, which measures with CaptionExtent; before the
 * window exists both steps are skipped, since the caption is read when it is made.
 */
#include "vcl/Label.h"

#include "vcl/win32/Accessibility.h"
#include "vcl/win32/Native.h"

#include <algorithm>
#include <climits>

TLabel::TLabel(const TForm& owner, const std::string& name)
    // Captions come from outside (a player's name): an "&" in them is shown, never an accelerator.
    : TControl(MakeControl(owner, "STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX), name) {
    NativeOf(*this).label = this;
}

void TLabel::SetShownCaption(const std::string& caption) {
    Native& label = NativeOf(*this);
    if (label.hwnd == nullptr)
        return; // made with it
    SetWindowTextA(label.hwnd, caption.c_str());
    FitLabel(label);
}

SIZE CaptionExtent(const TControl::Native& label, HDC dc) {
    HGDIOBJ previous = SelectObject(dc, FontOf(label));
    SIZE extent{};
    const std::string& caption = label.label->Caption();
    const auto length = static_cast<int>(std::min<std::size_t>(caption.size(), INT_MAX));
    GetTextExtentPoint32A(dc, caption.data(), length, &extent);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    // The width is the text's but the height is the font's, so an empty caption is 0 wide and
    // still one line high.
    return {extent.cx, metrics.tmHeight};
}

void FitLabel(TControl::Native& label) {
    if (label.hwnd == nullptr)
        return; // measured once, when made
    HDC dc = GetDC(label.hwnd);
    if (dc == nullptr)
        return;
    const SIZE size = CaptionExtent(label, dc);
    ReleaseDC(label.hwnd, dc);
    SetWindowPos(label.hwnd, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
