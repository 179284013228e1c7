/*
 * Makes a button as a page element of kind "button" and sends captions to it by number.
 */
#include "vcl/Button.h"

#include "WebBackend.h"

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(MakeNative(owner, "button"), name) {}

void TButton::SetCaption(const std::string& caption) {
    melquiz_set_button_caption(NativeOf(*this).id, caption.c_str());
}
