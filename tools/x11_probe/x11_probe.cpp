// x11_probe: what another client of the X server can do to a program's
// window, for the program tests. TITLE names the window (its WM_NAME); X and
// Y are places in it, from its top-left corner.
//
//   x11_probe destroy TITLE   waits (up to 30 s) for the window and destroys
//                             it, as a window manager or another client may
//   x11_probe close TITLE     asks the window to close (WM_DELETE_WINDOW), as
//                             a window manager's close button does
//   x11_probe wait-pixel TITLE X Y RRGGBB [SECONDS]
//                             waits (default 30 s) until the window shows
//                             that colour at X, Y
//   x11_probe wait-ink TITLE X Y W H RRGGBB [SECONDS]
//                             waits (default 30 s) until some pixel of the
//                             rectangle at X, Y of W x H shows that colour
//                             (text, whose edges are blended, has such ink
//                             inside its strokes)
//   x11_probe wait-no-ink TITLE X Y W H RRGGBB [SECONDS]
//                             waits (default 30 s) until no pixel of the
//                             rectangle shows that colour (a note gone)
//   x11_probe wait-drawn TITLE X Y W H [COUNT [SECONDS]]
//                             waits (default 30 s) until at least COUNT
//                             (default 200) pixels of the rectangle plainly
//                             differ from the colour most of the window shows
//                             (its background): something was drawn there
//   x11_probe click TITLE X Y presses and releases the first button there
//                             (through the XTEST extension), as a user would
//   x11_probe click-ink TITLE X Y W H RRGGBB [SECONDS]
//                             waits as wait-ink does, then clicks the first
//                             pixel of that colour (row by row): a button
//                             whose place is not known beforehand, by the
//                             ink of its caption
//   x11_probe drag TITLE X Y X2 Y2
//                             presses the first button at X, Y, moves to
//                             X2, Y2 in small steps and releases it there,
//                             as a finger drawing a line
//   x11_probe shot TITLE FILE saves what the window shows as a binary PPM
//   x11_probe type TITLE TEXT gives the window the keyboard focus and types
//                             TEXT key by key (through the XTEST extension and
//                             the server's keyboard mapping, Shift where the
//                             mapping needs it): printable ASCII, a line
//                             feed for Return, a backspace (8) for BackSpace
//
// Each waits up to 30 s for the window to exist; status 0 when it did what
// was asked, 1 when not, 2 on bad arguments.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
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

using TClock = std::chrono::steady_clock;

// Waits for the window named title.
xcb_window_t WaitForWindow(xcb_connection_t* c, xcb_window_t root, const std::string& title)
{
    const auto until = TClock::now() + std::chrono::seconds(30);
    while (TClock::now() < until) {
        if (xcb_window_t window = Find(c, root, title, 0))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "x11_probe: no window named %s\n", title.c_str());
    return 0;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The window's pixels, 0xRRGGBB each, row by row; empty when they cannot be
// read (a 24- or 32-bit TrueColor screen is assumed, as Xvfb's is).
std::vector<uint32_t> Pixels(xcb_connection_t* c, xcb_window_t window, int& width, int& height)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return {};
    width = geometry->width;
    height = geometry->height;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    if (!image)
        return {};
    std::vector<uint32_t> pixels;
    const int length = xcb_get_image_data_length(image);
    if (length >= width * height * 4) {
        const uint8_t* data = xcb_get_image_data(image);
        const int stride = length / height;
        pixels.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = data + y * stride + x * 4;
                pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
    }
    free(image);
    return pixels;
}

bool WaitPixel(xcb_connection_t* c, xcb_window_t window, int x, int y, uint32_t colour, int seconds)
{
    const auto until = TClock::now() + std::chrono::seconds(seconds);
    uint32_t seen = 0;
    do {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = Pixels(c, window, width, height);
        if (x >= 0 && y >= 0 && x < width && y < height && !pixels.empty()) {
            seen = pixels[size_t(y) * size_t(width) + size_t(x)];
            if (seen == colour)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (TClock::now() < until);
    std::fprintf(stderr, "x11_probe: %d,%d shows %06x, not %06x\n", x, y, seen, colour);
    return false;
}

// Where the first pixel of that colour in the rectangle is (row by row); -1, -1
// when none is there. shown: whether the window could be read.
std::pair<int, int> FindInk(
    xcb_connection_t* c, xcb_window_t window, int x, int y, int w, int h, uint32_t colour, bool& shown)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = Pixels(c, window, width, height);
    shown = !pixels.empty();
    for (int py = y; py < y + h && py < height && !pixels.empty(); ++py)
        for (int px = x; px < x + w && px < width; ++px)
            if (pixels[size_t(py) * size_t(width) + size_t(px)] == colour)
                return { px, py };
    return { -1, -1 };
}

// found: where the first pixel of that colour is (row by row).
bool WaitInk(xcb_connection_t* c, xcb_window_t window, int x, int y, int w, int h, uint32_t colour, int seconds,
    std::pair<int, int>* found = nullptr)
{
    const auto until = TClock::now() + std::chrono::seconds(seconds);
    do {
        bool shown = false;
        if (const std::pair<int, int> at = FindInk(c, window, x, y, w, h, colour, shown); at.first >= 0) {
            if (found)
                *found = at;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (TClock::now() < until);
    std::fprintf(stderr, "x11_probe: no %06x in %d,%d %dx%d\n", colour, x, y, w, h);
    return false;
}

// Waits until the window shows and no pixel of the rectangle has that colour
// (a note taken away).
bool WaitNoInk(xcb_connection_t* c, xcb_window_t window, int x, int y, int w, int h, uint32_t colour, int seconds)
{
    const auto until = TClock::now() + std::chrono::seconds(seconds);
    std::pair<int, int> at { -1, -1 };
    do {
        bool shown = false;
        at = FindInk(c, window, x, y, w, h, colour, shown);
        if (shown && at.first < 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (TClock::now() < until);
    std::fprintf(stderr, "x11_probe: %06x still at %d,%d in %d,%d %dx%d\n", colour, at.first, at.second, x, y, w, h);
    return false;
}

// The colour most pixels show (every fourth pixel of every fourth row counted).
uint32_t MostPixels(const std::vector<uint32_t>& pixels, int width, int height)
{
    std::map<uint32_t, int> counts;
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
            ++counts[pixels[size_t(y) * size_t(width) + size_t(x)]];
    uint32_t most = 0;
    int best = -1;
    for (const auto& [colour, n] : counts)
        if (n > best) {
            most = colour;
            best = n;
        }
    return most;
}

bool WaitDrawn(xcb_connection_t* c, xcb_window_t window, int x, int y, int w, int h, int count, int seconds)
{
    const auto until = TClock::now() + std::chrono::seconds(seconds);
    int seen = 0;
    do {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = Pixels(c, window, width, height);
        if (!pixels.empty()) {
            const uint32_t back = MostPixels(pixels, width, height);
            seen = 0;
            for (int py = y; py < y + h && py < height; ++py)
                for (int px = x; px < x + w && px < width; ++px) {
                    const uint32_t p = pixels[size_t(py) * size_t(width) + size_t(px)];
                    int d = 0;
                    for (int shift : {16, 8, 0})
                        d += std::abs(int(p >> shift & 0xFF) - int(back >> shift & 0xFF));
                    seen += d > 90 ? 1 : 0;
                }
            if (seen >= count)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (TClock::now() < until);
    std::fprintf(stderr, "x11_probe: %d drawn pixels in %d,%d %dx%d, not %d\n", seen, x, y, w, h, count);
    return false;
}

bool Click(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, int x, int y)
{
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root, int16_t(x), int16_t(y)), nullptr);
    if (!at)
        return false;
    const int16_t rootX = at->dst_x, rootY = at->dst_y;
    free(at);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, rootX, rootY, 0);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_test_fake_input_checked(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    free(error);
    return !error;
}

bool Drag(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, int x, int y, int x2, int y2)
{
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, root, int16_t(x), int16_t(y)), nullptr);
    if (!at)
        return false;
    const int rootX = at->dst_x - x, rootY = at->dst_y - y;
    free(at);
    auto move = [&](int px, int py) {
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(rootX + px), int16_t(rootY + py), 0);
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    move(x, y);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        move(x + (x2 - x) * i / steps, y + (y2 - y) * i / steps);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_test_fake_input_checked(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    free(error);
    return !error;
}

bool Shot(xcb_connection_t* c, xcb_window_t window, const char* file)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = Pixels(c, window, width, height);
    FILE* out = pixels.empty() ? nullptr : std::fopen(file, "wb");
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    return std::fclose(out) == 0;
}

// The keycode and whether Shift is needed for keysym, from the server's
// keyboard mapping; keycode 0 when no key gives it.
struct TKey {
    xcb_keycode_t Code = 0;
    bool Shift = false;
};

class TKeyboardMap {
public:
    explicit TKeyboardMap(xcb_connection_t* c)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        FFirst = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, FFirst, uint8_t(count)), nullptr);
        if (!reply)
            return;
        FPerCode = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        FSyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        free(reply);
    }
    TKey Find(xcb_keysym_t sym) const
    {
        if (FPerCode == 0)
            return {};
        // The plain column first, then the shifted one.
        for (int column = 0; column < 2 && column < FPerCode; ++column)
            for (size_t i = 0; i * FPerCode < FSyms.size(); ++i)
                if (FSyms[i * FPerCode + size_t(column)] == sym)
                    return { xcb_keycode_t(FFirst + i), column == 1 };
        return {};
    }

private:
    xcb_keycode_t FFirst = 0;
    int FPerCode = 0;
    std::vector<xcb_keysym_t> FSyms;
};

void FakeKey(xcb_connection_t* c, uint8_t type, xcb_keycode_t code)
{
    xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool Type(xcb_connection_t* c, xcb_window_t window, const std::string& text)
{
    const TKeyboardMap map(c);
    constexpr xcb_keysym_t ShiftSym = 0xFFE1, ReturnSym = 0xFF0D, BackSpaceSym = 0xFF08;
    const TKey shift = map.Find(ShiftSym);
    // Every character must have a key before any is typed.
    std::vector<TKey> keys;
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        const xcb_keysym_t sym = ch == '\n' ? ReturnSym : ch == '\b' ? BackSpaceSym : xcb_keysym_t(u);
        TKey key = (u >= 0x20 && u < 0x7F) || ch == '\n' || ch == '\b' ? map.Find(sym) : TKey {};
        if (key.Code == 0 || (key.Shift && shift.Code == 0)) {
            std::fprintf(stderr, "x11_probe: no key types character %d\n", int(u));
            return false;
        }
        keys.push_back(key);
    }
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
    free(error);
    if (error)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const TKey& key : keys) {
        if (key.Shift)
            FakeKey(c, XCB_KEY_PRESS, shift.Code);
        FakeKey(c, XCB_KEY_PRESS, key.Code);
        FakeKey(c, XCB_KEY_RELEASE, key.Code);
        if (key.Shift)
            FakeKey(c, XCB_KEY_RELEASE, shift.Code);
    }
    // A round trip: every key has reached the server.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return true;
}

bool Close(xcb_connection_t* c, xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_generic_error_t* error = xcb_request_check(c,
        xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
    free(error);
    return !error;
}

int Usage()
{
    std::fprintf(stderr, "usage: x11_probe destroy|close TITLE\n"
                         "       x11_probe wait-pixel TITLE X Y RRGGBB [SECONDS]\n"
                         "       x11_probe wait-ink TITLE X Y W H RRGGBB [SECONDS]\n"
                         "       x11_probe wait-no-ink TITLE X Y W H RRGGBB [SECONDS]\n"
                         "       x11_probe wait-drawn TITLE X Y W H [COUNT [SECONDS]]\n"
                         "       x11_probe click TITLE X Y\n"
                         "       x11_probe click-ink TITLE X Y W H RRGGBB [SECONDS]\n"
                         "       x11_probe drag TITLE X Y X2 Y2\n"
                         "       x11_probe shot TITLE FILE\n"
                         "       x11_probe type TITLE TEXT\n");
    return 2;
}

bool Number(const char* text, int& value, int base = 10)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, base);
    if (!*text || *end || n < 0 || n > 0xFFFFFF)
        return false;
    value = int(n);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    int x = 0, y = 0, w = 0, h = 0, colour = 0, seconds = 30, count = 200, x2 = 0, y2 = 0;
    if (command == "destroy" || command == "close") {
        if (argc != 3)
            return Usage();
    } else if (command == "wait-pixel") {
        if ((argc != 6 && argc != 7) || !Number(argv[3], x) || !Number(argv[4], y) || !Number(argv[5], colour, 16)
            || (argc == 7 && !Number(argv[6], seconds)))
            return Usage();
    } else if (command == "wait-ink" || command == "wait-no-ink" || command == "click-ink") {
        if ((argc != 8 && argc != 9) || !Number(argv[3], x) || !Number(argv[4], y) || !Number(argv[5], w)
            || !Number(argv[6], h) || !Number(argv[7], colour, 16) || (argc == 9 && !Number(argv[8], seconds)))
            return Usage();
    } else if (command == "wait-drawn") {
        if (argc < 7 || argc > 9 || !Number(argv[3], x) || !Number(argv[4], y) || !Number(argv[5], w)
            || !Number(argv[6], h) || (argc >= 8 && !Number(argv[7], count)) || (argc == 9 && !Number(argv[8], seconds)))
            return Usage();
    } else if (command == "click") {
        if (argc != 5 || !Number(argv[3], x) || !Number(argv[4], y))
            return Usage();
    } else if (command == "drag") {
        if (argc != 7 || !Number(argv[3], x) || !Number(argv[4], y) || !Number(argv[5], x2) || !Number(argv[6], y2))
            return Usage();
    } else if (command == "shot" || command == "type") {
        if (argc != 4)
            return Usage();
    } else {
        return Usage();
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x11_probe: no X server\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = WaitForWindow(c, root, argv[2]);
    bool ok = window != 0;
    if (ok && command == "destroy") {
        // Let the program draw a few frames first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xcb_generic_error_t* error = xcb_request_check(c, xcb_destroy_window_checked(c, window));
        ok = !error;
        free(error);
    } else if (ok && command == "close") {
        ok = Close(c, window);
    } else if (ok && command == "wait-pixel") {
        ok = WaitPixel(c, window, x, y, uint32_t(colour), seconds);
    } else if (ok && command == "wait-ink") {
        ok = WaitInk(c, window, x, y, w, h, uint32_t(colour), seconds);
    } else if (ok && command == "wait-no-ink") {
        ok = WaitNoInk(c, window, x, y, w, h, uint32_t(colour), seconds);
    } else if (ok && command == "wait-drawn") {
        ok = WaitDrawn(c, window, x, y, w, h, count, seconds);
    } else if (ok && command == "click") {
        ok = Click(c, root, window, x, y);
    } else if (ok && command == "click-ink") {
        std::pair<int, int> at;
        ok = WaitInk(c, window, x, y, w, h, uint32_t(colour), seconds, &at)
            && Click(c, root, window, at.first, at.second);
    } else if (ok && command == "drag") {
        ok = Drag(c, root, window, x, y, x2, y2);
    } else if (ok && command == "shot") {
        ok = Shot(c, window, argv[3]);
    } else if (ok && command == "type") {
        ok = Type(c, window, argv[3]);
    }
    if (window)
        std::fprintf(stderr, "x11_probe: %s on window 0x%x %s\n", command.c_str(), window, ok ? "done" : "FAILED");
    xcb_disconnect(c);
    return ok ? 0 : 1;
}
