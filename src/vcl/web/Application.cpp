#include "vcl/Application.h"

#include "WebBackend.h"

#include <emscripten.h>

#include <deque>
#include <utility>

namespace {
struct TCall {
    std::function<void()> run;
    const TForm* form;
};

struct TLoop {
    std::deque<TCall> queue;
    bool ending = false;
    int status = 0;
};

TLoop* loop = nullptr; // the current application's

enum TEventType { Key = 1, Click = 2, Close = 3, Activate = 4 };

// clang-format off
// The next event the browser queued: its type (0: none), element and key code.
EM_JS(int, takeEvent, (int* id, int* code), {
    const event = MelquizWeb.take();
    if (!event) return 0;
    MelquizWeb.current = event;
    HEAP32[id >> 2] = event.id;
    HEAP32[code >> 2] = event.code || 0;
    return event.type;
});
// The key just taken, acted on by the box as the browser would have.
EM_JS(void, typeCurrentKey, (int id), { MelquizWeb.typeInto(id, MelquizWeb.current); });
// Suspends the program (Asyncify) until a listener queues an event.
EM_ASYNC_JS(void, waitForEvent, (), { await MelquizWeb.waitForEvent(); });
EM_JS(void, pageEnded, (), { MelquizWeb.ended(); });
// clang-format on

void closeForm(const TForm& form) {
    TForm::Native& native = NativeOf(form);
    native.shown = false;
    melquiz_hide_form(native.id);
    // As on the systems, the last window closed ends the loop; that is not the program's own end.
    if (ShownForms().empty())
        EndMessageLoop();
}

void dispatchEvent(int type, int id, char code) {
    if (type == Activate) {
        if (const TForm* form = FormOf(id))
            FormActivated(*form);
        return;
    }
    // Once the program is ending, input is not acted on, as on the systems' loops.
    if (Application().Terminated())
        return;
    if (type == Close) {
        if (const TForm* form = FormOf(id))
            closeForm(*form);
        return;
    }
    TControl* control = ControlOf(id);
    if (control == nullptr || !control->Enabled())
        return;
    if (type == Click) {
        RaiseOnClick(static_cast<TButton&>(*control));
        return;
    }
    RaiseOnKeyPress(static_cast<TEdit&>(*control), code);
    // The handler may have ended the program, or taken the box away: then the key does nothing.
    if (!Application().Terminated() && ControlOf(id) == control && control->Enabled())
        typeCurrentKey(id);
}

// Runs one queued call or event; false when there is none.
bool dispatchOne() {
    if (!loop->queue.empty()) {
        const TCall call = std::move(loop->queue.front());
        loop->queue.pop_front();
        call.run();
        return true;
    }
    int id = 0;
    int code = 0;
    const int type = takeEvent(&id, &code);
    if (type == 0)
        return false;
    dispatchEvent(type, id, static_cast<char>(code));
    return true;
}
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

// The program's end: the page takes over (it says the quiz has ended).
void TApplication::TToolkitEnd::operator()(Native* native) const {
    loop = nullptr;
    delete native;
    pageEnded();
}

void PostCall(std::function<void()> call, const TForm* form) {
    loop->queue.push_back({std::move(call), form});
}

void DropCallsFor(const TForm& form) {
    if (loop != nullptr)
        std::erase_if(loop->queue, [&form](const auto& call) { return call.form == &form; });
}

bool DispatchAllButInput() {
    loop->ending = false;
    while (!loop->queue.empty()) {
        const TCall call = std::move(loop->queue.front());
        loop->queue.pop_front();
        call.run();
    }
    int id = 0;
    int code = 0;
    while (const int type = takeEvent(&id, &code)) {
        if (type != Key && type != Click)
            dispatchEvent(type, id, static_cast<char>(code));
    }
    return !loop->ending;
}

void DispatchQueued() {
    while (dispatchOne()) {
    }
}

int RunMessageLoop() {
    loop->ending = false;
    while (!loop->ending) {
        if (!dispatchOne())
            waitForEvent();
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
