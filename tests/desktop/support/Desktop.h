#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lc::test {

// A top-level window as the X server knows it.
struct TopWindow {
    unsigned long id = 0;
    std::string title;
    QRect geometry; // on the screen
};

// What a person at the screen sees and does, from a client of our own: finds
// windows by title, clicks and types through the XTEST extension, reads the
// screen, moves windows and closes them as a window manager's close button does.
class Desktop {
public:
    Desktop(); // on $DISPLAY
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool connected() const { return display_ != nullptr; }

    // Mapped top-level windows, bottom of the stack first.
    std::vector<TopWindow> windows();
    // The windows a window manager manages (its _NET_CLIENT_LIST): the
    // program's own windows, inside the manager's frames.
    std::vector<TopWindow> managedWindows();
    std::optional<TopWindow> findManaged(const std::string& title);
    // Waits until a window manager manages new windows, and says whether one
    // did within the bound. The test is a window of our own, mapped and then
    // destroyed again: ready once that window is shown and reparented, or
    // carries _NET_FRAME_EXTENTS or WM_STATE. A property on the root window is
    // no such sign: openbox announces itself before it handles map requests,
    // and a window mapped then is never managed.
    bool waitForWindowManager(std::chrono::milliseconds bound);
    std::optional<TopWindow> find(const std::string& title);
    std::optional<TopWindow> waitForWindow(const std::string& title,
                                           std::chrono::milliseconds bound);
    bool waitUntilGone(const std::string& title, std::chrono::milliseconds bound);

    // The window holding the keyboard focus is `window` or lies inside it.
    bool hasFocus(unsigned long window);
    bool waitForFocus(unsigned long window, std::chrono::milliseconds bound);

    // A left click at a point of the window's client area; the button is held
    // down for `hold` between press and release.
    void click(unsigned long window, QPoint at,
               std::chrono::milliseconds hold = std::chrono::milliseconds(0));
    // Moves the pointer to a point of the screen, pressing nothing.
    void movePointer(QPoint onScreen);
    // Presses and releases the keys in order, then releases them in reverse
    // (a chord such as Shift+Tab); keys are X keysym names.
    void press(const std::vector<std::string>& keys);
    // One key held down for a while, then released.
    void hold(const std::string& key, std::chrono::milliseconds hold);

    // WM_CLASS: the instance and class names docks match desktop entries by.
    std::pair<std::string, std::string> windowClass(unsigned long window);

    // The window's pixels as the server shows them; null if it is not mapped.
    QImage grab(unsigned long window);
    void move(unsigned long window, QPoint to);
    // The WM_DELETE_WINDOW message a window manager sends for its close button.
    void close(unsigned long window);
    // Has the server close the connection of the window's client, as xkill does.
    void killClient(unsigned long window);
    // The resources every X client reads at start (what xrdb sets), or none.
    void setResources(const std::string& resources);
    // What a pager or task bar sends: the window manager is asked to close it
    // (it then sends WM_DELETE_WINDOW itself).
    void closeByWindowManager(unsigned long window);
    // As a hostile or careless client may: the window is destroyed under its owner.
    void destroy(unsigned long window);

private:
    std::string titleOf(unsigned long window);
    // The window is shown and a window manager has taken it in.
    bool managedAndShown(unsigned long window);

    void* display_ = nullptr;
};

} // namespace lc::test
