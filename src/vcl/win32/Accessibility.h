#pragma once

// What screen readers are told of a window beyond its own text; for the Win32 backend's own
// files only.

#include <windows.h>

#include <string>

// The name screen readers read for the window, in place of its own (empty: its own again), and the
// window marked as a live region whose changes are spoken politely. Where the system has no
// annotation service, nothing changes.
void AnnotateName(HWND window, const std::string& name);
void MarkLiveRegion(HWND window);
// Lets go of the annotation service, before COM ends.
void ReleaseAnnotations();
