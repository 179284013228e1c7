#include "vcl/win32/Native.h"

#include <algorithm>
#include <cstring>

int ScreenDpi() {
    // A process that declares itself DPI-aware sees the real figure; any other sees 96.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int pixelsPerInch = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr)
            ReleaseDC(nullptr, screen);
        return pixelsPerInch > 0 ? pixelsPerInch : 96;
    }();
    return dpi;
}

int Scaled(int designPixels) {
    return MulDiv(designPixels, ScreenDpi(), 96);
}

RECT ScaledRect(const TDesignRect& bounds) {
    return {Scaled(bounds.left), Scaled(bounds.top), Scaled(bounds.left + bounds.width),
            Scaled(bounds.top + bounds.height)};
}

namespace {
HFONT createFont(const std::string& family, LONG height, BYTE precision) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = precision;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::size_t length = std::min(family.size(), sizeof font.lfFaceName - 1);
    std::memcpy(font.lfFaceName, family.data(), length);
    return CreateFontIndirectA(&font);
}

// The height of the characters themselves (the em) that the system made of the font.
LONG realisedEm(HFONT font) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 0;
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight - metrics.tmInternalLeading;
}
} // namespace

HFONT MakeFont(const std::string& family, int points) {
    const LONG em = MulDiv(points, ScreenDpi(), 72); // 8 pt is 11 px at 96 dpi
    HFONT font = createFont(family, -em, OUT_DEFAULT_PRECIS);
    // A bitmap face such as "MS Sans Serif" comes in a few sizes only: on a high-DPI screen the
    // largest may be far too small for the scaled layout. Its scalable successor takes over.
    if (font != nullptr && realisedEm(font) < em - 1) {
        DeleteObject(font);
        font = createFont("Microsoft Sans Serif", -em, OUT_TT_ONLY_PRECIS);
    }
    return font;
}

HFONT FontOf(const TControl::Native& control) {
    if (control.ownFont != nullptr)
        return control.ownFont;
    if (control.owner != nullptr && control.owner->font != nullptr)
        return control.owner->font;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::unique_ptr<TControl::Native> MakeControl(const TForm& owner, const char* windowClass,
                                              DWORD style, DWORD exStyle,
                                              void (*made)(TControl::Native&)) {
    auto control = std::make_unique<TControl::Native>();
    TForm::Native& form = NativeOf(owner);
    control->owner = &form;
    control->windowClass = windowClass;
    control->style = style;
    control->exStyle = exStyle;
    // Ids start above the dialog manager's own (IDOK, IDCANCEL...), so none is taken for one.
    control->id = 100 + static_cast<int>(form.controls.size());
    control->made = made;
    form.controls.push_back(control.get());
    if (form.hwnd != nullptr) {
        HDC screen = GetDC(nullptr);
        MakeControlWindow(*control, screen);
        ReleaseDC(nullptr, screen);
    }
    return control;
}

void MakeControlWindow(TControl::Native& control, HDC dc) {
    const RECT bounds = ScaledRect(BoundsOf(*control.control));
    SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
    if (control.label != nullptr)
        size = CaptionExtent(control, dc);
    const DWORD style =
        WS_CHILD | WS_VISIBLE | control.style | (control.control->Enabled() ? 0 : WS_DISABLED);
    const std::string& text = control.label != nullptr ? control.label->Caption() : control.text;
    control.hwnd = CreateWindowExA(control.exStyle, control.windowClass, text.c_str(), style,
                                   bounds.left, bounds.top, size.cx, size.cy, control.owner->hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)),
                                   GetModuleHandleA(nullptr), nullptr);
    control.text.clear(); // the window holds it now
    SendMessageA(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control)), FALSE);
    if (control.made != nullptr)
        control.made(control);
}
