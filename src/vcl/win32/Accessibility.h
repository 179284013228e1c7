#pragma once

// What screen readers are told of a window beyond its own text; for the Win32 backend's own
// files only.

#include <windows.h>

#include <string>

// Starts COM on this thread and takes the annotation service, the first time only: a program
// that no screen reader reads pays for neither.
void StartAnnotations();
// The name screen readers read for the window, in place of its own (empty: its own again), and the
// window marked as a live region whose changes are spoken politely. Until StartAnnotations, or
// where the system has no annotation service, nothing changes.
void AnnotateName(HWND window, const std::string& name);
void MarkLiveRegion(HWND window);
// Lets go of the annotation service, and ends COM if StartAnnotations started it.
void ReleaseAnnotations();
