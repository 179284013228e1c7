/* The physical limit of a start-up under X: connect, make one window, map it, and leave at its
   first Expose, with no toolkit, no fonts and nothing drawn. What any program with a window
   pays, beside the floor's Qt window: the process, the X connection, and the window manager's
   framing of the window. */

#include <stdio.h>
#include <stdlib.h>
#include <xcb/xcb.h>

int main(void) {
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "x_empty_window: cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_EXPOSURE};
    /* The design's place and size, as the floor's window has them. */
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 192, 114, 399, 343, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    int status = 1;
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection)) != NULL) {
        const int type = event->response_type & 0x7F;
        free(event);
        if (type == XCB_EXPOSE) {
            status = 0;
            break;
        }
    }
    if (status != 0)
        fprintf(stderr, "x_empty_window: the connection ended before the window was exposed\n");
    xcb_disconnect(connection);
    return status;
}
