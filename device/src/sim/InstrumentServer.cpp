/*
 * Serves a simulated instrument over a Unix stream socket. Start clears a stale socket file, binds
 * and listens, then starts an accept thread. The accept thread waits on the listener and a wake
 * pipe, and gives each accepted connection its own Serve thread. Each Serve thread reads framed
 * OUT and IN transfers and hands them to its own session, while the configured faults are counted
 * over the transfers of all connections. Stop wakes the accept thread, shuts down the open
 * connections, joins every thread, and removes the socket file.
 */
#include "device/sim/InstrumentServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "device/SocketCable.h"

namespace zemvalkorta::sim {

namespace {

// Reads and writes never time out; a blocked Serve thread only returns when data arrives or the
// socket is shut down.
constexpr auto Forever = CableClock::time_point::max();

}  // namespace

InstrumentServer::InstrumentServer(InstrumentContent content, InstrumentServerOptions options)
    : options_(std::move(options)) {
    // The faults are applied before the content is frozen as shared const data, so every session
    // sees the same faulted content.
    ApplyContentFaults(content, options_.Faults);
    content_ = std::make_shared<const InstrumentContent>(std::move(content));
}

InstrumentServer::~InstrumentServer() { Stop(); }

std::string InstrumentServer::Start() {
    const auto& path = options_.SocketPath;
    if (!FitsSocketPath(path)) return "socket path too long: " + path.string();
    struct stat existing {};
    // lstat does not follow a symlink, so a link at the path counts as "not a socket".
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) return "not a socket: " + path.string();
        // A socket nobody listens on is what a killed instrument leaves behind.
        const int probe = ConnectCable(path);
        // A successful connect means a live listener owns the path; otherwise the file is stale
        // and is unlinked so bind can succeed.
        if (probe >= 0) {
            ::close(probe);
            return "another instrument listens on " + path.string();
        }
        ::unlink(path.c_str());
    }
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return std::generic_category().message(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialised, so the bytes after the copied path are nulls.
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 8) != 0) {
        const std::string reason = std::generic_category().message(errno);
        ::close(listener_);
        listener_ = -1;
        return reason + ": " + path.string();
    }
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::generic_category().message(errno);
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    // Reset before the thread starts, so a server that was stopped can be started again.
    stopping_ = false;
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return {};
}

void InstrumentServer::Stop() {
    // Stop does nothing unless an accept thread runs, so calling it from the destructor after Stop
    // is harmless.
    if (!acceptor_.joinable()) return;
    stopping_ = true;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
    acceptor_.join();
    {
        std::lock_guard lock(connectionsMutex_);
        // shutdown, not close, wakes the Serve threads blocked in their reads; each thread then
        // closes and erases its own socket. The accept thread was joined first, so servers_ no
        // longer grows.
        for (const int socket : connections_) ::shutdown(socket, SHUT_RDWR);
    }
    for (auto& server : servers_) server.join();
    servers_.clear();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listener_ = wakeRead_ = wakeWrite_ = -1;
    ::unlink(options_.SocketPath.c_str());
}

void InstrumentServer::AcceptLoop() {
    while (!stopping_) {
        pollfd entries[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // An infinite wait; EINTR retries the loop, and any other poll error ends accepting.
        if (::poll(entries, 2, -1) < 0 && errno != EINTR) return;
        if (stopping_) return;
        // A wake that is not a pending connection loops back to poll.
        if ((entries[0].revents & POLLIN) == 0) continue;
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        std::lock_guard lock(connectionsMutex_);
        connections_.push_back(socket);
        servers_.emplace_back([this, socket] { Serve(socket); });
    }
}

InstrumentServer::FaultAction InstrumentServer::CountTransfer() {
    // Transfers are numbered from 1 over OUT and IN of every connection. The first fault that
    // matches wins: with TimeoutAt and DisconnectAt both 3, transfer 3 is silenced.
    const int number = ++transfers_;
    const InstrumentFaults& faults = options_.Faults;
    if (number == faults.TimeoutAt) return FaultAction::Silence;
    if (number == faults.DisconnectAt) return FaultAction::Disconnect;
    if (number == faults.StallAt) return FaultAction::Stall;
    if (number == faults.ShortReplyAt) return FaultAction::ShortReply;
    if (number == faults.LateReplyAt) return FaultAction::Late;
    return FaultAction::None;
}

void InstrumentServer::Delay(FaultAction action) const {
    if (action == FaultAction::Stall) std::this_thread::sleep_for(options_.Faults.StallFor);
    if (action == FaultAction::Late) std::this_thread::sleep_for(options_.Faults.LateBy);
}

void InstrumentServer::Serve(int socket) {
    // Each connection has its own session over the shared content.
    InstrumentSession session(content_);
    bool silent = false;
    for (;;) {
        std::uint8_t head[5];
        // A head is a tag byte followed by a 32-bit length in bytes 1 to 4.
        if (CableReadAll(socket, head, Forever) != CableResult::Done) break;
        const auto started = CableClock::now();
        const std::uint32_t length = GetUint32(&head[1]);
        if (head[0] == CableOutTag) {
            if (length > 64) break;  // not a USB full-speed bulk packet: hang up
            std::vector<std::uint8_t> packet(length);
            if (CableReadAll(socket, packet, Forever) != CableResult::Done) break;
            // A silenced connection keeps reading whole packets, so the stream stays framed, but
            // it never acts or answers again.
            if (silent) continue;
            const FaultAction action = CountTransfer();
            pacedMicroseconds_ += PacedTransferTime(length).count();
            if (action == FaultAction::Disconnect) break;
            if (action == FaultAction::Silence) {
                silent = true;
                continue;
            }
            Delay(action);
            session.HandleOut(packet);
            // Sleeping until started plus the paced time makes the whole transfer, including
            // handling, last at least that long.
            if (options_.Pace == Pacing::FullSpeed) std::this_thread::sleep_until(started + PacedTransferTime(length));
        } else if (head[0] == CableInTag) {
            if (silent) continue;
            const FaultAction action = CountTransfer();
            // The session answers before the fault is acted on, so a disconnected or silenced read
            // still advances the session.
            std::vector<std::uint8_t> reply = session.HandleIn(length);
            // For example, a 64-byte reply with ShortReplyBytes 10 goes out as 10 bytes, and its
            // length field says 10.
            if (action == FaultAction::ShortReply && reply.size() > options_.Faults.ShortReplyBytes)
                reply.resize(options_.Faults.ShortReplyBytes);
            pacedMicroseconds_ += PacedTransferTime(reply.size()).count();
            if (action == FaultAction::Disconnect) break;
            if (action == FaultAction::Silence) {
                silent = true;
                continue;
            }
            Delay(action);
            if (options_.Pace == Pacing::FullSpeed)
                std::this_thread::sleep_until(started + PacedTransferTime(reply.size()));
            // A reply frame is a 4-byte length and the bytes, with no tag.
            std::vector<std::uint8_t> frame(4 + reply.size());
            PutUint32(frame.data(), static_cast<std::uint32_t>(reply.size()));
            std::copy(reply.begin(), reply.end(), frame.begin() + 4);
            if (CableWriteAll(socket, frame, Forever) != CableResult::Done) break;
        } else {
            break;
        }
    }
    // Erasing and closing under the lock keeps Stop's shutdown loop off a descriptor that is
    // already closed.
    std::lock_guard lock(connectionsMutex_);
    std::erase(connections_, socket);
    ::close(socket);
}

}  // namespace zemvalkorta::sim
