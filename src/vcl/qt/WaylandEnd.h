#pragma once

// The message loop's status, kept for the end; returns it.
int KeepEndStatus(int status);

// On Wayland, ends the process with the kept status at once, leaving the windows and Qt as they
// are; elsewhere returns, and they are taken down in order. Called as the first of the
// program's windows is taken down, which is only at its end.
void EndBeforeWaylandTeardown();
