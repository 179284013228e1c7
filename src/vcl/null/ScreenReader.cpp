// Messages for screen readers: kept on the form, in the order they were told.

#include "NullBackend.h"

#include <thread>

namespace {
bool screenReader = false;
} // namespace

void SetScreenReaderActive(bool active) {
    screenReader = active;
}

bool ScreenReaderActive() {
    return screenReader;
}

void PrepareScreenReader(const TForm& form) {
    NativeOf(form).announces = true;
}

void TellScreenReader(const TForm& form, const std::string& message) {
    NativeOf(form).told.push_back(message);
}

// The time passes for real, since the announcer measures it by the clock; what is queued meanwhile
// runs but for input, before and after, and a closed window ends the wait.
bool WaitWithoutInput(std::chrono::milliseconds time) {
    if (!DispatchAllButInput())
        return false;
    std::this_thread::sleep_for(time);
    return DispatchAllButInput();
}
