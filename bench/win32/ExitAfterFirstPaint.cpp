// Linked into a benchmark build of a Windows program, and nothing else changed: once the
// program's window has painted for the first time, with every control in it, the process ends.
#include <windows.h>

namespace {
HHOOK queueHook = nullptr;
HHOOK sentHook = nullptr;
bool painted = false;

// A timer's message is only handed out when no window is left to paint, so the first one after
// the first paint means the whole window is on the screen.
void notePaint() {
    if (!painted) {
        painted = true;
        SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr);
    }
}

// Every message the thread takes from its queue.
LRESULT CALLBACK queued(int code, WPARAM removal, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE) {
        if (message->message == WM_PAINT) {
            notePaint();
        } else if (message->message == WM_TIMER && painted) {
            GdiFlush();
            ExitProcess(0);
        }
    }
    return CallNextHookEx(queueHook, code, removal, lParam);
}

// Paints sent straight to a window procedure (UpdateWindow), once they are done.
LRESULT CALLBACK sent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const CWPRETSTRUCT*>(lParam)->message == WM_PAINT)
        notePaint();
    return CallNextHookEx(sentHook, code, wParam, lParam);
}

const bool installed = [] {
    queueHook = SetWindowsHookExA(WH_GETMESSAGE, queued, nullptr, GetCurrentThreadId());
    sentHook = SetWindowsHookExA(WH_CALLWNDPROCRET, sent, nullptr, GetCurrentThreadId());
    return queueHook != nullptr && sentHook != nullptr;
}();
} // namespace
