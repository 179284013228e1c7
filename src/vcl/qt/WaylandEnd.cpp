#include "vcl/qt/WaylandEnd.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

// Qt 6.4's Wayland platform reads the compositor's messages on threads of its own, and taking it
// down races with them: a window destroyed as the compositor's acknowledgement of its last frame
// comes in ends the program by an assertion ("QMutex: destroying locked mutex", "wl_proxy_unref:
// Assertion `proxy->refcount > 0' failed", status 134), and the connection's teardown can wait
// forever for a reading thread. By then everything of the program's own is done (the score is
// saved and synced before the end is asked for, and a screen reader has had its last word), so
// the process ends here and the system closes the connection, which the compositor takes as the
// client leaving.
namespace {
int endStatus = 0;
} // namespace

int KeepEndStatus(int status) {
    endStatus = status;
    return status;
}

void EndBeforeWaylandTeardown() {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fflush(nullptr);
    std::_Exit(endStatus);
}
