// The built tool run as a subprocess: exit statuses, what goes to stdout and
// stderr, and that it needs no display.
#include "tests/tools/TraceTestLines.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lc::trace {
namespace {

struct Finished {
    int status = -1;
    std::string out, err;
};

Finished runTool(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LINECIRCLE_TRACE), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

struct CommandCase {
    QStringList args;
    int status;
    const char* stdoutBegins; // nullptr: stdout stays empty
    const char* stdoutEnds;   // its last line, if given
    const char* stderrSays;   // nullptr: stderr stays empty; else part of its one line

    friend void PrintTo(const CommandCase& c, std::ostream* os) {
        *os << c.args.join(' ').toStdString();
    }
};

class TraceCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TraceCommand, ExitsWithItsStatusAndSaysWhatHappened) {
    const CommandCase& c = GetParam();
    const Finished f = runTool(c.args);
    EXPECT_EQ(f.status, c.status);
    if (c.stdoutBegins)
        EXPECT_EQ(f.out.rfind(c.stdoutBegins, 0), 0u) << f.out.substr(0, 400);
    else
        EXPECT_EQ(f.out, "");
    if (c.stdoutEnds) {
        const auto lines = test::linesOf(f.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.stdoutEnds);
        EXPECT_EQ(f.out.back(), '\n');
    }
    if (!c.stderrSays) {
        EXPECT_EQ(f.err, "");
        return;
    }
    EXPECT_NE(f.err.find(c.stderrSays), std::string::npos) << f.err;
    ASSERT_FALSE(f.err.empty());
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "not one line: " << f.err;
    if (c.status == 2) {
        EXPECT_NE(f.err.find("usage: linecircle-trace [--form1 WxH]"), std::string::npos) << f.err;
    }
}

constexpr const char* HatchingAt5000 = "Form1 Load\n"
                                       "Form2 Show\n"
                                       "Form2 Load\n"
                                       "Form2 ScaleWidth 4995\n"
                                       "Form2 ScaleHeight 3870\n"
                                       "Form2 visible\n"
                                       "Form1 ScaleWidth 5000\n"
                                       "Form1 ScaleHeight 3870\n"
                                       "Form1 visible\n"
                                       "Form1 Click Command1\n"
                                       "Form1 Line 0x04 200 0 200 3870 0x00000000\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TraceCommand,
    ::testing::Values(
        CommandCase{{"--form1", "5000x3870", "Form1.Command1"},
                    0,
                    HatchingAt5000,
                    "Form1 Line 0x04 5000 0 5000 3870 0x00000000",
                    nullptr},
        CommandCase{{"--help"},
                    0,
                    "usage: linecircle-trace [--form1 WxH] [--form2 WxH] [--state] "
                    "[--png DIR] [--fail-at N] CLICK...\n",
                    nullptr,
                    nullptr},
        CommandCase{{"Form1.Command1", "Form1.Command4", "--state"},
                    0,
                    "Form1 Load\n",
                    "Form2 state LoopIndex=empty SavedWidth=4995 SavedHeight=3870",
                    nullptr},
        CommandCase{{"--fail-at", "7", "Form1.Command1", "--state"},
                    1,
                    "Form1 Load\n",
                    "Form1 Line 0x04 400 0 400 3870 0x00000000",
                    "run-time error: Call failed: Line failed"},
        CommandCase{{"--form2", "5000x32767.5", "Form2.Command1"},
                    1,
                    "Form1 Load\n",
                    "Form2 ScaleHeight 32767.5",
                    "run-time error: Overflow"},
        CommandCase{{"Form1.Command1", "Form1.Command8"},
                    2,
                    nullptr,
                    nullptr,
                    "unknown click 'Form1.Command8'"},
        CommandCase{
            {"--verbose", "Form1.Command1"}, 2, nullptr, nullptr, "unknown option '--verbose'"},
        CommandCase{{"Form1.Command1", "--form2"}, 2, nullptr, nullptr, "--form2 needs a value"},
        CommandCase{{"--form1", "nanx3870", "Form1.Command1"}, 2, nullptr, nullptr, "NaN"},
        CommandCase{{"--form1", "4995x-1"}, 2, nullptr, nullptr, "negative"},
        CommandCase{{"--form1", "4995xinf"}, 2, nullptr, nullptr, "infinite"},
        CommandCase{{"--form1", "4995by3870"}, 2, nullptr, nullptr, "expected WxH"},
        CommandCase{
            {"--fail-at", "0", "Form1.Command1"}, 2, nullptr, nullptr, "calls are counted from 1"},
        CommandCase{{"--fail-at", "99999999999999999999999"}, 2, nullptr, nullptr, "too large"}));

TEST(TraceCommandPictures, WritesBothWindowsWithoutADisplay) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const Finished f = runTool({"--png", tmp.path(), "Form2.Command1"});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    for (const char* name : {"Form1.png", "Form2.png"}) {
        QFile png(tmp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(png.read(8).startsWith("\x89PNG")) << name;
    }
}

TEST(TraceCommandPictures, AnUnwritableDirectoryIsAnOutputFailure) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile file(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const Finished f = runTool({"--png", tmp.filePath(QStringLiteral("file/sub"))});
    EXPECT_EQ(f.status, 3);
    EXPECT_NE(f.err.find("cannot create the directory"), std::string::npos) << f.err;
}

} // namespace
} // namespace lc::trace
