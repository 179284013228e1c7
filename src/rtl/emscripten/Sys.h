#pragma once

#include "rtl/SysFault.h"

// The calls a save makes in the browser, which tests can make fail through the fault hook with
// an errno value: the page's store, then the program's own file system.
enum class TSysCall { Store, Open, Write, Close, Rename };
