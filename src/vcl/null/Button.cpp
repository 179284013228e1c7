/*
 * Keeps the caption with its "&", which PressAccelerator looks for to match a letter.
 */
#include "vcl/Button.h"

#include "NullBackend.h"

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(MakeNative(Native::TKind::Button, owner), name) {}

void TButton::SetCaption(const std::string& caption) {
    NativeOf(*this).text = caption;
}
