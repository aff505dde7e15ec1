/*
 * Relays Wayland traffic between clients and a compositor on one thread, and can delay the answers
 * to frame callbacks and the buffer releases on the way. Requests go on unchanged and are then
 * parsed, so that a Link learns which ids are frame callbacks and buffers; events are cut into
 * messages, and eventsToPass sends each on or keeps it. Callers on other threads set atomic flags
 * and write a byte to a pipe that the thread polls; the links belong to run alone.
 */
#include "FrameCallbackProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace lc::test {

namespace {

// The wire format: each message starts with the object's id and a word of
// size (upper 16 bits, header included) and opcode (lower 16).
constexpr std::uint32_t DisplayId = 1;
constexpr std::uint16_t GetRegistry = 1; // wl_display request
constexpr std::uint16_t DeleteId = 1;    // wl_display event
constexpr std::uint16_t Bind = 0;        // wl_registry request
constexpr std::uint16_t CreateSurface = 0;
constexpr std::uint16_t Frame = 3;        // wl_surface request
constexpr std::uint16_t Done = 0;         // wl_callback event
constexpr std::uint16_t CreatePool = 0;   // wl_shm request
constexpr std::uint16_t CreateBuffer = 0; // wl_shm_pool request
constexpr std::uint16_t Release = 0;      // wl_buffer event

// Copied with memcpy, since a word may start at any offset of the vector, and in the host's byte
// order, which Wayland uses. Four bytes must exist from at on.
std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

int connectTo(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads what arrived: bytes appended, descriptors appended. False at the end.
bool receive(int fd, std::vector<std::uint8_t>& bytes, std::vector<int>& fds) {
    std::uint8_t buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
    iovec io{buffer, sizeof buffer};
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &m, MSG_CMSG_CLOEXEC);
    if (n <= 0)
        return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const auto* in = reinterpret_cast<const int*>(CMSG_DATA(c));
            fds.insert(fds.end(), in, in + count);
        }
    bytes.insert(bytes.end(), buffer, buffer + n);
    return true;
}

// Writes all the bytes, the descriptors with the first part (they must ride
// with data, and the receiver takes them in order, whenever they come).
bool sendAll(int fd, const std::uint8_t* bytes, std::size_t size, std::vector<int>& fds) {
    while (size > 0) {
        iovec io{const_cast<std::uint8_t*>(bytes), size};
        msghdr m{};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 28)];
        const std::size_t count = std::min<std::size_t>(fds.size(), 28);
        if (count > 0) {
            m.msg_control = control;
            m.msg_controllen = CMSG_SPACE(sizeof(int) * count);
            cmsghdr* c = CMSG_FIRSTHDR(&m);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int) * count);
            std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * count);
        }
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by default
        // end the whole test process; this way it is an error that drops the link.
        const ssize_t n = sendmsg(fd, &m, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // The message in flight has its own references, so these copies are closed and forgotten,
        // and after a short write the next round does not send them twice. On a failure they stay
        // in fds for the Link's destructor.
        for (std::size_t i = 0; i < count; ++i)
            close(fds[i]);
        fds.erase(fds.begin(), fds.begin() + long(count));
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// One client and its own connection to the compositor, with what the proxy
// knows of their objects.
struct Link {
    int client = -1, server = -1;
    std::vector<std::uint8_t> fromClient, fromServer;
    // Descriptors received and not yet passed on; the link owns them until sendAll closes them.
    // The compositor's wait here as long as there are no events to send with them.
    std::vector<int> clientFds, serverFds;
    // Ids are the client's own, so each link has its own sets. They fill in a chain: get_registry
    // names a registry, its bind a compositor or shm, and these lead to surfaces and frame
    // callbacks, or to pools and buffers. A callback from wl_display.sync is not entered, so its
    // done is not held.
    std::set<std::uint32_t> registries, compositors, surfaces, callbacks, shms, pools, buffers;
    std::vector<std::uint8_t> held; // whole messages kept back, in order
    std::set<std::uint32_t> heldCallbacks, heldBuffers;

    ~Link() {
        for (int fd : clientFds)
            close(fd);
        for (int fd : serverFds)
            close(fd);
        close(client);
        close(server);
    }

    // Learns from the client's requests which ids are frame callbacks.
    void readRequests(std::size_t from) {
        std::size_t at = from;
        while (fromClient.size() - at >= 8) {
            const std::uint32_t id = word(fromClient, at), sizeOpcode = word(fromClient, at + 4);
            const std::size_t size = sizeOpcode >> 16;
            const std::uint16_t opcode = sizeOpcode & 0xffff;
            // An incomplete message waits for more bytes. A size below the header's 8 cannot be
            // right, and a size of 0 would keep the loop on the same spot for ever.
            if (size < 8 || fromClient.size() - at < size)
                break;
            if (id == DisplayId && opcode == GetRegistry)
                registries.insert(word(fromClient, at + 8));
            else if (registries.count(id) && opcode == Bind) {
                // name, interface (length, bytes padded to 4), version, new id
                const std::uint32_t length = word(fromClient, at + 12);
                // The length counts the closing zero byte, which is left out of the string. For
                // wl_shm it is 7, padded to 8: the version is then at at + 24 and the new id at at
                // + 28, which is after + 4.
                const std::string interface(
                    reinterpret_cast<const char*>(fromClient.data() + at + 16),
                    length > 0 ? length - 1 : 0);
                const std::size_t after = at + 16 + ((length + 3) & ~3u);
                if (interface == "wl_compositor")
                    compositors.insert(word(fromClient, after + 4));
                else if (interface == "wl_shm")
                    shms.insert(word(fromClient, after + 4));
            } else if (shms.count(id) && opcode == CreatePool)
                pools.insert(word(fromClient, at + 8));
            else if (pools.count(id) && opcode == CreateBuffer)
                buffers.insert(word(fromClient, at + 8));
            else if (compositors.count(id) && opcode == CreateSurface)
                surfaces.insert(word(fromClient, at + 8));
            else if (surfaces.count(id) && opcode == Frame)
                callbacks.insert(word(fromClient, at + 8));
            at += size;
        }
        consumed = at;
    }
    std::size_t consumed = 0; // of fromClient, parsed

    // The compositor's events to pass now; the frame callbacks' kept back
    // while hold, the buffer releases' while holdReleases. When a hold ends,
    // all that was kept back passes, in order.
    std::vector<std::uint8_t> eventsToPass(bool hold, bool holdReleases,
                                           std::atomic<int>& heldSoFar,
                                           std::atomic<int>& releasesHeld) {
        std::vector<std::uint8_t> out;
        // Both kinds share held, so it is let out only when no hold that is on has a message of
        // its kind in it. With a done and a release kept, ending one hold leaves both waiting;
        // with only a done kept, ending hold lets it go even while holdReleases stays on.
        if (!(hold && !heldCallbacks.empty()) && !(holdReleases && !heldBuffers.empty()) &&
            !held.empty()) {
            out.swap(held);
            heldCallbacks.clear();
            heldBuffers.clear();
        }
        std::size_t at = 0;
        while (fromServer.size() - at >= 8) {
            const std::uint32_t id = word(fromServer, at), sizeOpcode = word(fromServer, at + 4);
            const std::size_t size = sizeOpcode >> 16;
            const std::uint16_t opcode = sizeOpcode & 0xffff;
            if (size < 8 || fromServer.size() - at < size)
                break;
            const auto* message = fromServer.data() + at;
            bool keep = false;
            if (callbacks.count(id) && opcode == Done) {
                keep = hold;
                if (keep) {
                    heldCallbacks.insert(id);
                    ++heldSoFar;
                }
            } else if (buffers.count(id) && opcode == Release) {
                keep = holdReleases;
                if (keep) {
                    heldBuffers.insert(id);
                    ++releasesHeld;
                }
            } else if (id == DisplayId && opcode == DeleteId) {
                // Once deleted, an id may be given to a new object of another kind, so the sets
                // forget it. If the deletion is kept back, the client has not seen it yet and does
                // not reuse the id.
                const std::uint32_t gone = word(fromServer, at + 8);
                // after its done or release
                keep = heldCallbacks.count(gone) > 0 || heldBuffers.count(gone) > 0;
                callbacks.erase(gone);
                surfaces.erase(gone);
                buffers.erase(gone);
                pools.erase(gone);
            }
            (keep ? held : out).insert((keep ? held : out).end(), message, message + size);
            at += size;
        }
        fromServer.erase(fromServer.begin(), fromServer.begin() + long(at));
        return out;
    }
};

} // namespace

FrameCallbackProxy::FrameCallbackProxy(const std::string& listenPath, std::string upstreamPath)
    : upstreamPath_(std::move(upstreamPath)) {
    unlink(listenPath.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, listenPath.c_str(), sizeof address.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || listen(fd, 8) < 0 ||
        pipe2(wake_, O_CLOEXEC) < 0) {
        close(fd);
        return;
    }
    // Set only once everything has worked, so listening() is false after a failure, and before the
    // thread starts, as run reads it without a lock.
    listenFd_ = fd;
    thread_ = std::thread([this] { run(); });
}

FrameCallbackProxy::~FrameCallbackProxy() {
    // The flag goes first, so that the thread finds it set when the byte wakes it. The descriptors
    // are closed only after the join, since run polls them until then.
    stop_ = true;
    if (thread_.joinable()) {
        const char c = 0;
        (void)!write(wake_[1], &c, 1);
        thread_.join();
    }
    for (int fd : {listenFd_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

void FrameCallbackProxy::hold(bool on) {
    // run polls without a timeout, so a new flag alone would go unnoticed until the next traffic;
    // the byte wakes it.
    held_ = on;
    const char c = 0;
    (void)!write(wake_[1], &c, 1);
}

void FrameCallbackProxy::holdReleases(bool on) {
    releasesHeld_ = on;
    const char c = 0;
    (void)!write(wake_[1], &c, 1);
}

void FrameCallbackProxy::run() {
    std::vector<std::unique_ptr<Link>> links;
    while (!stop_) {
        std::vector<pollfd> polled{{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const auto& l : links) {
            polled.push_back({l->client, POLLIN, 0});
            polled.push_back({l->server, POLLIN, 0});
        }
        if (poll(polled.data(), polled.size(), -1) < 0 && errno != EINTR)
            return;
        if (polled[1].revents & POLLIN) {
            char c[64];
            (void)!read(wake_[0], c, sizeof c);
        }
        if (polled[0].revents & POLLIN) {
            const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectTo(upstreamPath_) : -1;
            if (server >= 0) {
                auto l = std::make_unique<Link>();
                l->client = client;
                l->server = server;
                links.push_back(std::move(l));
            } else if (client >= 0) {
                close(client);
            }
            continue; // the poll set changed
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& l = *links[i];
            const short fromClient = polled[2 + 2 * i].revents,
                        fromServer = polled[3 + 2 * i].revents;
            bool open = true;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                // fromClient may begin with part of a message that has already been sent on. With
                // 5 such bytes and 20 new ones, only the 20 are sent, and readRequests sees all
                // 25.
                const std::size_t before = l.fromClient.size();
                open = receive(l.client, l.fromClient, l.clientFds) &&
                       sendAll(l.server, l.fromClient.data() + before, l.fromClient.size() - before,
                               l.clientFds);
                if (open) {
                    // Parsed before the compositor's events are read below, so that the id of a
                    // callback or buffer is known by the time its answer is looked at.
                    l.readRequests(l.consumed);
                    l.fromClient.erase(l.fromClient.begin(),
                                       l.fromClient.begin() + long(l.consumed));
                    l.consumed = 0;
                }
            }
            if (open && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                open = receive(l.server, l.fromServer, l.serverFds);
            // Done even when nothing arrived, since a change of the flags may let kept messages
            // go.
            if (open) {
                const std::vector<std::uint8_t> out =
                    l.eventsToPass(held_, releasesHeld_, heldSoFar_, releasesHeldSoFar_);
                open = out.empty() || sendAll(l.client, out.data(), out.size(), l.serverFds);
            }
            if (!open) {
                // Destroys the Link, which closes both sockets and the descriptors still waiting,
                // so each side sees the other go.
                links.erase(links.begin() + long(i));
                break; // the poll set changed
            }
        }
    }
}

} // namespace lc::test
