#pragma once

#include <array>
#include <csignal>

// Holds back the signals that end the program from a terminal or a session (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT) for the object's lifetime, so that nothing it guards is cut short. One that
// arrives meanwhile takes effect as soon as the object is gone, just as it would have without it:
// same disposition, so the same exit status. For one thread at a time (the one saving).
class TSignalBlock {
public:
    TSignalBlock();
    ~TSignalBlock();
    TSignalBlock(const TSignalBlock&) = delete;
    TSignalBlock& operator=(const TSignalBlock&) = delete;

    static constexpr std::array Signals{SIGTERM, SIGINT, SIGHUP, SIGQUIT};

private:
    sigset_t previousMask_{};
    std::array<struct sigaction, Signals.size()> previous_{};
    std::array<bool, Signals.size()> replaced_{};
};
