#pragma once

#include <QString>

namespace lc {

// Limits a shell gives (ulimit) that leave the program too little to start:
// found before the toolkit starts where that can be done, since the toolkit
// and the libraries under it abort, hang or blame the display when refused.
// Each says so in one line and returns false; the program then ends with
// ExitNoDisplay.
bool enoughOpenFiles();
bool threadsCanStart();

// Memory the program cannot have all the same, after its start: the C++ run
// time would abort with lines of its own. Ends with one line (none where a
// run-time error's line is out), status ExitNoDisplay while the platform
// starts, ExitRuntimeError after.
void installOutOfMemoryEnd();

// A thread the toolkit could not start while the platform started (its
// warning's text): the platform's event reading never begins, and the program
// would wait for it without end. One line, then the end with ExitNoDisplay.
[[noreturn]] void endOnRefusedThread(const QString& toolkitText);

} // namespace lc
