// The X11 part of the Qt backend: what it asks of an X window manager past Qt, through xcb.
#include "vcl/qt/WindowManager.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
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
template <class Reply> TReply<Reply> own(Reply* reply) {
    return TReply<Reply>(reply, &std::free);
}

// The 32-bit items of a window's property of that type, asked with askItems; empty when it has
// none.
xcb_get_property_cookie_t askItems(xcb_connection_t* connection, xcb_window_t window,
                                   xcb_atom_t name, xcb_atom_t type) {
    return xcb_get_property(connection, 0, window, name, type, 0, 1024);
}
std::vector<std::uint32_t> itemsOf(xcb_connection_t* connection, xcb_get_property_cookie_t asked,
                                   xcb_atom_t type) {
    const auto reply = own(xcb_get_property_reply(connection, asked, nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {items, items + xcb_get_property_value_length(reply.get()) / 4};
}
std::vector<std::uint32_t> items(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                 xcb_atom_t type) {
    return itemsOf(connection, askItems(connection, window, name, type), type);
}

xcb_window_t defaultRoot(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The root window of the screen `window` is on: with one X screen (the usual) known without
// asking the server.
xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (xcb_setup_roots_length(setup) == 1)
        return xcb_setup_roots_iterator(setup).data->root;
    const auto reply =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

// The atoms this part uses, and what the window manager says it supports (_NET_SUPPORTED), asked
// once for the whole run: each answer waited for is a round trip to the X server, so every atom
// is asked for before any answer is read.
struct TWindowManagerWords {
    xcb_atom_t frameExtents = XCB_ATOM_NONE;        // _NET_FRAME_EXTENTS
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE; // _NET_REQUEST_FRAME_EXTENTS
    xcb_atom_t moveResizeWindow = XCB_ATOM_NONE;    // _NET_MOVERESIZE_WINDOW
    std::vector<std::uint32_t> supported;           // empty where none names what it supports

    bool Supports(xcb_atom_t feature) const {
        return feature != XCB_ATOM_NONE &&
               std::find(supported.begin(), supported.end(), feature) != supported.end();
    }
};

std::optional<TWindowManagerWords>& heldWords() {
    static std::optional<TWindowManagerWords> words;
    return words;
}

const TWindowManagerWords& windowManagerWords(xcb_connection_t* connection) {
    std::optional<TWindowManagerWords>& words = heldWords();
    if (words)
        return *words;
    constexpr std::array names{"_NET_SUPPORTED", "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS",
                               "_NET_MOVERESIZE_WINDOW"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto reply = own(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    words.emplace();
    words->frameExtents = atoms[1];
    words->requestFrameExtents = atoms[2];
    words->moveResizeWindow = atoms[3];
    if (atoms[0] != XCB_ATOM_NONE)
        words->supported = items(connection, defaultRoot(connection), atoms[0], XCB_ATOM_ATOM);
    // Held as long as the application's connection: a later one may be to another server.
    qAddPostRoutine([] { heldWords().reset(); });
    return *words;
}

// A client message to the window manager about a window, in the EWMH format; false where it
// does not name the request among those it supports.
bool tellWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t request,
                       const std::array<std::uint32_t, 5>& data = {}) {
    if (!windowManagerWords(connection).Supports(request))
        return false;
    const xcb_window_t root = rootOf(connection, window);
    if (root == XCB_WINDOW_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

// Asks the window manager to put the frame's top-left corner at `frame` and make the client
// area `size` (in the screen's pixels), whatever Qt believes of the window's place.
bool moveFrame(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t request, QPoint frame,
               QSize size) {
    constexpr std::uint32_t northWest = 1; // the frame's corner is the position
    constexpr std::uint32_t allFour = 0xFU << 8U;
    constexpr std::uint32_t fromApplication = 1U << 12U;
    return tellWindowManager(
        connection, window, request,
        {northWest | allFour | fromApplication, static_cast<std::uint32_t>(frame.x()),
         static_cast<std::uint32_t>(frame.y()), static_cast<std::uint32_t>(size.width()),
         static_cast<std::uint32_t>(size.height())});
}

// Asks for the client area at `client` (in the screen's pixels) with the frame `frame` around it
// by a plain configure request, whose position is the frame's corner or the client's own by the
// window's gravity (ICCCM), as Qt has set it.
void configureClient(xcb_connection_t* connection, xcb_window_t window, QRect client,
                     QPoint frame) {
    constexpr std::uint32_t hasGravity = 1U << 9U;
    constexpr std::size_t gravityItem = 17;
    const auto hints = items(connection, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    const bool clientsOwn = hints.size() > gravityItem && (hints[0] & hasGravity) != 0 &&
                            hints[gravityItem] == XCB_GRAVITY_STATIC;
    const QPoint corner = clientsOwn ? client.topLeft() : frame;
    const std::array<std::uint32_t, 4> values{
        static_cast<std::uint32_t>(corner.x()), static_cast<std::uint32_t>(corner.y()),
        static_cast<std::uint32_t>(client.width()), static_cast<std::uint32_t>(client.height())};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values.data());
    xcb_flush(connection);
}

// The frame the window manager has set on a window (_NET_FRAME_EXTENTS, its items given), in Qt's
// pixels.
std::optional<QMargins> frameExtents(const std::vector<std::uint32_t>& sides, qreal scale) {
    if (sides.size() != 4) // left, right, top, bottom
        return std::nullopt;
    const auto side = [&](std::uint32_t pixels) { return qRound(pixels / scale); };
    return QMargins(side(sides[0]), side(sides[2]), side(sides[1]), side(sides[3]));
}

// Where the window's client area is on the screen now, in the screen's pixels, as the X server
// has it rather than as Qt last heard.
// Asked with TClientOnScreen's constructor and read with its get(), so that other questions may
// go in the same round trip; both of its own are asked before either answer is read.
class TClientOnScreen {
public:
    TClientOnScreen(xcb_connection_t* connection, xcb_window_t window)
        : connection_(connection)
        , size_(xcb_get_geometry(connection, window))
        , place_(xcb_translate_coordinates(connection, window, rootOf(connection, window), 0, 0)) {}

    std::optional<QRect> get() const {
        const auto geometry = own(xcb_get_geometry_reply(connection_, size_, nullptr));
        const auto corner = own(xcb_translate_coordinates_reply(connection_, place_, nullptr));
        if (!geometry || !corner)
            return std::nullopt;
        return QRect(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
    }

private:
    xcb_connection_t* connection_;
    xcb_get_geometry_cookie_t size_;
    xcb_translate_coordinates_cookie_t place_;
};

std::optional<QRect> clientOnScreen(xcb_connection_t* connection, xcb_window_t window) {
    return TClientOnScreen(connection, window).get();
}

// The frame around a window as the window tree has it: the window's ancestor just below the
// root, its border included, around the window itself, in Qt's pixels. For window managers that
// report no frame; Qt's own reading leaves out the frame window's border.
std::optional<QMargins> treeFrame(xcb_connection_t* connection, xcb_window_t window,
                                  const std::optional<QRect>& client, qreal scale) {
    xcb_window_t top = window;
    for (int depth = 0; client && depth < 64; ++depth) {
        const auto tree =
            own(xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        top = tree->parent;
    }
    const auto outer =
        own(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr));
    if (!client || !outer)
        return std::nullopt;
    const int border = outer->border_width;
    const QRect frame(outer->x, outer->y, outer->width + 2 * border, outer->height + 2 * border);
    // Read while the window manager is still reparenting the window, the client may not yet be
    // inside the frame it is going into: that is no frame yet, the next change brings it.
    if (!frame.contains(*client))
        return std::nullopt;
    const auto side = [&](int pixels) { return qRound(pixels / scale); };
    return QMargins(side(client->left() - frame.left()), side(client->top() - frame.top()),
                    side(frame.right() - client->right()), side(frame.bottom() - client->bottom()));
}

class TX11WindowManager : public TWindowManager, public QAbstractNativeEventFilter {
public:
    TX11WindowManager(xcb_connection_t* connection, QWidget& window,
                      std::function<void()> frameChanged)
        : connection_(connection)
        , window_(window)
        , frameChanged_(std::move(frameChanged))
        , words_(windowManagerWords(connection)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TX11WindowManager() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    TX11WindowManager(const TX11WindowManager&) = delete;
    TX11WindowManager& operator=(const TX11WindowManager&) = delete;

    bool NamesSupport() const override { return !words_.supported.empty(); }

    bool AskFrame() override {
        // Only then is the window made, if it is not yet.
        return words_.Supports(words_.requestFrameExtents) &&
               tellWindowManager(connection_, window(), words_.requestFrameExtents);
    }

    std::optional<QMargins> SaidFrame() const override {
        return frameExtents(items(connection_, window(), words_.frameExtents, XCB_ATOM_CARDINAL),
                            scale());
    }

    TPlaceNow PlaceNow() const override {
        const xcb_window_t id = window();
        if (!words_.Supports(words_.frameExtents)) {
            const std::optional<QRect> client = clientOnScreen(connection_, id);
            return {client, treeFrame(connection_, id, client, scale())};
        }
        // All asked before any answer is read: one round trip.
        const TClientOnScreen client(connection_, id);
        const xcb_get_property_cookie_t extents =
            askItems(connection_, id, words_.frameExtents, XCB_ATOM_CARDINAL);
        // Where the window manager says, its word: Qt guesses from the window tree until then.
        return {client.get(),
                frameExtents(itemsOf(connection_, extents, XCB_ATOM_CARDINAL), scale())
                    .value_or(QMargins())};
    }

    std::optional<QRect> ClientOnScreen() const override {
        return clientOnScreen(connection_, window());
    }

    bool MoveFrame(QPoint corner, QSize size) override {
        return moveFrame(connection_, window(), words_.moveResizeWindow, corner, size);
    }

    void Configure(QRect client, QPoint corner) override {
        configureClient(connection_, window(), client, corner);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7FU) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        // The window's id only if it has one: asking winId() would make the window.
        if (change->atom == words_.frameExtents && change->window == window_.internalWinId())
            frameChanged_();
        return false;
    }

private:
    xcb_window_t window() const { return static_cast<xcb_window_t>(window_.winId()); }
    qreal scale() const { return window_.windowHandle()->devicePixelRatio(); }

    xcb_connection_t* connection_;
    QWidget& window_;
    std::function<void()> frameChanged_;
    const TWindowManagerWords& words_; // held for the run
};
} // namespace

std::unique_ptr<TWindowManager> ConnectWindowManager(QWidget& window,
                                                     std::function<void()> frameChanged) {
    xcb_connection_t* connection = x11();
    if (connection == nullptr)
        return nullptr; // another of Qt's platforms: Wayland, or no screen at all
    return std::make_unique<TX11WindowManager>(connection, window, std::move(frameChanged));
}
