// Messages for screen readers: an ARIA live region of the page (Page.js).

#include "WebBackend.h"

#include <emscripten.h>

namespace {
// clang-format off
EM_JS(void, tell, (const char* message), { MelquizWeb.tell(UTF8ToString(message)); });
EM_JS(void, makeLiveRegion, (), { MelquizWeb.liveRegion(); });
EM_JS(void, setClientsInert, (int inert), { MelquizWeb.setClientsInert(inert !== 0); });
// Waits that long, or until a window is closed; 1 when one was.
EM_ASYNC_JS(int, waitOrClose, (int ms), {
    const closed = await new Promise((resolve) => {
        const timer = setTimeout(() => resolve(false), ms);
        MelquizWeb.onClose = () => { clearTimeout(timer); resolve(true); };
    });
    MelquizWeb.onClose = null;
    return closed ? 1 : 0;
});
// clang-format on
} // namespace

// A page cannot tell whether a screen reader listens. The live region speaks for itself, and it
// outlives the window, so the program's end need not wait for it: none is said to be active.
bool ScreenReaderActive() {
    return false;
}

void PrepareScreenReader(const TForm& /*form*/) {
    makeLiveRegion();
}

void TellScreenReader(const TForm& /*form*/, const std::string& message) {
    tell(message.c_str());
}

// The window stays, its controls inert: they take no key or click, and the close box still ends
// the wait. Input queued meanwhile is dropped; a close is acted on.
bool WaitWithoutInput(std::chrono::milliseconds time) {
    if (!DispatchAllButInput())
        return false;
    setClientsInert(1);
    const bool closed = waitOrClose(static_cast<int>(time.count())) != 0;
    setClientsInert(0);
    return DispatchAllButInput() && !closed;
}
