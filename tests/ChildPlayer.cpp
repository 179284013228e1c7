/*
 * Runs a program as a child process with one end of a socket pair as its standard input and
 * output, so that a test can talk to it by lines over the other end. The constructor starts it,
 * readLine cuts lines out of buffer_, and wait drains what is left and reaps it. A pid_ above zero
 * means a child still to be reaped, by wait or else by the destructor.
 */
#include "ChildPlayer.h"

#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

ChildPlayer::ChildPlayer(std::string program, std::vector<std::string> options,
                         const char* directory, std::optional<uid_t> user) {
    std::vector<char*> argv{program.data()};
    for (std::string& option : options)
        argv.push_back(option.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // The "=" is part of the match, so longer names that begin the same are kept.
        if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            variables.emplace_back(*variable);
    }
    // Pointers are taken only once the list is complete, as growing it may move the strings.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    // Opened here, so the child reaches both by descriptor: as another user it may not search
    // the folders above them (a temporary folder of mode 0700, say).
    const int programFile = ::open(argv[0], O_RDONLY | O_CLOEXEC);
    const int workFolder = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(programFile >= 0 && workFolder >= 0);
    int ends[2];
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    pid_ = ::fork();
    if (pid_ == 0) { // only async-signal-safe calls until exec
        sigset_t none;
        sigemptyset(&none);
        const rlimit noCore{0, 0}; // a core from SIGQUIT would land in the directory
        bool ready = ::dup2(ends[1], 0) == 0 && ::dup2(ends[1], 1) == 1 &&
                     ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0 &&
                     ::setrlimit(RLIMIT_CORE, &noCore) == 0;
        // An ignored signal would stay ignored across exec.
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ})
            ready = ready && ::signal(signal, SIG_DFL) != SIG_ERR;
        // Groups go first: with the user id given up, the right to change them is gone.
        if (user)
            ready = ready && ::setgroups(0, nullptr) == 0 &&
                    ::setresgid(*user, *user, *user) == 0 && ::setresuid(*user, *user, *user) == 0;
        if (ready && ::fchdir(workFolder) == 0)
            ::fexecve(programFile, argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(programFile);
    ::close(workFolder);
    ::close(ends[1]);
    socket_ = ends[0];
    QVERIFY(pid_ > 0);
}

ChildPlayer::~ChildPlayer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::close(socket_);
}

// With "a\nb" buffered this returns "a" and keeps "b" for the next call. Nothing is returned at
// the end of the stream, which sets ended_, nor on an error or after 20 seconds of silence, which
// clear it.
std::optional<std::string> ChildPlayer::readLine() {
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd ready{socket_, POLLIN, 0};
        char chunk[512];
        const ssize_t size =
            ::poll(&ready, 1, 20000) == 1 ? ::read(socket_, chunk, sizeof chunk) : -1;
        if (size <= 0) {
            ended_ = size == 0;
            return std::nullopt;
        }
        buffer_.append(chunk, static_cast<std::size_t>(size));
    }
}

QStringList ChildPlayer::readToEnd() {
    QStringList lines;
    while (const std::optional<std::string> line = readLine())
        lines << QString::fromStdString(*line);
    return lines;
}

void ChildPlayer::send(const char* line) {
    ::send(socket_, line, std::strlen(line), MSG_NOSIGNAL);
}

int ChildPlayer::wait() {
    if (pid_ <= 0)
        return -1;
    if (!ended_)
        readToEnd();
    // The drain gave up before the end of the stream, so the child may still be running and
    // waitpid could block for good.
    if (!ended_)
        ::kill(pid_, SIGKILL);
    int status = -1;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return status;
}

// WNOWAIT leaves the child unreaped, so wait can still collect its status; si_pid stays 0 while it
// runs.
bool ChildPlayer::ended() const {
    siginfo_t info{};
    return pid_ <= 0 ||
           (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_);
}
