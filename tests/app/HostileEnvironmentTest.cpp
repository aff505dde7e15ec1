// The built program and the trace tool as a hostile user starts them: under
// the limits any shell gives (ulimit), with stderr a pipe that nobody reads,
// in odd environments. One row a case: each ends with its documented status,
// in time, with exactly one line on stderr that holds no control byte, and
// leaves no file behind.
#include "tests/desktop/support/Desktop.h"
#include "tests/desktop/support/FakeXServers.h"
#include "tests/desktop/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace lc::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Program { Linecircle, Trace };

// Where DISPLAY points.
enum class Display {
    Private,  // this test program's Xvfb
    Absent,   // a display number no server has
    Lost,     // an Xvfb of the row's own, stopped once the program has started on it
    Refusing, // an Xvfb of the row's own that wants a cookie (the row's XAUTHORITY has none)
    Breaking, // the private Xvfb through a relay that closes after breakAfter bytes
};

// What Wayland socket the runtime folder holds.
enum class Wayland {
    None,
    Forbidden, // wayland-0, listening, that the program may not open (run as another
               // user where the test runs as root, whom no permission stops)
};

// What stderr is.
enum class Stderr {
    File,     // a file, read afterwards
    FullPipe, // a pipe filled to the brim whose reader never reads
};

// A file made in the run's folder before the run, expected unchanged after it.
struct Kept {
    std::string path; // relative to the run's folder
    std::string bytes;
};

struct Row {
    std::string name;
    Program program = Program::Linecircle;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env; // nullopt: unset
    std::vector<std::pair<int, rlim_t>> limits;            // setrlimit, soft and hard
    Display display = Display::Private;
    int breakAfter = 0; // Breaking: bytes of the server's answers after its setup
    Wayland wayland = Wayland::None;
    bool anotherUser = false; // run as nobody, the runtime folder root's (the test must be root)
    Stderr err = Stderr::File;
    std::vector<Kept> kept;
    bool messageBox = false; // a run-time error's box shows, and is dismissed
    int status = 0;
    std::string says; // what the one line holds; empty with Stderr::File: no line at all
    std::chrono::milliseconds within = std::chrono::seconds(5); // from start to end
};

// A failing row is named, not dumped as bytes.
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

constexpr rlim_t KiB = 1024;

std::vector<Row> rows() {
    const std::string dir = "out";
    return {
        {.name = "TraceUnderFileSizeLimit",
         .program = Program::Trace,
         .args = {"--png", dir, "--form1", "30000x30000", "Form1.Command1"},
         .limits = {{RLIMIT_FSIZE, 1 * KiB}},
         .kept = {{"out/Form1.png", "the old picture"}},
         .status = 3,
         .says = "linecircle-trace: cannot write Form1.png in 'out': File too large"},
        {.name = "TraceWithoutMemoryForItsPicture",
         .program = Program::Trace,
         .args = {"--png", dir, "--form1", "61440x61440", "Form1.Command1"},
         .limits = {{RLIMIT_AS, 200000 * KiB}},
         .kept = {{"out/Form1.png", "the old picture"}},
         .status = 3,
         .says = "Cannot allocate memory"},
        {.name = "TraceWithFourOpenFiles",
         .program = Program::Trace,
         .args = {"Form1.Command1"},
         .limits = {{RLIMIT_NOFILE, 4}},
         .status = 4,
         .says = "linecircle-trace: Too many open files: the limit of open files (ulimit -n) is 4"},
        {.name = "ProgramWithFourOpenFiles",
         .limits = {{RLIMIT_NOFILE, 4}},
         .status = 2,
         .says = "linecircle: Too many open files: the limit of open files (ulimit -n) is 4"},
        {.name = "ProgramWithTooLittleAddressSpace",
         .limits = {{RLIMIT_AS, 100000 * KiB}},
         .status = 2,
         .says = "linecircle: cannot start a thread: Resource temporarily unavailable (the "
                 "address space is limited to 100000 KiB: ulimit -v)",
         .within = 2s},
        {.name = "ProgramAtAScalePastItsPictureBound",
         .env = {{"QT_SCALE_FACTOR", "50"}},
         .limits = {{RLIMIT_AS, 2500000 * KiB}},
         .status = 2,
         .says = "makes a window 16650 x 12900 pixels, more than can be shown (32767 a side, "
                 "134217728 in all)"},
        // Room to start, none for the first window's picture (half a GiB at
        // this scale). Where one picture fits, the toolkit's pool threads that
        // paint into it may find no room for their stacks, and that outcome
        // (status 2) races the other window's refused picture.
        {.name = "ProgramWithoutMemoryForItsPicture",
         .env = {{"QT_SCALE_FACTOR", "39"}},
         .limits = {{RLIMIT_AS, 700000 * KiB}},
         .messageBox = true,
         .status = 1,
         .says = "linecircle: run-time error: Call failed: the picture of Form2 could not be "
                 "made: no memory for it",
         .within = 30s},
        {.name = "TraceBadArgumentWithStderrFull",
         .program = Program::Trace,
         .args = {"--no-such-option"},
         .err = Stderr::FullPipe,
         .status = 2},
        {.name = "TraceRunTimeErrorWithStderrFull",
         .program = Program::Trace,
         .args = {"--fail-at", "3", "Form1.Command1"},
         .err = Stderr::FullPipe,
         .status = 1},
        {.name = "TraceUnwritableFolderWithStderrFull",
         .program = Program::Trace,
         .args = {"--png", "/proc/no-such-folder", "Form1.Command1"},
         .err = Stderr::FullPipe,
         .status = 3},
        {.name = "ProgramWithNoServerAndStderrFull",
         .display = Display::Absent,
         .err = Stderr::FullPipe,
         .status = 2},
        {.name = "ProgramOnLostDisplayWithStderrFull",
         .display = Display::Lost,
         .err = Stderr::FullPipe,
         .status = 3},
        // The Wayland socket's path measured before the toolkit connects:
        // libwayland would print it raw, whatever its length.
        {.name = "ProgramOnAWaylandSocketPathTooLong",
         .env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::string(200, 'w') + "\033[2J"}},
         .status = 2,
         .says = "'... (243 bytes) is longer than a socket path can be (at most 107 bytes)"},
        {.name = "ProgramOnALongAbsoluteWaylandDisplay",
         .env = {{"DISPLAY", std::nullopt},
                 {"WAYLAND_DISPLAY", "/" + std::string(150, 'w') + "\033]0;T\007"}},
         .status = 2,
         .says = "linecircle: the Wayland socket path '/wwwwwwwww"},
        {.name = "ProgramOnAWaylandSocketNotItsOwn",
         .env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "wayland-0"}},
         .wayland = Wayland::Forbidden,
         .status = 2,
         .says = "/runtime/wayland-0': permission denied"},
        // The server's refusal named, once: libxcb wrote it raw, a blank line after.
        {.name = "ProgramOnAServerThatWantsACookie",
         .env = {{"XAUTHORITY", "/dev/null"}},
         .display = Display::Refusing,
         .status = 2,
         .says = "' refused the connection: Authorization required, but no authorization "
                 "protocol specified"},
        // The toolkit's message that made the start fail is the line's reason.
        {.name = "ProgramOnAServerGoneWhileTheKeyboardIsRead",
         .display = Display::Breaking,
         .breakAfter = 8000,
         .status = 2,
         .says = "failed while the program started: 'failed to get core keyboard device info'"},
        // The toolkit's notes about the runtime folder, its name raw in them,
        // are not shown: a lost display's line is the only one.
        {.name = "ProgramWithARuntimeFolderOfTerminalCommandsLosesItsDisplay",
         .env = {{"XDG_RUNTIME_DIR", "/nonexistent/x\033]0;T\007\033[2J\nsecond"}},
         .display = Display::Lost,
         .status = 3,
         .says = "linecircle: lost the connection to the X display"},
        {.name = "ProgramWithoutARuntimeFolderLosesItsDisplay",
         .env = {{"XDG_RUNTIME_DIR", std::nullopt}},
         .display = Display::Lost,
         .status = 3,
         .says = "linecircle: lost the connection to the X display"},
        {.name = "ProgramWithAnOpenRuntimeFolderLosesItsDisplay",
         .env = {{"XDG_RUNTIME_DIR", "/tmp"}},
         .display = Display::Lost,
         .status = 3,
         .says = "linecircle: lost the connection to the X display"},
        {.name = "ProgramWithAnotherUsersRuntimeFolderLosesItsDisplay",
         .display = Display::Lost,
         .anotherUser = true,
         .status = 3,
         .says = "linecircle: lost the connection to the X display"},
        {.name = "TraceWithARuntimeFolderOfTerminalCommands",
         .program = Program::Trace,
         .args = {"Form1.Command1"},
         .env = {{"XDG_RUNTIME_DIR", "/nonexistent/x\033]0;T\007\033[2J\nsecond"}},
         .status = 0,
         .says = ""},
        // Every line in the user's language.
        {.name = "ProgramScaleRefusedInRussian",
         .env = {{"LANG", "ru_RU.UTF-8"},
                 {"LC_ALL", std::nullopt},
                 {"LC_MESSAGES", std::nullopt},
                 {"LANGUAGE", std::nullopt},
                 {"QT_SCALE_FACTOR", "0"}},
         .status = 2,
         .says = "linecircle: масштаб QT_SCALE_FACTOR='0' не является конечным числом больше 0"},
        {.name = "ProgramScaleTooLargeInRussian",
         .env = {{"LANG", "ru_RU.UTF-8"},
                 {"LC_ALL", std::nullopt},
                 {"LC_MESSAGES", std::nullopt},
                 {"LANGUAGE", std::nullopt},
                 {"QT_SCALE_FACTOR", "1e9"}},
         .status = 2,
         .says = "больше, чем можно показать (32767 по стороне, 134217728 всего)"},
    };
}

// The user a row that must be refused runs as where the test runs as root.
constexpr uid_t Nobody = 65534;

bool asAnotherUser(const Row& row) {
    return (row.anotherUser || row.wayland == Wayland::Forbidden) && ::geteuid() == 0;
}

// An X authority file with one cookie, for a server to want (a server reads
// every entry, whatever display it names).
void writeCookie(const fs::path& path) {
    std::string file;
    const auto field = [&file](const std::string& bytes) {
        file.push_back(char(bytes.size() >> 8));
        file.push_back(char(bytes.size() & 0xFF));
        file += bytes;
    };
    file += std::string("\x01\x00", 2); // FamilyLocal
    field("localhost");
    field("0");
    field("MIT-MAGIC-COOKIE-1");
    field("0123456789abcdef");
    std::ofstream(path, std::ios::binary) << file;
}

// A listening Unix socket at path, that nobody but root may open.
int forbiddenSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (fd < 0 || p.size() >= sizeof address.sun_path)
        return -1;
    std::copy(p.begin(), p.end(), address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 || ::chmod(p.c_str(), 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

[[maybe_unused]] bool limitsOpenFiles(const Row& row) {
    for (const auto& [resource, value] : row.limits)
        if (resource == RLIMIT_NOFILE)
            return true;
    return false;
}

[[maybe_unused]] bool limitsAddressSpace(const Row& row) {
    for (const auto& [resource, value] : row.limits)
        if (resource == RLIMIT_AS)
            return true;
    return false;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.insert(fs::relative(entry.path(), root).string());
    return out;
}

// A pipe whose write end cannot take one byte more; its read end stays open
// and unread.
std::pair<int, int> fullPipe() {
    int fds[2];
    if (::pipe(fds) != 0)
        return {-1, -1};
    const int flags = ::fcntl(fds[1], F_GETFL);
    ::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(fds[1], block.data(), block.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, flags);
    return {fds[0], fds[1]};
}

struct End {
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::chrono::milliseconds took{};
};

class HostileEnvironment : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        char name[] = "/tmp/linecircle-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        fs::create_directories(root_ / "run");
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs the row's command in the run folder; stderr as the row says.
    End run(const Row& row, const std::string& display, int errFd,
            const std::function<void(pid_t)>& meanwhile) {
        std::vector<std::string> argv{row.program == Program::Trace ? LINECIRCLE_TRACE_PATH
                                                                    : LINECIRCLE_PATH};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        std::map<std::string, std::optional<std::string>> changes = {
            {"DISPLAY", display},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
        };
        for (const auto& [k, v] : row.env)
            changes[k] = v;
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!changes.contains(entry.substr(0, entry.find('='))))
                envStrings.push_back(entry);
        }
        for (const auto& [k, v] : changes)
            if (v)
                envStrings.push_back(k + "=" + *v);
        std::vector<char*> argp, envp;
        for (std::string& s : argv)
            argp.push_back(s.data());
        argp.push_back(nullptr);
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        const std::string folder = (root_ / "run").string();

        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(errFd, 2);
            for (int fd = 3; fd < 1024; ++fd)
                ::close(fd);
            if (asAnotherUser(row) &&
                (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
                ::_exit(126);
            if (::chdir(folder.c_str()) != 0)
                ::_exit(126);
            for (const auto& [resource, value] : row.limits) {
                const rlimit limit{value, value};
                if (::setrlimit(resource, &limit) != 0)
                    ::_exit(126);
            }
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
        End end;
        if (pid < 0)
            return end;
        if (meanwhile)
            meanwhile(pid);
        // Each row's own bound, and a little more to see by how much it was missed.
        const auto deadline = start + row.within + 10s;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        end.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        end.exited = WIFEXITED(status);
        end.status = end.exited ? WEXITSTATUS(status) : -1;
        end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return end;
    }

    fs::path root_;
};

TEST_P(HostileEnvironment, EndsWithItsStatusAndOneLine) {
    const Row& row = GetParam();
#ifdef LC_PROGRAMS_SANITIZED
    if (limitsAddressSpace(row))
        GTEST_SKIP() << "AddressSanitizer cannot run under a limit on the address space";
    if (limitsOpenFiles(row))
        GTEST_SKIP() << "with 4 open files the sanitizers' run time fails its own type checks "
                        "at the first virtual call of either program";
#endif
    for (const Kept& k : row.kept) {
        fs::create_directories((root_ / "run" / k.path).parent_path());
        std::ofstream(root_ / "run" / k.path, std::ios::binary) << k.bytes;
    }
    if (row.anotherUser && ::geteuid() != 0)
        GTEST_SKIP() << "only root can run a program as another user";
    int socket = -1;
    if (row.wayland == Wayland::Forbidden) {
        socket = forbiddenSocket(root_ / "runtime" / "wayland-0");
        ASSERT_GE(socket, 0) << "no socket in " << root_ / "runtime";
    }
    if (asAnotherUser(row)) {
        // The other user may enter the run's folder, not the runtime folder.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::others_exec,
                        fs::perm_options::replace);
        ASSERT_EQ(::chown((root_ / "run").c_str(), Nobody, Nobody), 0);
    }
    const std::set<std::string> before = filesUnder(root_ / "run");

    std::optional<XvfbServer> own;
    std::optional<BreakingDisplay> breaking;
    std::string display = PrivateServer() ? PrivateServer()->display() : "";
    if (row.display == Display::Absent)
        display = ":" + std::to_string(1000 + ::getpid() % 30000); // nobody serves it
    if (row.display == Display::Lost) {
        own.emplace();
        ASSERT_TRUE(own->running());
        display = own->display();
    }
    if (row.display == Display::Refusing) {
        writeCookie(root_ / "cookie");
        own.emplace("1024x768x24", std::vector<std::string>{"-auth", (root_ / "cookie").string()});
        ASSERT_TRUE(own->running());
        display = own->display();
    }
    if (row.display == Display::Breaking) {
        breaking.emplace(row.breakAfter);
        ASSERT_FALSE(breaking->display().empty());
        display = breaking->display();
    }
    std::function<void(pid_t)> meanwhile;
    if (row.display == Display::Lost)
        meanwhile = [&own](pid_t) {
            {
                // Closed before the server goes: Xlib ends a process whose
                // connection breaks.
                Desktop there(own->display());
                EXPECT_TRUE(there.waitForWindow("Form1", 10s)) << "no window came up";
            }
            own->stop();
        };
    if (row.messageBox)
        meanwhile = [&display](pid_t) {
            Desktop there(display);
            EXPECT_TRUE(there.waitForWindow("linecircle", 20s)) << "no message box came up";
            there.press({"Return"});
        };

    End end;
    std::string err;
    if (row.err == Stderr::FullPipe) {
        const auto [readEnd, writeEnd] = fullPipe();
        ASSERT_GE(readEnd, 0);
        end = run(row, display, writeEnd, meanwhile);
        ::close(writeEnd);
        ::close(readEnd);
    } else {
        const fs::path errPath = root_ / "stderr";
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        end = run(row, display, fd, meanwhile);
        ::close(fd);
        err = readFile(errPath);
    }

    const auto bound = row.within + (row.display == Display::Lost ? 10s : 0s);
    EXPECT_TRUE(end.exited) << "ended by signal " << end.signal << " (or killed as hung)";
    EXPECT_EQ(end.status, row.status) << "stderr: " << err;
    EXPECT_LE(end.took, bound) << "took " << end.took.count() << " ms";
    if (row.err == Stderr::File && row.says.empty())
        EXPECT_EQ(err, "") << "a line where none was due";
    if (row.err == Stderr::File && !row.says.empty()) {
        ASSERT_FALSE(err.empty()) << "nothing on stderr";
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "not exactly one line: " << err;
        for (const unsigned char c : err.substr(0, err.size() - 1))
            EXPECT_GE(c, 0x20) << "a control byte in: " << err;
        EXPECT_NE(err.find(row.says), std::string::npos) << "stderr: " << err;
    }
    EXPECT_EQ(filesUnder(root_ / "run"), before) << "files made or lost in the run's folder";
    for (const Kept& k : row.kept)
        EXPECT_EQ(readFile(root_ / "run" / k.path), k.bytes) << k.path << " changed";
    if (socket >= 0)
        ::close(socket);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileEnvironment, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
} // namespace lc::test

int main(int argc, char** argv) {
    return lc::test::RunTestsOnPrivateServer(argc, argv, [] { return RUN_ALL_TESTS(); });
}
