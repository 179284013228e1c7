#pragma once

// On Wayland, ends the process with this status at once, leaving the windows and Qt as they are;
// elsewhere returns, and they are taken down in order.
void EndBeforeWaylandTeardown(int status);
