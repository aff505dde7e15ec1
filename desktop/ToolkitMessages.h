#pragma once

namespace lc {

// The toolkit's messages, watched from before its platform starts: while it
// starts they are held, and a failed start (a server that goes away between
// our probe and the toolkit's own connection, a platform that cannot load)
// drops them for our one line; afterwards a broken X connection is our
// lost-display exit and everything else passes through.
void watchToolkitMessages();
// The platform has started: held messages go out, in order.
void releaseHeldMessages();
// The platform failed while it started: one line, ExitNoDisplay.
[[noreturn]] void endOnFailedStart();

} // namespace lc
