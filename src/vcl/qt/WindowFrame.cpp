/*
 * Places a window by its outer rectangle, though its frame may become known only after it is
 * mapped. On X, Show asks the window manager for the frame and holds the caller's callback until
 * the property changes or the wait runs out. Shown then sets a first geometry for the expected
 * frame, and fit places the window again whenever Qt's frame margins differ from those last placed
 * for. Qt events and X property changes both lead to fit, and placedFor_ keeps it from repeating
 * itself.
 */
#include "vcl/qt/WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {
xcb_connection_t* x11() {
    const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native != nullptr ? native->connection() : nullptr;
}

template <class Reply> using TReply = std::unique_ptr<Reply, decltype(&std::free)>;
// The caller must free xcb's replies with free(); a null one, from a failed request, is simply
// held as null.
template <class Reply> TReply<Reply> own(Reply* reply) {
    return TReply<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create a name it does not know yet, so NONE comes back only when the
    // request fails.
    const auto reply = own(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit items of a window's property of that type; empty when it has none.
std::vector<std::uint32_t> property(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t name, xcb_atom_t type) {
    const auto reply = own(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr));
    // A missing property comes back with type NONE and one of another type with its real type, so
    // both end here as empty.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: four items are 16 bytes, and 16 / 4 gives 4.
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const auto reply =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// Asks the window manager for the frame it will give a window not yet mapped; false where it
// does not offer to say.
bool askFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_window_t root = rootOf(connection, window);
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto supported =
        property(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end())
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Sent to the root with these two masks, as EWMH asks, so that it reaches the window manager
    // rather than the window itself.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // No reply is read after this, so without the flush the request could sit in xcb's buffer
    // while the wait runs.
    xcb_flush(connection);
    return true;
}

std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t extents) {
    const auto sides = property(connection, window, extents, XCB_ATOM_CARDINAL);
    if (sides.size() != 4) // left, right, top, bottom
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle items swap: 1, 2, 30, 4 becomes
    // QMargins(1, 30, 2, 4).
    return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                    static_cast<int>(sides[1]), static_cast<int>(sides[3]));
}

// Most window managers answer within a few milliseconds; some that offer never do.
constexpr int answerWaitMs = 100;
} // namespace

FramePlacement::FramePlacement(QWidget& window, TPlace place)
    : window_(window)
    , place_(std::move(place)) {
    window_.installEventFilter(this);
    answerWait_.setSingleShot(true);
    answerWait_.setInterval(answerWaitMs);
    QObject::connect(&answerWait_, &QTimer::timeout, this, [this] { answered(); });
    if (xcb_connection_t* connection = x11()) {
        extentsAtom_ = atom(connection, "_NET_FRAME_EXTENTS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

FramePlacement::~FramePlacement() {
    if (extentsAtom_ != XCB_ATOM_NONE)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FramePlacement::Show(std::function<void()> show) {
    xcb_connection_t* connection = x11();
    // winId() makes the native window if there is none yet, as the request must name one. Being
    // tested last, it is reached only on X and before the first placement; otherwise `show` runs
    // at once.
    if (!shown_ && connection != nullptr &&
        askFrameExtents(connection, static_cast<xcb_window_t>(window_.winId()))) {
        show_ = std::move(show);
        answerWait_.start();
        return;
    }
    show();
}

// Both the timer and the property change lead here; whichever comes second finds show_ empty and
// returns.
void FramePlacement::answered() {
    if (!show_)
        return;
    answerWait_.stop();
    // After a timeout the property may still be unset: answer_ is then empty, and Shown falls back
    // on Qt's margins or the guess.
    answer_ = frameExtents(x11(), static_cast<xcb_window_t>(window_.winId()), extentsAtom_);
    // Emptied before the call, so that a frame change arriving while the callback runs is not
    // taken for another answer.
    std::exchange(show_, {})();
}

void FramePlacement::Shown(QMargins guess) {
    if (!shown_) {
        shown_ = true;
        // Qt sends the window's position as its frame's and takes off the frame it knows of,
        // which on X before the first map is none yet.
        const QMargins known = window_.windowHandle()->frameMargins();
        const QMargins expected = answer_ ? *answer_ : !known.isNull() ? known : guess;
        placed_ = true;
        // The frame Qt knows now, not the expected one: fit() then leaves this placement alone
        // until Qt's margins really change.
        placedFor_ = known;
        // With none known and 4 left, 24 top expected, a client wanted at 104,124 is sent as
        // 100,100; the frame's corner lands there and the client where it was wanted.
        window_.setGeometry(place_(expected).translated(known.left() - expected.left(),
                                                        known.top() - expected.top()));
    }
    fit();
}

bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        if (watched == &window_ && shown_)
            fit();
        break;
    default:
        break;
    }
    return false;
}

bool FramePlacement::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 156 & 0x7F is 28, a property change like
    // any other.
    if ((event->response_type & 0x7FU) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    // The filter sees the events of all the application's windows, so the window is compared as
    // well as the atom.
    if (change->atom != extentsAtom_ || change->window != window_.winId())
        return false;
    // Qt reads the new frame once it has seen this event itself: act after it.
    if (show_)
        QMetaObject::invokeMethod(
            this, [this] { answered(); }, Qt::QueuedConnection);
    else if (shown_)
        QMetaObject::invokeMethod(
            this, [this] { fit(); }, Qt::QueuedConnection);
    return false;
}

void FramePlacement::fit() {
    const QWindow* handle = window_.windowHandle();
    if (handle == nullptr || !window_.isVisible())
        return;
    const QMargins frame = handle->frameMargins();
    // For an unchanged frame nothing is done, so the user's own moves and resizes stand.
    if (placed_ && frame == placedFor_)
        return;
    placed_ = true;
    // Noted before setGeometry, whose Move and Resize events lead back here and must find this
    // frame already dealt with.
    placedFor_ = frame;
    const QRect client = place_(frame);
    if (client != window_.geometry())
        window_.setGeometry(client);
}
