#include "vcl/Label.h"

#include "WebBackend.h"

TLabel::TLabel(const TForm& owner, const std::string& name)
    : TControl(MakeNative(owner, "label"), name) {}

// Plain text, sized by the browser to fit it (the style sets no width).
void TLabel::SetShownCaption(const std::string& caption) {
    melquiz_set_text(NativeOf(*this).id, caption.c_str());
}
