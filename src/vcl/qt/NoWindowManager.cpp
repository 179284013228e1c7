#include "vcl/qt/WindowManager.h"

// The Qt backend built without its X11 part: no window manager beyond what Qt says.
std::unique_ptr<TWindowManager> ConnectWindowManager(QWidget& /*window*/,
                                                     std::function<void()> /*frameChanged*/) {
    return nullptr;
}
