// The USB unit's rule after a failed command, on a cable that behaves as a
// real instrument's does under libusb: what the instrument sends for a
// command waits in its IN endpoint until the host reads it, also after the
// host gave up on that read, and only a reset of the endpoint throws it away.
// (The virtual instrument's own cable, a stream, is covered by the download
// fault tests.)

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "DeviceTestSupport.h"
#include "device/DownloadUnit.h"
#include "device/USB.h"
#include "device/sim/InstrumentServer.h"

namespace zemvalkorta::test {
namespace {

// The virtual instrument's conversation behind a bulk IN endpoint, with the
// virtual instrument's short-reply and late-reply faults.
class EndpointLink final : public UsbDeviceLink {
public:
    EndpointLink(const sim::InstrumentContent& content, sim::InstrumentFaults faults)
        : session_(std::make_shared<const sim::InstrumentContent>(content)), faults_(faults) {}

    std::uint32_t BulkWrite(std::span<const std::uint8_t> data, std::chrono::milliseconds) override {
        std::lock_guard lock(mutex_);
        ++transfers_;
        session_.HandleOut(data);
        return UsbStatusSuccess;
    }

    std::uint32_t BulkRead(std::span<std::uint8_t> buffer, std::size_t& moved, std::chrono::milliseconds) override {
        std::lock_guard lock(mutex_);
        const int number = ++transfers_;
        std::vector<std::uint8_t> sent = session_.HandleIn(buffer.size());
        endpoint_.insert(endpoint_.end(), sent.begin(), sent.end());
        moved = 0;
        // The reply comes after the host stopped waiting, and stays in the endpoint.
        if (number == faults_.LateReplyAt) return UsbStatusTimeout;
        // A short packet ends the transfer; the rest follows in the endpoint.
        const std::size_t ready = number == faults_.ShortReplyAt ? faults_.ShortReplyBytes : buffer.size();
        moved = std::min({ready, buffer.size(), endpoint_.size()});
        std::copy_n(endpoint_.begin(), moved, buffer.begin());
        endpoint_.erase(endpoint_.begin(), endpoint_.begin() + static_cast<long>(moved));
        return UsbStatusSuccess;
    }

    void Reset() override {
        std::lock_guard lock(mutex_);
        endpoint_.clear();
    }

private:
    std::mutex mutex_;
    sim::InstrumentSession session_;
    sim::InstrumentFaults faults_;
    std::vector<std::uint8_t> endpoint_;
    int transfers_ = 0;
};

struct EndpointFault {
    const char* Fault;
    std::uint32_t Status;
};

class EndpointReset : public ::testing::TestWithParam<EndpointFault> {};

// The information command fails; the identity command after it gets the
// identity block, not what was left of the information block.
TEST_P(EndpointReset, NextCommandReadsItsOwnReply) {
    sim::InstrumentFaults faults;
    ASSERT_TRUE(sim::ParseFault(GetParam().Fault, faults));
    const sim::InstrumentContent content = SmallContent(1);
    UsbOptions options;
    options.UseLibusb = false;
    options.UseSockets = false;
    options.ExtraBackend = [&content, faults] {
        return std::make_unique<OneLinkBackend>(std::make_shared<EndpointLink>(content, faults));
    };
    UsbHub hub(options);
    ASSERT_EQ(hub.UsbInit(), 0u);

    std::array<std::uint8_t, InformationBlockSize> information{};
    EXPECT_EQ(hub.UsbCommand(InformationCommand, {}, information), GetParam().Status);
    std::vector<std::uint8_t> identity(content.Identity.size());
    ASSERT_EQ(hub.UsbCommand(IdentityCommand, {}, identity), 0u);
    EXPECT_EQ(identity, content.Identity);
}

INSTANTIATE_TEST_SUITE_P(Faults, EndpointReset,
                         ::testing::Values(EndpointFault{"late-reply-at=2", UsbStatusTimeout},
                                           EndpointFault{"short-reply-at=2", UsbStatusShortReply}),
                         [](const auto& info) {
                             return std::string(std::string(info.param.Fault).starts_with("late") ? "LateReply"
                                                                                                  : "ShortReply");
                         });

}  // namespace
}  // namespace zemvalkorta::test
