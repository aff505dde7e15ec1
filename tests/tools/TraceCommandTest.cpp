// The built tool run as a subprocess: exit statuses, what goes to stdout and
// stderr, and that it needs no display.
#include "tests/tools/TraceTestLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>

namespace lc::trace {
namespace {

// The status of -1 stands for a run that did not start, crashed or timed out. An exit status
// cannot be negative, so such a run fails the tests' status checks.
struct Finished {
    int status = -1;
    std::string out, err;
};

// What the tool gets besides its arguments.
struct ChildSetup {
    QString stdoutFile;               // stdout goes there, not to the test
    std::function<void()> beforeExec; // in the child after fork: async-signal-safe calls only
};

// Runs the tool to its end and returns its exit status with everything it wrote. Output sent to
// setup.stdoutFile is not collected, so out is then empty.
Finished runTool(const QStringList& args, const ChildSetup& setup = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these removed the tool cannot find a display through them, so a run that succeeds shows
    // that it needs none.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    if (!setup.stdoutFile.isEmpty())
        p.setStandardOutputFile(setup.stdoutFile);
    // QProcess calls the modifier after it has set up the child's standard streams, so a dup2 or
    // close made there is what the tool gets to see.
    if (setup.beforeExec)
        p.setChildProcessModifier(setup.beforeExec);
    p.start(QStringLiteral(LINECIRCLE_TRACE), args);
    // Waits up to two minutes. A tool still running after that is killed when p is destroyed, and
    // the caller sees the default status of -1.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}

// One command line and what must come of it. Among the cases, status 0 is a complete run, 1 a
// run-time error during the run, 2 arguments that are refused and 3 output that cannot be written.
struct CommandCase {
    QStringList args;
    int status;
    const char* stdoutBegins; // nullptr: stdout stays empty
    const char* stdoutEnds;   // its last line, if given
    const char* stderrSays;   // nullptr: stderr stays empty; else part of its one line

    // Arguments cut short, control bytes as '?': names stay one short line.
    friend void PrintTo(const CommandCase& c, std::ostream* os) {
        // The directory name of 5005 characters, for example, is shown as its first 40 followed by
        // dots, and the line break in another name as '?'.
        for (const QString& arg : c.args) {
            std::string shown = arg.left(40).toStdString();
            std::replace_if(
                shown.begin(), shown.end(), [](char ch) { return ch < 0x20; }, '?');
            *os << shown << (arg.size() > 40 ? "... " : " ");
        }
    }
};

class TraceCommand : public ::testing::TestWithParam<CommandCase> {};

// Standard output is compared at its beginning and its end, so a long run needs no full
// transcript. Standard error has to be empty or exactly one line of printable ASCII.
TEST_P(TraceCommand, ExitsWithItsStatusAndSaysWhatHappened) {
    const CommandCase& c = GetParam();
    const Finished f = runTool(c.args);
    EXPECT_EQ(f.status, c.status);
    // rfind with position 0 can match at the very start only, which makes it a test for a prefix.
    if (c.stdoutBegins)
        EXPECT_EQ(f.out.rfind(c.stdoutBegins, 0), 0u) << f.out.substr(0, 400);
    else
        EXPECT_EQ(f.out, "");
    // The last line is compared without its line break, so the break is checked separately: output
    // cut off in mid-line fails.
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
    // The checks below use size() - 1 and end() - 1, which need at least one byte.
    ASSERT_FALSE(f.err.empty());
    // The first line break has to be the last byte, which rules out both a second line and a
    // missing end of line.
    EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << "not one line: " << f.err;
    EXPECT_TRUE(std::all_of(f.err.begin(), f.err.end() - 1,
                            [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
        << "raw control or non-ASCII bytes: " << f.err;
    // The usage text belongs to the same single line as the message, since a second line has
    // already been ruled out.
    if (c.status == 2) {
        EXPECT_NE(f.err.find("usage: linecircle-trace [--form1 WxH]"), std::string::npos) << f.err;
    }
}

// The start of a run with Form1 5000 twips wide. The lines of the hatching begin at 200, and the
// case that uses this text expects the last at 5000, the full width.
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

// The limits follow from 15 twips a pixel: 491505 is 32767 pixels and 61440 is 4096. One twip more
// than 61440 already makes 4097 pixels, so part of a pixel counts as a whole one. The case with
// --fail-at 7 ends with the Line that failed: although --state is given, no state line follows an
// error. The long directory name is "/tmp/" and 5000 letters, hence 5005 bytes. Cases that pair a
// size too large with /proc/nope expect status 2, so the size is checked before the directory.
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
                    "[--png DIR] [--fail-at N] [--back-color RRGGBB] CLICK...\n",
                    nullptr,
                    nullptr},
        CommandCase{{"-h", "Form1.Command1"},
                    0,
                    "usage: linecircle-trace [--form1 WxH] [--form2 WxH] [--state] "
                    "[--png DIR] [--fail-at N] [--back-color RRGGBB] CLICK...\n",
                    "files allowed (ulimit -n).",
                    nullptr},
        CommandCase{{"--version"},
                    0,
                    "linecircle-trace " LINECIRCLE_PROJECT_VERSION "\n",
                    "linecircle-trace " LINECIRCLE_PROJECT_VERSION,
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
        CommandCase{{"--fail-at", "99999999999999999999999"}, 2, nullptr, nullptr, "too large"},
        // Sizes no window can have, whose loops would run for hours to a month.
        CommandCase{{"--form1", "3e9x3870", "Form1.Command3"},
                    2,
                    nullptr,
                    nullptr,
                    "the width is larger than a window can be (at most 491505 twips"},
        CommandCase{
            {"--form1", "1e9x3870", "Form1.Command4"}, 2, nullptr, nullptr, "at most 491505"},
        CommandCase{
            {"--form1", "4.3e11x3870", "Form1.Command1"}, 2, nullptr, nullptr, "at most 491505"},
        CommandCase{{"--form1", "0x1e12", "Form1.Command5"},
                    2,
                    nullptr,
                    nullptr,
                    "the height is larger than a window can be"},
        CommandCase{
            {"--form1", "4995x1e12", "Form1.Command7"}, 2, nullptr, nullptr, "at most 491505"},
        // The largest is run.
        CommandCase{{"--form1", "491505x491505", "--form2", "491505x3870"},
                    0,
                    "Form1 Load\n",
                    "Form1 visible",
                    nullptr},
        // A picture directory that cannot be used is found before anything runs.
        CommandCase{{"--png", "/proc/nope", "Form1.Command1"},
                    3,
                    nullptr,
                    nullptr,
                    "linecircle-trace: cannot create the directory '/proc/nope': No such file or "
                    "directory\n"},
        CommandCase{{"--png", "/proc/a\nb\x1b[2J\x07", "Form1.Command1"},
                    3,
                    nullptr,
                    nullptr,
                    "cannot create the directory '/proc/a\\x0Ab\\x1B[2J\\x07': No such file"},
        CommandCase{{"--png", "/tmp/" + QString(5000, QLatin1Char('d')), "Form1.Command1"},
                    3,
                    nullptr,
                    nullptr,
                    "ddd'... (5005 bytes): File name too long\n"},
        // A picture is drawn at 15 twips a pixel or not at all: one past the
        // largest is refused before anything runs, never cut or scaled.
        CommandCase{{"--form1", "75000x75000", "--png", "/proc/nope", "Form1.Command1"},
                    2,
                    nullptr,
                    nullptr,
                    "--png: Form1's picture would be 5000 x 5000 pixels at 15 twips a pixel, "
                    "larger than the largest picture (4096 x 4096 pixels, 64 MiB; at most 61440 "
                    "twips a side)"},
        CommandCase{{"--form2", "3870x61441", "--png", "/proc/nope"},
                    2,
                    nullptr,
                    nullptr,
                    "Form2's picture would be 258 x 4097 pixels"},
        // Without pictures any size is run.
        CommandCase{{"--form1", "75000x75000"}, 0, "Form1 Load\n", "Form1 visible", nullptr}));

// The largest picture is drawn whole, at 15 twips a pixel.
TEST(TraceCommandPictures, TheLargestPictureIsDrawnAtFifteenTwipsAPixel) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // 61440 / 15 = 4096, the largest side allowed. No click is given, so the picture is written
    // for a run that just loads and shows the form.
    const Finished f = runTool({"--form1", "61440x61440", "--png", tmp.path()});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    // An image that fails to load has the size 0 x 0, so a missing or damaged file fails here as
    // well.
    EXPECT_EQ(QImage(tmp.filePath(QStringLiteral("Form1.png"))).size(), QSize(4096, 4096));
}

TEST(TraceCommandPictures, WritesBothWindowsWithoutADisplay) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // runTool has taken the display variables away, so both pictures are drawn without a display.
    const Finished f = runTool({"--png", tmp.path(), "Form2.Command1"});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    for (const char* name : {"Form1.png", "Form2.png"}) {
        QFile png(tmp.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << name;
        // Checks the first four bytes of the PNG signature. The hex escape ends before the P,
        // which is not a hex digit.
        EXPECT_TRUE(png.read(8).startsWith("\x89PNG")) << name;
    }
}

TEST(TraceCommandPictures, AnUnwritableDirectoryIsAnOutputFailure) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile file(tmp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A path that runs through a regular file cannot be created by any user, so unlike one blocked
    // by permissions this also fails for root.
    const QString dir = tmp.filePath(QStringLiteral("file/sub"));
    const Finished f = runTool({"--png", dir, "Form1.Command1"});
    EXPECT_EQ(f.status, 3);
    // The directory is tried before the first line of the trace is printed, so empty output shows
    // that nothing ran.
    EXPECT_EQ(f.out, "") << "ran although its pictures could not be kept";
    EXPECT_EQ(f.err, "linecircle-trace: cannot create the directory '" + dir.toStdString() +
                         "': Not a directory\n");
}

// A tmpfs mounted for one test, unmounted however it ends. Needs the right to
// mount (root); skipped otherwise.
class Mount {
public:
    // Failure is recorded, not reported: the caller asks mounted() and decides whether to skip.
    // errno is saved at once because later calls may overwrite it.
    Mount(const QString& dir, const char* options) : dir_(dir.toStdString()) {
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    // MNT_DETACH takes the mount out of the tree even if a file in it is still open. This has to
    // happen before the QTemporaryDir beneath is removed, so a Mount is declared after it and is
    // destroyed first.
    ~Mount() {
        if (mounted_)
            ::umount2(dir_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same directory a second time.
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return mounted_; }
    // Meaningful only while mounted() is false; after a successful mount error_ is 0.
    std::string why() const { return "cannot mount a tmpfs: " + std::string(strerror(error_)); }

private:
    std::string dir_;
    bool mounted_ = false;
    int error_ = 0;
};

// Entries of dir other than . and .., sorted.
QStringList entriesOf(const QString& dir) {
    // Hidden and System bring in dot files and broken links, so that a leftover temporary file is
    // not missed.
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The placeholder keeps a file that cannot be opened apart from one that is empty.
QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Fills the file system under dir until it has no room left.
void fill(const QString& dir) {
    QFile filler(dir + "/filler");
    // A failed ASSERT returns from this helper only; the test that called it goes on, with the
    // failure recorded.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // QFile buffers what it is given, so a full file system may show up only at flush(). The loop
    // ends when either step fails.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
}

// Every byte of a picture is checked written; a failure keeps the old picture,
// leaves no temporary file behind and names the file and the system's reason.
TEST(TraceCommandPictures, AFailedWriteKeepsTheOldPictureAndSaysWhy) {
    // For each case an old picture is put in place, the tool is run where it cannot write a new
    // one, and the directory is compared afterwards. The first case uses up the space of a small
    // tmpfs, the second limits the size of a file in the child.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    const struct {
        const char* what;
        const char* reason;
    } cases[] = {
        {"a full file system", "No space left on device"},
        {"a file size limit of 1 KiB", "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares pointers, not text. This works because c refers to the elements of cases
        // itself, so the first element has the very same pointer.
        const bool full = c.reason == cases[0].reason;
        // Declared in the loop body, so the tmpfs is unmounted at the end of its pass and the next
        // case works in the plain directory.
        std::optional<Mount> mount;
        if (full) {
            mount.emplace(dir, "size=64k");
            if (!mount->mounted()) {
                // GTEST_SKIP would leave the whole test, but the case with the size limit does not
                // need the right to mount.
                std::cout << "[  SKIPPED ] " << c.what << ": " << mount->why() << '\n';
                continue;
            }
        }
        {
            // The block closes the file, and so writes its 11 bytes out, before fill() takes the
            // remaining space.
            QFile old(dir + "/Form1.png");
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("old picture"), 11);
        }
        ChildSetup setup;
        if (full) {
            fill(dir);
        } else {
            // By default SIGXFSZ would kill the tool at the limit. Ignored, it lets the write fail
            // with "File too large" instead. Both the ignored signal and the limit survive exec,
            // and the limit does not apply to the pipes that carry the messages.
            setup.beforeExec = [] {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{1024, 1024};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            };
        }
        const Finished f = runTool({"--png", dir, "Form1.Command1"}, setup);
        EXPECT_EQ(f.status, 3);
        EXPECT_EQ(f.err, "linecircle-trace: cannot write Form1.png in '" + dir.toStdString() +
                             "': " + c.reason + "\n");
        EXPECT_EQ(contentsOf(dir + "/Form1.png"), "old picture");
        // Anything beyond these names would be a temporary file left behind. The list is in the
        // order of entriesOf, where the capital F sorts before the small f.
        QStringList expected = {"Form1.png"};
        if (full)
            expected.append("filler");
        EXPECT_EQ(entriesOf(dir), expected);
        QFile::remove(dir + "/Form1.png");
        QFile::remove(dir + "/filler");
    }
}

// The reason for the refusal depends on the user: for root a read-only mount, for others a
// directory without the write permission. In both cases the tool must stop before it prints a line
// of the trace.
TEST(TraceCommandPictures, ADirectoryThatTakesNoFilesIsFoundBeforeTheRun) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkdir(dir));
    // Root writes into any directory whatever its permissions; a read-only mount stops it.
    std::optional<Mount> mount;
    const char* reason = "Permission denied";
    if (::geteuid() == 0) {
        // A mount of its own can be made read-only without touching the file system that holds the
        // temporary directory.
        mount.emplace(dir, "size=64k,mode=0755");
        if (!mount->mounted())
            GTEST_SKIP() << mount->why();
        // A remount changes the flags of the mount already at dir, so source, type and options can
        // stay null.
        ASSERT_EQ(::mount(nullptr, dir.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr),
                  0)
            << strerror(errno);
        reason = "Read-only file system";
    } else {
        ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    }
    const Finished f = runTool({"--png", dir, "Form1.Command1"});
    EXPECT_EQ(f.status, 3);
    EXPECT_EQ(f.out, "") << "ran although its pictures could not be kept";
    EXPECT_EQ(f.err, "linecircle-trace: cannot write files in the directory '" + dir.toStdString() +
                         "': " + reason + "\n");
    // Gives the owner the write permission back so that the temporary directory can be cleaned up.
    // On the read-only mount the call has no effect, and the result is not checked.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(TraceCommandPictures, WhatCannotBeReplacedIsAnOutputFailure) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A file cannot be renamed over a directory, whoever runs the test, so this needs neither a
    // mount nor changed permissions.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("Form2.png")));
    const Finished f = runTool({"--png", tmp.path(), "Form2.Command1"});
    EXPECT_EQ(f.status, 3);
    EXPECT_EQ(f.err, "linecircle-trace: cannot write Form2.png in '" + tmp.path().toStdString() +
                         "': Is a directory\n");
    // Form1.png was written before Form2.png failed and is kept; no temporary file remains beside
    // it.
    EXPECT_EQ(entriesOf(tmp.path()), (QStringList{"Form1.png", "Form2.png"}));
}

// A picture replaces whatever has its name; a link is replaced, its target never
// written (a link to a full device would otherwise swallow the picture).
TEST(TraceCommandPictures, ALinkInThePicturesPlaceIsReplacedNotWrittenThrough) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.path();
    {
        QFile target(dir + "/target");
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        ASSERT_EQ(target.write("target"), 6);
    }
    // Writes to /dev/full fail for lack of space, so a tool that followed this link could not exit
    // with 0.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dir + "/Form1.png"));
    ASSERT_TRUE(QFile::link(dir + "/target", dir + "/Form2.png"));
    const Finished f = runTool({"--png", dir, "Form2.Command1"});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    for (const char* name : {"Form1.png", "Form2.png"}) {
        const QFileInfo info(dir + "/" + name);
        // contentsOf follows links, so this has to be checked separately: a PNG written through
        // the link would read the same.
        EXPECT_FALSE(info.isSymLink()) << name;
        EXPECT_TRUE(contentsOf(info.filePath()).startsWith("\x89PNG")) << name;
    }
    // Shows that the second link was not written through either, since its target keeps its old
    // content.
    EXPECT_EQ(contentsOf(dir + "/target"), "target");
}

// The first line that cannot be written ends the run: call 20, a line of the
// hatching that would fail, never runs, and the one line says why.
TEST(TraceCommandOutput, TheFirstFailedWriteEndsTheRun) {
    int pipeFds[2];
    // With the read end closed, each write into the pipe fails: with SIGPIPE, or with "Broken
    // pipe" where that signal is ignored.
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]); // a reader that has gone
    // The lambda keeps its own copy of the number. The descriptor has to stay open in the test
    // until the last run, since each child duplicates it onto its standard output.
    const int writeEnd = pipeFds[1];
    const struct {
        const char* what;
        ChildSetup setup;
        const char* reason;
    } cases[] = {
        {"stdout is /dev/full", {QStringLiteral("/dev/full"), {}}, "No space left on device"},
        {"stdout is a pipe without a reader, SIGPIPE ignored",
         {{},
          [writeEnd] {
              ::signal(SIGPIPE, SIG_IGN);
              ::dup2(writeEnd, STDOUT_FILENO);
          }},
         "Broken pipe"},
    };
    // Had the first run gone on to call 20, it would have met the failure asked for there and
    // reported a run-time error instead of the failed write.
    const QStringList runs[] = {
        {"--fail-at", "20", "--state", "Form1.Command1"}, {"--help"}, {"--version"}};
    for (const auto& c : cases)
        for (const QStringList& args : runs) {
            const Finished f = runTool(args, c.setup);
            EXPECT_EQ(f.status, 3)
                << c.what << ", " << args.join(' ').toStdString() << ": " << f.err;
            EXPECT_EQ(f.err, std::string("linecircle-trace: cannot write to standard output: ") +
                                 c.reason + "\n")
                << c.what << ", " << args.join(' ').toStdString();
        }
    ::close(writeEnd);
}

// Closed when the tool started, standard output is reported as such, before
// anything runs: nothing is written into a file that merely took its number.
TEST(TraceCommandOutput, AClosedStandardOutputIsReportedAsClosed) {
    ChildSetup setup;
    // The system gives out the lowest free descriptor, so the next file the tool opens could
    // become number 1 and receive the trace.
    setup.beforeExec = [] { ::close(STDOUT_FILENO); };
    const QStringList runs[] = {{"--state", "Form1.Command3"}, {"--help"}, {"--version"}};
    for (const QStringList& args : runs) {
        const Finished f = runTool(args, setup);
        EXPECT_EQ(f.status, 3) << args.join(' ').toStdString();
        EXPECT_EQ(f.err, "linecircle-trace: cannot write to standard output: it was closed when "
                         "the tool started\n")
            << args.join(' ').toStdString();
    }
}

// Standard input and error closed: the run is the same, whatever opens a file.
TEST(TraceCommandOutput, ClosedInputAndErrorChangeNothing) {
    // With 0 and 2 closed, files the tool opens may get those numbers. Its messages cannot be read
    // in this state, so the run is judged by its status and by output equal to that of an ordinary
    // run.
    ChildSetup setup;
    setup.beforeExec = [] {
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
    };
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const Finished closed = runTool({"--png", tmp.path(), "Form1.Command1"}, setup);
    const Finished open = runTool({"--png", tmp.path(), "Form1.Command1"});
    EXPECT_EQ(closed.status, 0);
    EXPECT_EQ(closed.out, open.out);
    // Without --form1 the form is 4995 x 3870 twips, which is 333 x 258 pixels.
    EXPECT_TRUE(QImage(tmp.filePath(QStringLiteral("Form1.png"))).size() == QSize(333, 258));
}

// A reader that goes away (head -1) ends the tool as it ends cat and grep: by
// SIGPIPE, quietly. Where SIGPIPE is ignored, exit 3 and one line instead
// (TheFirstFailedWriteEndsTheRun).
TEST(TraceCommandOutput, AReaderThatGoesAwayEndsTheToolBySigpipeQuietly) {
    // Forks by hand instead of using runTool, because the test has to close its end of the pipe
    // while the tool is still writing.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as the shell leaves it");
        int out[2], err[2];
        ASSERT_EQ(::pipe(out), 0);
        ASSERT_EQ(::pipe(err), 0);
        // The child sets SIGPIPE either way and does not rely on what it inherits, because a
        // signal ignored in the test process would stay ignored across exec.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            // After dup2 the child needs none of these. If it kept out[0], the pipe would still
            // have a reader and no write would fail.
            for (const int fd : {out[0], out[1], err[0], err[1]})
                ::close(fd);
            ::execl(LINECIRCLE_TRACE, LINECIRCLE_TRACE, "--state", "Form1.Command3", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // As head -1: one line read, then gone.
        std::string first;
        char ch = 0;
        // One byte at a time, so that nothing after the first line break is taken from the pipe.
        while (::read(out[0], &ch, 1) == 1 && ch != '\n')
            first += ch;
        ::close(out[0]);
        // Reads until the end of file, which comes when the last write end is closed; that is why
        // the parent has closed its own err[1]. Reading before waitpid also keeps a child with
        // much to say from blocking on a full pipe.
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, std::size_t(n));
        ::close(err[0]);
        int status = 0;
        // Collects the child, so that no zombie is left, and fetches how it ended.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(first, "Form1 Load");
        if (ignored) {
            // WEXITSTATUS means something only for a process that exited by itself, so this has to
            // hold first.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_EQ(said, "linecircle-trace: cannot write to standard output: Broken pipe\n");
        } else {
            // A tool that caught the signal and exited with a status of its own would fail here:
            // the shell must be able to see that SIGPIPE ended it.
            ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), SIGPIPE);
            EXPECT_EQ(said, "");
        }
    }
}

} // namespace
} // namespace lc::trace
