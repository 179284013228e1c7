#include "vcl/qt/DisplayCheck.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

enum class TPlatform { X, Wayland, Other };

// Qt matches plugin names without regard to case; what follows a colon is the plugin's options.
TPlatform KindOf(std::string_view name) {
    name = name.substr(0, name.find(':'));
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (lower == "xcb")
        return TPlatform::X;
    if (lower.starts_with("wayland"))
        return TPlatform::Wayland;
    return TPlatform::Other;
}

// The platforms Qt 6.4 tries, in turn: those QT_QPA_PLATFORM names; without it, Wayland first
// where a compositor is named (WAYLAND_DISPLAY set at all) or the session says it is a Wayland
// one, then X whatever the session says.
std::vector<TPlatform> PlatformsTried(const std::optional<std::string>& named) {
    std::vector<TPlatform> tried;
    if (named && !named->empty()) {
        std::string_view rest = *named;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            if (end != 0)
                tried.push_back(KindOf(rest.substr(0, end)));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        return tried;
    }
    if (Env("WAYLAND_DISPLAY") || Env("XDG_SESSION_TYPE") == "wayland")
        tried.push_back(TPlatform::Wayland);
    tried.push_back(TPlatform::X);
    return tried;
}

// Why Qt's Wayland platform would find no compositor, looked for where libwayland looks; empty
// where one answers.
std::string WaylandProblem() {
    if (Env("WAYLAND_SOCKET"))
        return {}; // a connection the compositor handed over: it is there
    const std::optional<std::string> display = Env("WAYLAND_DISPLAY");
    const std::string name = display.value_or("wayland-0");
    const std::string said =
        display ? "WAYLAND_DISPLAY " + Quoted(name) : "WAYLAND_DISPLAY not set";
    std::string path = name;
    if (!name.starts_with('/')) {
        const std::optional<std::string> runtime = Env("XDG_RUNTIME_DIR");
        if (!runtime)
            return said + ": XDG_RUNTIME_DIR not set";
        path = *runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return said + ": the socket's path is too long";
    std::memcpy(address.sun_path, path.data(), path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return said + ": " + std::strerror(errno);
    const bool answered =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(socket);
    if (answered)
        return {};
    return said + ": no Wayland compositor at " + path + ": " + std::strerror(error);
}

// Why Qt's X platform would not get in, asked through the same libxcb it would use (loaded here,
// not linked, so the check stands whether or not the backend's X11 part is built); empty where it
// gets in, the connection then kept.
std::string XProblem(xcb_connection_t*& kept, void (*&disconnect)(xcb_connection_t*)) {
    const std::optional<std::string> display = Env("DISPLAY");
    if (!display)
        return "DISPLAY not set";
    if (display->empty())
        return "DISPLAY empty";
    const std::string said = "DISPLAY " + Quoted(*display);
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb)
        return said + ": libxcb.so.1, which Qt's X platform needs, cannot be loaded";
    using TConnect = xcb_connection_t* (*)(const char*, int*);
    using THasError = int (*)(xcb_connection_t*);
    const auto connect = reinterpret_cast<TConnect>(::dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<THasError>(::dlsym(xcb, "xcb_connection_has_error"));
    disconnect = reinterpret_cast<void (*)(xcb_connection_t*)>(::dlsym(xcb, "xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return said + ": libxcb.so.1 lacks xcb_connect";
    xcb_connection_t* connection = connect(display->c_str(), nullptr);
    if (hasError(connection) == 0) {
        kept = connection;
        return {};
    }
    disconnect(connection);
    return said + ": no X server there lets this program in";
}
} // namespace

TDisplayCheck::TDisplayCheck(TDisplayCheck&& other) noexcept
    : connection_(other.connection_)
    , disconnect_(other.disconnect_) {
    other.connection_ = nullptr;
}

TDisplayCheck::~TDisplayCheck() {
    if (connection_)
        disconnect_(connection_);
}

TDisplayCheck RequireDisplay(const std::string& program) {
    TDisplayCheck check;
    const std::optional<std::string> named = Env("QT_QPA_PLATFORM");
    const std::vector<TPlatform> tried = PlatformsTried(named);
    std::string problems;
    bool waylandLooked = false;
    for (const TPlatform platform : tried) {
        std::string problem;
        if (platform == TPlatform::Other)
            return check; // offscreen, VNC and the like: no display of ours to look for
        if (platform == TPlatform::Wayland) {
            problem = WaylandProblem();
            waylandLooked = true;
        } else {
            problem = XProblem(check.connection_, check.disconnect_);
        }
        if (problem.empty())
            return check;
        problems += (problems.empty() ? "" : "; ") + problem;
    }
    if (named && !named->empty())
        problems = "QT_QPA_PLATFORM " + Quoted(*named) + (problems.empty() ? "" : ": ") + problems;
    else if (!waylandLooked)
        problems += "; WAYLAND_DISPLAY not set";
    else if (Env("XDG_SESSION_TYPE") == "wayland")
        problems = "XDG_SESSION_TYPE \"wayland\"; " + problems;
    std::fprintf(stderr, "%s%sno display to show the window on: %s\n", program.c_str(),
                 program.empty() ? "" : ": ", problems.c_str());
    std::exit(1);
}
