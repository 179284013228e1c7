#include "vcl/Dialogs.h"

#include "WebBackend.h"

#include <emscripten.h>

#include <string>

namespace {
// clang-format off
// Suspends the program (Asyncify) until the box is closed.
EM_ASYNC_JS(void, showBox, (int error, const char* caption, const char* text), {
    await MelquizWeb.showBox(error !== 0, UTF8ToString(caption), UTF8ToString(text));
});
// clang-format on
} // namespace

void ShowModalBox(TBoxKind kind, std::string_view text) {
    showBox(kind == TBoxKind::Error ? 1 : 0, Application().Title().c_str(),
            std::string(text).c_str());
    // The window behind gets the keyboard back, and hears of it as on the systems.
    for (const TForm* form : ShownForms()) {
        if (IsActive(*form))
            PostCall([form] { FormActivated(*form); }, form);
    }
}
