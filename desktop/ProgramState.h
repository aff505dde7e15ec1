#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace lc {

// A toolkit message held back while the platform starts.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

// What the start-up pieces share for the program's whole life: set once by
// runProgram, read by the message watch, which the toolkit may call anywhere.
struct ProgramState {
    std::string platform;              // the platform the toolkit loads
    bool platformStarting = false;     // messages are held, a fatal one is ours
    bool pictureMemoryRefused = false; // the toolkit said it had no memory for a picture
    bool runtimeErrorReported = false; // its line is out: the program ends with status 1
    std::vector<HeldMessage> held;
};

ProgramState& programState();

} // namespace lc
