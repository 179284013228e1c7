#pragma once

// What the Qt backend asks of the window manager past Qt, for TFramePlacement: the frame it will
// give a window before the window is mapped, the frame it has given, and requests that Qt would
// not send. Qt offers none of this on any platform; the X11 part (x11/WindowManager.cpp) speaks
// EWMH and ICCCM to the X server. Built without it, or on another platform (Wayland, macOS), there
// is no window manager to speak to and Qt's own idea of the frame is all there is.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

class TWindowManager {
public:
    virtual ~TWindowManager() = default;

    // Whether the window manager names what it supports (EWMH): one that does may expose a
    // window before it frames it.
    virtual bool NamesSupport() const = 0;
    // Asks for the frame it will give the window, not yet mapped; false where it does not offer
    // to say. The answer comes through `frameChanged`.
    virtual bool AskFrame() = 0;
    // The frame it has said it gives the window, in Qt's pixels; none where it has not said.
    virtual std::optional<QMargins> SaidFrame() const = 0;
    // Where the window's client area is now, in the screen's pixels, as the display server has it
    // rather than as Qt last heard.
    virtual std::optional<QRect> ClientOnScreen() const = 0;
    // That, and the frame around the window now, in Qt's pixels, by the window manager's word
    // where it gives one and else by the windows around it (none where neither tells); asked
    // together, since each question waited for is a round trip to the display server.
    struct TPlaceNow {
        std::optional<QRect> client;
        std::optional<QMargins> frame;
    };
    virtual TPlaceNow PlaceNow() const = 0;
    // Asks it to put the frame's top-left corner at `corner` and make the client area `size` (in
    // the screen's pixels), whatever Qt believes of the window's place; false where it does not
    // take such requests.
    virtual bool MoveFrame(QPoint corner, QSize size) = 0;
    // Asks for the client area at `client` with the frame's corner at `corner` (in the screen's
    // pixels) by a plain request past Qt, which the window manager may refuse.
    virtual void Configure(QRect client, QPoint corner) = 0;
};

// The window manager of the display `window` is on, calling `frameChanged` whenever it sets the
// window's frame; none where the backend cannot speak to it.
std::unique_ptr<TWindowManager> ConnectWindowManager(QWidget& window,
                                                     std::function<void()> frameChanged);
