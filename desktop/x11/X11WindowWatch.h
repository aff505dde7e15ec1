#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace lc {

// Another X client may destroy one of our windows; the toolkit would go on
// believing it shown, and the program would never end. This watch on the
// toolkit's connection tells when that happens.
class X11WindowWatch : public QAbstractNativeEventFilter {
public:
    // gone() runs once, from the event loop and while context lives, when the
    // X window is destroyed; until forget(context). Nothing off X11.
    static void watch(std::uint32_t window, QObject* context, std::function<void()> gone);
    // Forgets every window watched for context: by the object, not the window,
    // as a closed window's id is no longer at hand.
    static void forget(const QObject* context);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static X11WindowWatch& instance();

    std::map<std::uint32_t, std::pair<QPointer<QObject>, std::function<void()>>> watched_;
};

} // namespace lc
