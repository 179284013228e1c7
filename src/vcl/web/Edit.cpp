#include "vcl/Edit.h"

#include "WebBackend.h"

#include <cstdlib>

// The page's listener queues each key, and the loop raises OnKeyPress before the box acts.
TEdit::TEdit(const TForm& owner, const std::string& name)
    : TControl(MakeNative(owner, "edit"), name) {}

std::string TEdit::Text() const {
    char* text = melquiz_text(NativeOf(*this).id);
    std::string copy(text);
    std::free(text);
    return copy;
}

void TEdit::SetShownText(const std::string& text) {
    melquiz_set_text(NativeOf(*this).id, text.c_str());
}
