#pragma once

#include <chrono>
#include <string>

namespace lc {

// A look at an X display before the toolkit connects to it: the toolkit aborts
// when it cannot connect and waits without end for a server that never answers.
class X11DisplayProbe {
public:
    enum class Result {
        Usable,
        Unreachable,      // no server there
        Refused,          // the server refused us (no authorisation, too many clients)
        NoAnswer,         // it accepted the connection but sent no setup in time
        UnsupportedDepth, // its default visual is not true colour of 15 bits or more
    };

    // name: as for the toolkit's -display; empty means $DISPLAY. A refusal's
    // reason, as the server gave it, goes to refusal and nowhere else.
    static Result probe(const std::string& name, std::chrono::milliseconds bound,
                        std::string& refusal);

    // What Xlib does when a connection breaks (it would print and exit 1),
    // for every connection until someone else sets it.
    static void onBrokenConnection(void (*handler)());
};

} // namespace lc
