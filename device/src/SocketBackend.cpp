// Backend for virtual instruments: each one listens on a Unix-domain socket;
// a socket that accepts a connection is an attached instrument and a broken
// connection is a detach.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "UsbBackends.h"
#include "device/SocketCable.h"

namespace zemvalkorta {

namespace {

// Owns one connected socket and speaks a framed protocol over it: each transfer first sends a tag
// byte and a 32-bit count, and a read then gets back a 32-bit length and that many bytes.
// Transfers run one at a time under transferMutex_, and a closed link keeps socket_ at -1.
class SocketDeviceLink final : public UsbDeviceLink {
public:
    SocketDeviceLink(int socket, UsbAttachSink& sink) : socket_(socket), sink_(sink) {}
    ~SocketDeviceLink() override {
        if (socket_ >= 0) ::close(socket_);
    }

    // Oversized data is rejected before the lock is taken. The deadline is set once, so the whole
    // frame must go out within the timeout. For example, 3 data bytes make an 8-byte frame: tag,
    // length, payload.
    std::uint32_t BulkWrite(std::span<const std::uint8_t> data, std::chrono::milliseconds timeout) override {
        if (data.size() > UsbMaxPacket) return UsbStatusInvalid;
        std::lock_guard lock(transferMutex_);
        if (socket_ < 0) return UsbStatusNoDevice;
        const auto deadline = CableClock::now() + timeout;
        std::vector<std::uint8_t> frame(5 + data.size());
        frame[0] = CableOutTag;
        PutUint32(&frame[1], static_cast<std::uint32_t>(data.size()));
        std::copy(data.begin(), data.end(), frame.begin() + 5);
        return Finish(CableWriteAll(socket_, frame, deadline));
    }

    // The request carries buffer.size() as the most the caller takes. An answer longer than that
    // returns UsbStatusOverflow with its payload still unread. The hub resets the link after any
    // failed command, which here ends the connection. moved stays 0 unless the whole answer
    // arrived; a 10-byte answer to a 64-byte buffer gives moved 10.
    std::uint32_t BulkRead(std::span<std::uint8_t> buffer, std::size_t& moved,
                           std::chrono::milliseconds timeout) override {
        moved = 0;
        std::lock_guard lock(transferMutex_);
        if (socket_ < 0) return UsbStatusNoDevice;
        const auto deadline = CableClock::now() + timeout;
        std::uint8_t request[5];
        request[0] = CableInTag;
        PutUint32(&request[1], static_cast<std::uint32_t>(buffer.size()));
        CableResult result = CableWriteAll(socket_, request, deadline);
        if (result != CableResult::Done) return Finish(result);
        std::uint8_t length[4];
        result = CableReadAll(socket_, length, deadline);
        if (result != CableResult::Done) return Finish(result);
        const std::uint32_t answered = GetUint32(length);
        if (answered > buffer.size()) return UsbStatusOverflow;
        result = CableReadAll(socket_, buffer.first(answered), deadline);
        if (result == CableResult::Done) moved = answered;
        return Finish(result);
    }

    // A stream cannot be put back in step (a late reply may be on its way or
    // half read), so the connection ends; the next scan attaches the
    // instrument again if it still listens.
    void Reset() override {
        std::unique_lock lock(transferMutex_);
        Drop(lock);
    }

    // Called by the scanner between transfers: an idle device never sends, so
    // anything readable is the far end closing (or misbehaving).
    bool CheckAlive() {
        // Only a poll result of 0 counts as alive. A readable socket, a hang-up or a poll error
        // all drop the link.
        std::unique_lock lock(transferMutex_, std::try_to_lock);
        if (!lock.owns_lock()) return true;  // a transfer runs and will notice itself
        if (socket_ < 0) return false;
        pollfd entry{socket_, POLLIN, 0};
        if (::poll(&entry, 1, 0) == 0) return true;
        Drop(lock);
        return false;
    }

private:
    static std::uint32_t Finish(CableResult result) {
        if (result == CableResult::Done) return UsbStatusSuccess;
        return result == CableResult::TimedOut ? UsbStatusTimeout : UsbStatusIo;
    }

    // Must be called with the lock held. The lock is released before Detach so the sink's own
    // locking never nests inside transferMutex_. A repeated Drop still calls Detach, which the hub
    // ignores once it holds another link.
    void Drop(std::unique_lock<std::mutex>& lock) {
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        lock.unlock();
        sink_.Detach(this);
    }

    std::mutex transferMutex_;
    int socket_;
    UsbAttachSink& sink_;
};

class SocketBackend final : public UsbBackend {
public:
    explicit SocketBackend(SocketBackendOptions options) : options_(std::move(options)) {}
    ~SocketBackend() override { Stop(); }

    // Stop comes first, so a second Start joins the old scanner. When no fixed socket is given, an
    // empty directory falls back to InstrumentSocketDirectory. If that is empty as well, the
    // backend stays stopped and reports unavailable.
    std::uint32_t Start(UsbAttachSink& sink) override {
        Stop();
        if (!options_.FixedSocket && options_.Directory.empty()) options_.Directory = InstrumentSocketDirectory();
        if (!options_.FixedSocket && options_.Directory.empty()) return UsbStatusUnavailable;
        sink_ = &sink;
        stopping_ = false;
        scanner_ = std::thread([this] { ScanLoop(); });
        return UsbStatusSuccess;
    }

    // A backend that was never started returns at once. The scanner is joined before current_ is
    // touched, because only that thread uses current_ while it runs.
    void Stop() override {
        if (!scanner_.joinable()) return;
        {
            std::lock_guard lock(wakeMutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        scanner_.join();
        if (current_) sink_->Detach(current_.get());
        current_.reset();
    }

private:
    // A fixed socket replaces the directory scan. Directory errors are swallowed through error,
    // which yields an empty or shorter list. Sorting makes the first socket in path order the one
    // tried first.
    std::vector<std::filesystem::path> Candidates() const {
        if (options_.FixedSocket) return {*options_.FixedSocket};
        std::vector<std::filesystem::path> sockets;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(options_.Directory, error)) {
            if (entry.is_socket(error)) sockets.push_back(entry.path());
        }
        std::sort(sockets.begin(), sockets.end());
        return sockets;
    }

    std::uint64_t CompletedScans() const override { return scans_.load(); }

    // Nothing is tried while the hub holds any device, including one from another backend. If
    // Attach refuses, the new link goes out of scope and its destructor closes the socket.
    void ScanOnce() {
        if (current_ && !current_->CheckAlive()) current_.reset();
        if (current_ || sink_->HoldsDevice()) return;
        for (const auto& path : Candidates()) {
            const int socket = ConnectCable(path);
            if (socket < 0) continue;
            auto device = std::make_shared<SocketDeviceLink>(socket, *sink_);
            if (sink_->Attach(device)) current_ = std::move(device);
            return;  // attached, or another backend was first
        }
    }

    // wakeMutex_ is released during the scan so Stop can set stopping_. The predicate ends the
    // wait early on stop. scans_ counts every pass, including passes that attached nothing.
    void ScanLoop() {
        std::unique_lock lock(wakeMutex_);
        while (!stopping_) {
            lock.unlock();
            ScanOnce();
            scans_.fetch_add(1);
            lock.lock();
            wake_.wait_for(lock, options_.ScanInterval, [this] { return stopping_; });
        }
    }

    SocketBackendOptions options_;
    UsbAttachSink* sink_ = nullptr;
    std::shared_ptr<SocketDeviceLink> current_;  // touched by the scanner thread only while it runs
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread scanner_;
    std::atomic<std::uint64_t> scans_{0};
};

}  // namespace

std::unique_ptr<UsbBackend> MakeSocketBackend(const SocketBackendOptions& options) {
    return std::make_unique<SocketBackend>(options);
}

}  // namespace zemvalkorta
