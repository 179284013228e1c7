#pragma once

#include "vcl/Application.h"
#include "vcl/Backend.h"
#include "vcl/Dialogs.h"

#include <exception>
#include <utility>

// Every call from the toolkit into a handler goes through here: the toolkit's event loop must
// never see a C++ exception, so one that escapes is shown in the error box and the program goes on.
// Once the program is ending, input still queued (a key typed fast after the last answer) is
// not acted on. What the handler changed for a screen reader is told once it has returned.
template <class Handler> void Guard(Handler&& handler) noexcept {
    if (Application().Terminated())
        return;
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    } catch (...) {
        ShowErrorBox("Unknown exception");
    }
    MakeAnnouncements();
}
