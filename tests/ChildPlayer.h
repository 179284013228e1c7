#pragma once

#include <QStringList>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The player's program (savefile_child) in a process of its own, in `directory`, as `user` when
// given, with the signals that end a program at their defaults. It talks through its stdin and
// stdout. Killed if still running when the object goes. The size limit's signal (SIGXFSZ) is at
// its default too.
class ChildPlayer {
public:
    ChildPlayer(std::string program, std::vector<std::string> options, const char* directory = ".",
                std::optional<uid_t> user = std::nullopt);
    ~ChildPlayer();
    ChildPlayer(const ChildPlayer&) = delete;
    ChildPlayer& operator=(const ChildPlayer&) = delete;

    pid_t pid() const { return pid_; }
    // The next line it prints, without its end; nothing once it has ended or after 20 s of
    // silence.
    std::optional<std::string> readLine();
    QStringList readToEnd();
    void send(const char* line);
    // Its wait status, once it has ended (killed first if it falls silent without ending).
    int wait();
    // Whether it has ended, without waiting for it.
    bool ended() const;

private:
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string buffer_;
    bool ended_ = false;
};
