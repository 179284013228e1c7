#pragma once

#include <functional>

// Tests make any of the system calls a save makes fail. Each system lists its own calls
// (rtl/posix/Sys.h, rtl/win32/Sys.h) and fails them with its own error codes.
enum class TSysCall;

// Returns the system's error code to fail the call with, or 0 to let it run.
using TFaultHook = std::function<int(TSysCall call)>;
void SetFaultHook(TFaultHook hook);

// For the system's wrappers: the error code the hook gives `call`, 0 without a hook.
int InjectedFault(TSysCall call);
