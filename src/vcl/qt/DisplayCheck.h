#pragma once

// Whether Qt will find a display to open windows on, asked before Qt is started: where it finds
// none, Qt aborts (a core file, and advice to reinstall).

#include <string>

struct xcb_connection_t;

// The X connection the check opened, held until Qt has made its own: an X server whose last
// client leaves resets, and refuses new clients while it does.
class TDisplayCheck {
public:
    TDisplayCheck() = default;
    TDisplayCheck(const TDisplayCheck&) = delete;
    TDisplayCheck& operator=(const TDisplayCheck&) = delete;
    TDisplayCheck(TDisplayCheck&& other) noexcept;
    TDisplayCheck& operator=(TDisplayCheck&&) = delete;
    ~TDisplayCheck();

private:
    friend TDisplayCheck RequireDisplay(const std::string& program);
    xcb_connection_t* connection_ = nullptr;
    void (*disconnect_)(xcb_connection_t*) = nullptr;
};

// Returns where one of the platforms Qt will try has a display it can reach (or is not one that
// needs a display, such as offscreen); otherwise prints one line naming the variables looked at
// and ends the program with status 1.
[[nodiscard]] TDisplayCheck RequireDisplay(const std::string& program);
