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

HFONT MakeFont(const std::string& family, int points) {
    LOGFONTA font{};
    font.lfHeight = -MulDiv(points, ScreenDpi(), 72); // 8 pt is -11 px at 96 dpi
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::size_t length = std::min(family.size(), sizeof font.lfFaceName - 1);
    std::memcpy(font.lfFaceName, family.data(), length);
    return CreateFontIndirectA(&font);
}

HFONT FontOf(const TControl::Native& control) {
    if (control.ownFont != nullptr)
        return control.ownFont;
    if (control.owner != nullptr && control.owner->font != nullptr)
        return control.owner->font;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::unique_ptr<TControl::Native> MakeControl(const TForm& owner, const char* windowClass,
                                              DWORD style, DWORD exStyle) {
    auto control = std::make_unique<TControl::Native>();
    TForm::Native& form = owner.native();
    // Ids start above the dialog manager's own (IDOK, IDCANCEL...), so none is taken for one.
    const auto id = static_cast<INT_PTR>(100 + form.controls.size());
    control->hwnd =
        CreateWindowExA(exStyle, windowClass, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                        form.hwnd, reinterpret_cast<HMENU>(id), GetModuleHandleA(nullptr), nullptr);
    control->owner = &form;
    SetWindowLongPtrA(control->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control.get()));
    SendMessageA(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(*control)), FALSE);
    form.controls.push_back(control.get());
    return control;
}
