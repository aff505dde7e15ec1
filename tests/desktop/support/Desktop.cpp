/*
 * Drives and observes an X display through a client connection of its own. Input is faked through
 * XTEST, window state is read back with plain Xlib queries, and requests to a window or its
 * manager go out as client messages. Since other programs react in their own time, the waiting
 * methods poll a query until it holds or a time bound passes. Requests end in XSync, which waits
 * until the server has processed them, not until another client has reacted; a test still has to
 * wait for the effect.
 */
#include "Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <thread>

namespace lc::test {

namespace {
// The header keeps the connection as a void pointer and so needs no Xlib include; this turns it
// back.
Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// A client message about window, sent to target and waited for.
void sendMessage(Display* d, Window target, Window window, const char* type, long mask, long l0,
                 long l1) {
    // Zeroed first, so the data words not set below go out as 0.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    XSendEvent(d, target, False, mask, &e);
    XSync(d, False);
}

// Windows of the program come and go under us; a request about one that has
// just gone must not end the test program.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores this value. The failed call still reports through its own result, which is why
    // the queries below check theirs. The handler is set for the whole process, not for one
    // connection.
    return 0;
}

// Polls about every 10 ms. The condition is tried once more after the deadline, so a bound of zero
// still tests it once and a change during the last sleep is not missed.
template <typename F> bool waitFor(F&& condition, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}
} // namespace

Desktop::Desktop() {
    display_ = XOpenDisplay(nullptr);
    XSetErrorHandler(ignoreErrors);
}

Desktop::Desktop(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    XSetErrorHandler(ignoreErrors);
}

Desktop::~Desktop() {
    if (display_)
        XCloseDisplay(dpy(display_));
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is missing, empty
// or of another type. The length 1024 counts 32-bit units, so up to 4096 bytes of title are read.
// The result is empty if neither property gives a name.
std::string Desktop::titleOf(unsigned long window) {
    Display* d = dpy(display_);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, window, &name) && name)
            title = name;
        if (name)
            XFree(name);
    }
    return title;
}

std::pair<std::string, std::string> Desktop::windowClass(unsigned long window) {
    XClassHint hint{};
    std::pair<std::string, std::string> out;
    if (XGetClassHint(dpy(display_), window, &hint)) {
        out = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return out;
}

// Looks at the direct children of the root window. Under a manager that draws frames these are the
// frames, not the program's windows inside them; managedWindows() finds those.
std::vector<TopWindow> Desktop::windows() {
    std::vector<TopWindow> out;
    Display* d = dpy(display_);
    if (!d)
        return out;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        // A window may vanish between the tree query and this one; the failed call then skips it.
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        out.push_back({children[i], titleOf(children[i]), QRect(a.x, a.y, a.width, a.height)});
    }
    if (children)
        XFree(children);
    return out;
}

// Fills in the id and title but leaves the geometry empty. The list is empty when no manager has
// set the property.
std::vector<TopWindow> Desktop::managedWindows() {
    std::vector<TopWindow> out;
    Display* d = dpy(display_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32)
        for (unsigned long i = 0; i < count; ++i) {
            // Xlib delivers 32-bit property items as an array of C longs, whatever the size of
            // long, so the data must not be read as 32-bit integers.
            const Window w = reinterpret_cast<const unsigned long*>(data)[i];
            out.push_back({w, titleOf(w), {}});
        }
    if (data)
        XFree(data);
    return out;
}

bool Desktop::managedAndShown(unsigned long window) {
    Display* d = dpy(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable)
        return false;
    // Only the parent matters here, but the list of children is allocated all the same and has to
    // be freed.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    if (parent != root)
        return true; // in a frame
    // A window manager that draws no frames of its own marks the window instead.
    for (const char* name : {"WM_STATE", "_NET_FRAME_EXTENTS"}) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Reading a property that does not exist also returns Success, with the type None, so the
        // type decides. The value plays no part: frame extents of four zeros count as set.
        const bool set =
            XGetWindowProperty(d, window, XInternAtom(d, name, False), 0, 4, False, AnyPropertyType,
                               &type, &format, &items, &after, &data) == Success &&
            type != None;
        if (data)
            XFree(data);
        if (set)
            return true;
    }
    return false;
}

// Returns whether the probe was managed within the bound; the wait for the probe to leave the
// client list does not change that result, but may add up to five seconds.
bool Desktop::waitForWindowManager(std::chrono::milliseconds bound) {
    Display* d = dpy(display_);
    if (!d)
        return false;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 16, 16, 0, 0, 0);
    XStoreName(d, probe, "window manager readiness probe");
    // Mapped again now and then: a request the manager received before it
    // handled any is lost, and a new one shows whether it handles them now.
    // Mapping a window that is already mapped changes nothing.
    auto lastMap = std::chrono::steady_clock::now() - std::chrono::hours(1);
    const bool managed = waitFor(
        [&] {
            // lastMap starts an hour in the past, so the first pass maps the probe at once. After
            // that, with a poll about every 10 ms, roughly one pass in 25 maps it again.
            if (std::chrono::steady_clock::now() - lastMap > std::chrono::milliseconds(250)) {
                XMapWindow(d, probe);
                XSync(d, False);
                lastMap = std::chrono::steady_clock::now();
            }
            return managedAndShown(probe);
        },
        bound);
    XDestroyWindow(d, probe);
    XSync(d, False);
    // Tests count the managed windows: the probe is waited out of the list.
    waitFor(
        [&] {
            for (const TopWindow& w : managedWindows())
                if (w.id == probe)
                    return false;
            return true;
        },
        std::chrono::seconds(5));
    return managed;
}

std::optional<TopWindow> Desktop::findManaged(const std::string& title) {
    for (TopWindow& w : managedWindows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

// Takes the first match from the bottom of the stack, so of two windows with the same title the
// lower one is returned.
std::optional<TopWindow> Desktop::find(const std::string& title) {
    for (TopWindow& w : windows())
        if (w.title == title)
            return w;
    return std::nullopt;
}

std::optional<TopWindow> Desktop::waitForWindow(const std::string& title,
                                                std::chrono::milliseconds bound) {
    std::optional<TopWindow> found;
    // The lambda stores each lookup in found, so the window returned is the one that ended the
    // wait, or nothing after a timeout.
    waitFor([&] { return (found = find(title)).has_value(); }, bound);
    return found;
}

// An unmapped or renamed window counts as gone too, since find() sees mapped windows by their
// current title.
bool Desktop::waitUntilGone(const std::string& title, std::chrono::milliseconds bound) {
    return waitFor([&] { return !find(title); }, bound);
}

// Toolkits may give the focus to a child window, so the id is compared at each level on the way
// up. None and PointerRoot are special values rather than windows and end the walk.
bool Desktop::hasFocus(unsigned long window) {
    Display* d = dpy(display_);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Walk up from the focus window to the top level it belongs to.
    while (focus != None && focus != PointerRoot) {
        if (focus == window)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // The top level has been compared already and the next step would be the root: the focus
        // lies in another window.
        if (parent == root)
            return false;
        focus = parent;
    }
    return false;
}

bool Desktop::waitForFocus(unsigned long window, std::chrono::milliseconds bound) {
    return waitFor([&] { return hasFocus(window); }, bound);
}

void Desktop::click(unsigned long window, QPoint at, std::chrono::milliseconds hold) {
    Display* d = dpy(display_);
    int x = 0, y = 0;
    Window child = 0;
    // XTEST moves the pointer in screen coordinates, so the point is translated from the window's.
    // Screen -1 means the one the pointer is on.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), at.x(), at.y(), &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    if (hold.count() > 0) {
        // Without this the press could sit in Xlib's buffer during the sleep and reach the server
        // together with the release, leaving no hold at all.
        XSync(d, False);
        std::this_thread::sleep_for(hold);
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void Desktop::movePointer(QPoint at) {
    Display* d = dpy(display_);
    XTestFakeMotionEvent(d, -1, at.x(), at.y(), CurrentTime);
    XSync(d, False);
}

// For Shift+Tab the events are Shift down, Tab down, Tab up, Shift up. A key code carries no
// modifier, so a capital letter needs Shift listed before it.
void Desktop::press(const std::vector<std::string>& keys) {
    Display* d = dpy(display_);
    std::vector<KeyCode> codes;
    codes.reserve(keys.size());
    for (const std::string& k : keys)
        codes.push_back(XKeysymToKeycode(d, XStringToKeysym(k.c_str())));
    for (KeyCode c : codes)
        XTestFakeKeyEvent(d, c, True, CurrentTime);
    // Released in the opposite order, as a person lets go of a chord.
    std::reverse(codes.begin(), codes.end());
    for (KeyCode c : codes)
        XTestFakeKeyEvent(d, c, False, CurrentTime);
    XSync(d, False);
}

void Desktop::hold(const std::string& key, std::chrono::milliseconds hold) {
    Display* d = dpy(display_);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // Sent before the sleep, as in click(), so that the server sees the key down for the whole
    // time.
    XSync(d, False);
    std::this_thread::sleep_for(hold);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

QImage Desktop::grab(unsigned long window) {
    Display* d = dpy(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a) || a.map_state != IsViewable)
        return {};
    // Fails with a null result if the window has gone meanwhile or reaches beyond the screen; the
    // caller then gets a null image.
    XImage* xi = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!xi)
        return {};
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Keeps the low 24 bits as red, green and blue and sets the alpha byte, as Format_RGB32
        // expects: a pixel 0x00123456 becomes 0xFF123456.
        for (int x = 0; x < a.width; ++x)
            line[x] = 0xFF000000u | (XGetPixel(xi, x, y) & 0xFFFFFF);
    }
    XDestroyImage(xi);
    return out;
}

void Desktop::move(unsigned long window, QPoint to) {
    Display* d = dpy(display_);
    XMoveWindow(d, window, to.x(), to.y());
    XSync(d, False);
}

// With an empty event mask the server delivers the message to the client that created the window,
// so no window manager is needed.
void Desktop::close(unsigned long window) {
    Display* d = dpy(display_);
    sendMessage(d, window, window, "WM_PROTOCOLS", NoEventMask,
                static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False)), CurrentTime);
}

void Desktop::killClient(unsigned long window) {
    Display* d = dpy(display_);
    XKillClient(d, window);
    XSync(d, False);
}

// Sent to the root window, where a manager listens with these masks; the window to close is named
// inside the message.
void Desktop::closeByWindowManager(unsigned long window) {
    Display* d = dpy(display_);
    // 2: the request comes from a pager, as a task bar's close does.
    sendMessage(d, DefaultRootWindow(d), window, "_NET_CLOSE_WINDOW",
                SubstructureRedirectMask | SubstructureNotifyMask, CurrentTime, 2);
}

void Desktop::destroy(unsigned long window) {
    Display* d = dpy(display_);
    XDestroyWindow(d, window);
    XSync(d, False);
}

void Desktop::setResources(const std::string& resources) {
    Display* d = dpy(display_);
    const Atom property = XInternAtom(d, "RESOURCE_MANAGER", False);
    // An empty string removes the property rather than leaving an empty one behind.
    if (resources.empty())
        XDeleteProperty(d, DefaultRootWindow(d), property);
    else
        XChangeProperty(d, DefaultRootWindow(d), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()),
                        int(resources.size()));
    XSync(d, False);
}

} // namespace lc::test
