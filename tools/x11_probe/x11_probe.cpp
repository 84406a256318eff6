// x11_probe: what another client of the X server can do to a program's
// window, for the program tests.
//
//   x11_probe destroy TITLE   waits (up to 30 s) for a window named TITLE on
//                             $DISPLAY and destroys it, as a window manager
//                             or another client may; status 0 when it did.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string NameOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    if (!reply)
        return {};
    std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return name;
}

xcb_window_t Find(xcb_connection_t* c, xcb_window_t parent, const std::string& title, int depth)
{
    if (depth > 8)
        return 0;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!tree)
        return 0;
    std::vector<xcb_window_t> children(xcb_query_tree_children(tree),
                                       xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    free(tree);
    for (xcb_window_t child : children) {
        if (NameOf(c, child) == title)
            return child;
        if (xcb_window_t found = Find(c, child, title, depth + 1))
            return found;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "destroy") != 0) {
        std::fprintf(stderr, "usage: x11_probe destroy TITLE\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_probe: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (xcb_window_t window = Find(c, root, argv[2], 0)) {
            // Let the program draw a few frames first.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            xcb_generic_error_t* error = xcb_request_check(c, xcb_destroy_window_checked(c, window));
            xcb_disconnect(c);
            if (error) {
                std::fprintf(stderr, "x11_probe: window 0x%x not destroyed (error %d)\n", window, error->error_code);
                free(error);
                return 1;
            }
            std::fprintf(stderr, "x11_probe: window 0x%x destroyed\n", window);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "x11_probe: no window named %s\n", argv[2]);
    xcb_disconnect(c);
    return 1;
}
