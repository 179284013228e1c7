/*
 * Holds one process-wide hook; while it is empty, nothing is injected.
 */
#include "rtl/SysFault.h"

#include <utility>

namespace {
TFaultHook faultHook;
} // namespace

void SetFaultHook(TFaultHook hook) {
    faultHook = std::move(hook);
}

int InjectedFault(TSysCall call) {
    return faultHook ? faultHook(call) : 0;
}
