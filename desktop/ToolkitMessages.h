#pragma once

class QString;

namespace lc {

// The toolkit's messages, watched from before its platform starts: while it
// starts they are held, and a failed start (a server that goes away between
// our probe and the toolkit's own connection, a platform that cannot load) is
// our one line, with the message that ended it as its reason; afterwards a
// broken X connection is our lost-display exit and everything else passes
// through, escaped as names are.
void watchToolkitMessages();
// The platform has started: the held messages, notes about the start (a
// runtime folder's permissions and the like) that came to nothing, are dropped.
void platformStarted();
// The platform failed while it started: one line, ExitNoDisplay; the reason
// is the toolkit's message, escaped and cut as names are, where there is one.
[[noreturn]] void endOnFailedStart();
[[noreturn]] void endOnFailedStart(const QString& reason);

} // namespace lc
