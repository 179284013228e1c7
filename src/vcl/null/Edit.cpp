/*
 * Keeps the contents in the box's Native, which typed keys change as well.
 */
#include "vcl/Edit.h"

#include "NullBackend.h"

TEdit::TEdit(const TForm& owner, const std::string& name)
    : TControl(MakeNative(Native::TKind::Edit, owner), name) {}

std::string TEdit::Text() const {
    return NativeOf(*this).text;
}

void TEdit::SetShownText(const std::string& text) {
    Native& box = NativeOf(*this);
    box.text = text;
    // After "abc" the cursor is 3, behind the last byte.
    box.cursor = text.size();
}
