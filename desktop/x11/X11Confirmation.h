#pragma once

#include "desktop/ConfirmationPolicy.h"

#include <optional>

namespace lc {

// When an X11 window's figures are confirmed: by ConfirmationPolicy, shared
// with every presenter, so that no figure runs more than its bound ahead of
// what the server has drawn. Half way to a due confirmation a marker (a
// request with a reply) goes out unwaited for, riding along with a figure
// where one is sent; the due confirmation then waits for the marker's reply,
// which confirms every call up to it. The server is still busy with those
// sent since, so it does not run dry and fall asleep at each confirmation, to
// be woken by the next figure (on a shared or virtual machine that wake-up is
// most of what a round trip costs).
class X11Confirmation {
public:
    using Clock = ConfirmationPolicy::Clock;
    // Unconfirmed calls after which a marker goes out.
    static constexpr int MarkerAfter = ConfirmationPolicy::MaxUnconfirmed / 2;

    // What confirming asks of the window's connection. Each call returns
    // once done; a lost display ends the program in it.
    class Server {
    public:
        virtual ~Server() = default;
        // A marker sent on its own and flushed; its sequence number.
        virtual unsigned sendMarker() = 0;
        // Once the marker's reply is in, everything sent before it is drawn.
        virtual void awaitMarker(unsigned sequence) = 0;
        // Its reply is not wanted: a round trip follows.
        virtual void dropMarker(unsigned sequence) = 0;
        // Everything sent so far is drawn.
        virtual void roundTrip() = 0;
        virtual void endIfLost() const = 0;
    };

    explicit X11Confirmation(Server& server, Clock::time_point (*now)() = Clock::now)
        : server_(server), now_(now) {}

    // Whether the figure about to be sent is to carry a marker of its own.
    bool markNextFigure() const { return !marker_ && policy_.unconfirmed() + 1 >= MarkerAfter; }
    // One call's figure was sent, with a marker (its sequence) or without:
    // confirms whatever is due before the call returns.
    void sent(std::optional<unsigned> marker);
    // Returns once the server has drawn everything sent so far.
    void confirm();
    int unconfirmed() const { return policy_.unconfirmed(); }
    bool markerOut() const { return marker_.has_value(); }

private:
    void confirmDue();

    // A marker not yet waited for.
    struct Marker {
        unsigned sequence;
        Clock::time_point sent;
        int calls; // unconfirmed when it was sent
    };

    Server& server_;
    Clock::time_point (*now_)();
    ConfirmationPolicy policy_;
    std::optional<Marker> marker_;
};

} // namespace lc
