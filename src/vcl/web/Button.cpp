#include "vcl/Button.h"

#include "WebBackend.h"

namespace {
std::unique_ptr<TControl::Native> makeButton(const TForm& owner) {
    auto native = std::make_unique<TControl::Native>();
    native->id = melquiz_make_control(NativeOf(owner).id, "button");
    return native;
}
} // namespace

TButton::TButton(const TForm& owner, const std::string& name)
    : TControl(makeButton(owner), name) {}

void TButton::SetCaption(const std::string& caption) {
    melquiz_set_button_caption(NativeOf(*this).id, caption.c_str());
}
