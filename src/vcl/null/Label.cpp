#include "vcl/Label.h"

#include "NullBackend.h"

TLabel::TLabel(const TForm& owner, const std::string& name)
    : TControl(MakeNative(Native::TKind::Label, owner), name) {}

// No font to measure it with: the label keeps the size it was given.
void TLabel::SetShownCaption(const std::string& caption) {
    NativeOf(*this).text = caption;
}
