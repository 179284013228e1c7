#include "rtl/posix/SignalBlock.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>

namespace {
std::atomic<pthread_t> blockingThread;

// Blocking reaches only this thread: a signal sent to the process goes to any other thread that
// does not block it, where its default action would end the program at once. Handled there, it
// is passed on to the blocking thread, to wait with the others.
void passOn(int signal) {
    const int savedErrno = errno;
    ::pthread_kill(blockingThread.load(), signal);
    errno = savedErrno;
}
} // namespace

TSignalBlock::TSignalBlock() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : Signals)
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previousMask_);
    blockingThread = ::pthread_self();

    struct sigaction passing {};
    passing.sa_handler = passOn;
    passing.sa_mask = held;
    passing.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (::sigaction(Signals[i], nullptr, &previous_[i]) != 0)
            continue;
        // An ignored signal stays ignored: whoever started the program (nohup, a shell's &)
        // asked for that.
        replaced_[i] =
            previous_[i].sa_handler != SIG_IGN && ::sigaction(Signals[i], &passing, nullptr) == 0;
    }
}

TSignalBlock::~TSignalBlock() {
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (replaced_[i])
            ::sigaction(Signals[i], &previous_[i], nullptr);
    }
    // What arrived meanwhile is pending here and is delivered now, by its own disposition.
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}
