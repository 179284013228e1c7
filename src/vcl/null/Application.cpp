/*
 * Runs the null backend's event loop on one queue: PostCall appends, and the loop or
 * DispatchQueued takes calls from the front. The queue lives in the application's Native and is
 * reached through a pointer that StartToolkit sets and TToolkitEnd clears; apart from
 * DropCallsFor, the functions that use the queue need it set.
 */
#include "vcl/Application.h"

#include "NullBackend.h"

#include <deque>
#include <utility>

namespace {
struct TCall {
    std::function<void()> run;
    const TForm* form;
    bool input;
};

struct TLoop {
    std::deque<TCall> queue;
    bool ending = false;
    int status = 0;
};

TLoop* loop = nullptr; // the current application's
} // namespace

struct TApplication::Native {
    TLoop loop;
};

std::unique_ptr<TApplication::Native, TApplication::TToolkitEnd>
TApplication::StartToolkit(const std::string& /*title*/) {
    std::unique_ptr<Native, TToolkitEnd> native(new Native);
    loop = &native->loop;
    return native;
}

void TApplication::TToolkitEnd::operator()(Native* native) const {
    loop = nullptr;
    delete native;
}

void PostCall(std::function<void()> call, const TForm* form, bool input) {
    loop->queue.push_back({std::move(call), form, input});
}

// Drops what was queued for a form that is going away.
void DropCallsFor(const TForm& form) {
    if (loop != nullptr)
        std::erase_if(loop->queue, [&form](const auto& call) { return call.form == &form; });
}

namespace {
// Runs the first queued call; false when there is none.
bool dispatchOne() {
    if (loop->queue.empty())
        return false;
    // Taken out of the queue before it runs, because the call may itself post calls or drop a
    // form's.
    const TCall call = std::move(loop->queue.front());
    loop->queue.pop_front();
    if (!(call.input && Application().Terminated()))
        call.run();
    // True for a skipped input call too, so the callers go on to what is queued behind it.
    return true;
}
} // namespace

void DispatchQueued() {
    while (dispatchOne()) {
    }
}

bool DispatchAllButInput() {
    // Cleared so that the result reports only an end asked for by the calls run here.
    loop->ending = false;
    while (!loop->queue.empty()) {
        const TCall call = std::move(loop->queue.front());
        loop->queue.pop_front();
        if (!call.input)
            call.run();
    }
    return !loop->ending;
}

int RunMessageLoop() {
    loop->ending = false;
    while (!loop->ending) {
        // When the last queued call ends the loop, the loop's test stops first and that call's
        // status is returned, not NothingQueued.
        if (!dispatchOne())
            return NothingQueued;
    }
    return loop->status;
}

void EndMessageLoopWith(int status) {
    loop->ending = true;
    loop->status = status;
}

void EndMessageLoop() {
    EndMessageLoopWith(0);
}
