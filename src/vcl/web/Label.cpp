#include "vcl/Label.h"

#include "WebBackend.h"

namespace {
std::unique_ptr<TControl::Native> makeLabel(const TForm& owner) {
    auto native = std::make_unique<TControl::Native>();
    native->id = melquiz_make_control(NativeOf(owner).id, "label");
    return native;
}
} // namespace

TLabel::TLabel(const TForm& owner, const std::string& name)
    : TControl(makeLabel(owner), name) {}

// Plain text, sized by the browser to fit it (the style sets no width).
void TLabel::SetShownCaption(const std::string& caption) {
    melquiz_set_text(NativeOf(*this).id, caption.c_str());
}
