// A small Wayland client of the tests' own, run as a child:
//   wayland-probe show TITLE          maps a toplevel and ends once the compositor
//                                     has shown it (its first frame callback);
//   wayland-probe key TITLE           the same, then ends once a key reaches it
//                                     (a compositor's keys go through to clients);
//   wayland-probe click X Y [X2 Y2]   a left click at a point of the output (and
//                                     the pointer moved on to another),
//   wayland-probe keys CODE...        a chord of evdev key codes pressed in order
//                                     and released in reverse,
// both through kwin's fake-input protocol. Exit status 0 done, 1 not.
#include "fake-input-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by global() during main's first roundtrip. A member stays null when the compositor does
// not announce that interface, so show() and fakeInput() test what they need before using it.
struct Globals {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    wl_seat* seat = nullptr;
};

// Called once for each announced global; interfaces not named here are passed over. All but the
// fake input are bound at version 1, so events added in later versions do not arrive, which the
// listeners below rely on. Fake input needs version 4, the first with keyboard_key: a compositor
// offering 3 leaves fakeInput null. Of several seats the first is kept.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        g->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        g->fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
// libwayland aborts on an event whose listener entry is null, so an ignored event still needs an
// empty handler.
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{global, globalRemove};

void ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wmBaseListener{ping};

struct Shown {
    bool configured = false;
    uint32_t serial = 0;
    bool done = false;
};
// Only records; show() acknowledges after its wait. When several configures arrive together the
// last serial stays, and acknowledging it covers the earlier ones.
void surfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
    auto* s = static_cast<Shown*>(data);
    s->configured = true;
    s->serial = serial;
}
const xdg_surface_listener surfaceListener{surfaceConfigure};
void toplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void toplevelClose(void*, xdg_toplevel*) {}
void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, toplevelBounds,
                                             toplevelCapabilities};
void frameDone(void* data, wl_callback*, uint32_t) {
    static_cast<Shown*>(data)->done = true;
}
const wl_callback_listener frameListener{frameDone};

// Dispatches until the flag is set; false after 10 s without it.
bool dispatchUntil(wl_display* display, const bool& flag) {
    // The flag is changed by listeners that the dispatch calls below run on this same thread. It
    // is tested before any waiting, so one set during an earlier wait returns true at once.
    for (int waited = 0; !flag; waited += 50) {
        if (waited > 10000)
            return false;
        // prepare_read fails while events are still queued. They are dispatched first, as poll
        // would otherwise sleep although their data has already been read.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Requests stay buffered until flushed: without this the compositor might not see the
        // commit whose answer is awaited.
        wl_display_flush(display);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        // A successful prepare_read has to be ended by a read or a cancel; the cancel covers both
        // the 50 ms timeout and a failed poll.
        if (poll(&p, 1, 50) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        // read_events only queues what came; the listeners run here. A negative result means the
        // connection has failed.
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

// A key pressed or released on the focused surface: the flag set. The
// keyboard is taken once the seat has one (a virtual one may come late).
struct Keys {
    wl_keyboard* keyboard = nullptr;
    bool came = false;
};
// The received descriptor is the client's to close. The keymap itself is not needed, since any key
// counts.
void keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) {
    close(fd);
}
void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {
    static_cast<Keys*>(data)->came = true;
}
void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
// The null entry is repeat_info, sent only from version 4 on; the keyboard takes version 1 from
// its seat.
const wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, nullptr};
// Sent again when the seat's devices change; the null test keeps a later call from taking a second
// keyboard.
void capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* k = static_cast<Keys*>(data);
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !k->keyboard) {
        k->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(k->keyboard, &keyboardListener, k);
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{capabilities, seatName};

// Returns the exit status. The listeners point to the locals keys and shown, so no event may be
// dispatched after the return; main only disconnects.
int show(wl_display* display, const Globals& g, const char* title, bool untilKey) {
    if (!g.compositor || !g.shm || !g.wmBase || (untilKey && !g.seat))
        return 1;
    Keys keys;
    if (untilKey)
        wl_seat_add_listener(g.seat, &seatListener, &keys);
    xdg_wm_base_add_listener(g.wmBase, &wmBaseListener, nullptr);
    Shown shown;
    wl_surface* surface = wl_compositor_create_surface(g.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(g.wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &surfaceListener, &shown);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, title);
    // A commit without a buffer asks for the first configure; attaching a buffer before that has
    // come is a protocol error.
    wl_surface_commit(surface);
    if (!dispatchUntil(display, shown.configured))
        return 1;
    xdg_surface_ack_configure(xdgSurface, shown.serial);
    constexpr int Side = 64;
    constexpr int Stride = Side * 4;
    // A new memfd is empty. It gets its 256 * 64 = 16384 bytes before it is mapped, as writing
    // past its end would raise SIGBUS.
    const int fd = memfd_create("probe", 0);
    if (fd < 0 || ftruncate(fd, Stride * Side) != 0)
        return 1;
    void* pixels = mmap(nullptr, Stride * Side, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED)
        return 1;
    std::memset(pixels, 0x80, Stride * Side);
    wl_shm_pool* pool = wl_shm_create_pool(g.shm, fd, Stride * Side);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, Side, Side, Stride, WL_SHM_FORMAT_XRGB8888);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, Side, Side);
    // The frame request belongs to the surface's pending state, so it has to precede the commit it
    // reports on.
    wl_callback_add_listener(wl_surface_frame(surface), &frameListener, &shown);
    wl_surface_commit(surface);
    if (!dispatchUntil(display, shown.done))
        return 1;
    // Reads as (!untilKey || dispatchUntil(...)) ? 0 : 1. A key that came while the frame was
    // awaited counts too.
    return !untilKey || dispatchUntil(display, keys.came) ? 0 : 1;
}

int fakeInput(wl_display* display, const Globals& g, const std::string& what,
              const std::vector<unsigned>& values) {
    if (!g.fakeInput)
        return 1;
    org_kde_kwin_fake_input_authenticate(g.fakeInput, "linecircle tests", "input");
    if (what == "click" && (values.size() == 2 || values.size() == 4)) {
        // Moved next to the point first, then onto it: the client sees the
        // pointer arrive before the press.
        for (unsigned dx : {1u, 0u}) {
            // For X 500 the pointer goes to 499, then to 500.
            org_kde_kwin_fake_input_pointer_motion_absolute(g.fakeInput,
                                                            wl_fixed_from_int(int(values[0] - dx)),
                                                            wl_fixed_from_int(int(values[1])));
            // The roundtrip ends once the compositor has handled the motion; the pause gives the
            // client under the pointer time to react as well.
            wl_display_roundtrip(display);
            usleep(50000);
        }
        org_kde_kwin_fake_input_button(g.fakeInput, BTN_LEFT, 1);
        wl_display_roundtrip(display);
        usleep(50000);
        org_kde_kwin_fake_input_button(g.fakeInput, BTN_LEFT, 0);
        if (values.size() == 4) {
            wl_display_roundtrip(display);
            usleep(30000);
            org_kde_kwin_fake_input_pointer_motion_absolute(
                g.fakeInput, wl_fixed_from_int(int(values[2])), wl_fixed_from_int(int(values[3])));
        }
    } else if (what == "keys" && !values.empty()) {
        // Codes 29 46 give 29 down, 46 down, 46 up, 29 up, so the first key is held around the
        // rest.
        for (unsigned code : values) {
            org_kde_kwin_fake_input_keyboard_key(g.fakeInput, code, 1);
            wl_display_roundtrip(display);
        }
        for (auto k = values.rbegin(); k != values.rend(); ++k) {
            org_kde_kwin_fake_input_keyboard_key(g.fakeInput, *k, 0);
            wl_display_roundtrip(display);
        }
    } else {
        return 1;
    }
    // Sends the last request and waits for it to be handled before main disconnects; a connection
    // or protocol error gives 1.
    return wl_display_roundtrip(display) < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 1;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    Globals g;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    // The registry announces its globals before this returns, so g is filled when a mode starts.
    wl_display_roundtrip(display);
    const std::string what = argv[1];
    int status = 1;
    if (what == "show" || what == "key") {
        status = show(display, g, argv[2], what == "key");
    } else {
        std::vector<unsigned> values;
        for (int i = 2; i < argc; ++i)
            values.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
        status = fakeInput(display, g, what, values);
    }
    wl_display_disconnect(display);
    return status;
}
