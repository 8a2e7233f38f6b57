/*
 * Checks the USB hub against virtual instruments and test-only links: how command packets are
 * built, how commands fail with no instrument, how plugging, unplugging and a second instrument
 * change the connection, the free functions with a fixed socket, and that two commands from
 * different threads do not interleave. Tests built on InstrumentTest get a running virtual
 * instrument and a connected hub from StartInstrument and ConnectedHub. The others build their own
 * hub from UsbOptions, sometimes with the libusb and socket backends switched off so that one
 * injected link is the only device. information[12] tells which instrument answered: it equals the
 * number passed to SmallContent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "DeviceTestSupport.h"
#include "device/DeviceScreenShotUnit.h"
#include "device/DownloadUnit.h"
#include "device/USB.h"

namespace zemvalkorta::test {
namespace {

// The code goes out as four little-endian bytes, so 0x01020304 becomes 4, 3, 2, 1. Parameters
// follow it, but only the first 60 of them, which caps the packet at 64 bytes. With parameters 1
// to 70, packet[4] holds the first one (1) and packet[63] the sixtieth (60), so 61 to 70 are
// dropped.
TEST(CommandPacket, CodeLittleEndianAndParametersCutToSixty) {
    EXPECT_EQ(BuildCommandPacket(3, {}), (std::vector<std::uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(BuildCommandPacket(0x01020304, {}), (std::vector<std::uint8_t>{4, 3, 2, 1}));
    std::vector<std::uint8_t> parameters(70);
    for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = static_cast<std::uint8_t>(i + 1);
    const auto packet = BuildCommandPacket(9, parameters);
    ASSERT_EQ(packet.size(), 64u);
    EXPECT_EQ(packet[4], 1);
    EXPECT_EQ(packet[63], 60);
}

TEST(UsbHub, WithoutInstrumentCommandsFailAndNothingIsConnected) {
    TemporaryDirectory directory;
    UsbHub hub(FastOptions(directory.Path()));
    ASSERT_EQ(hub.UsbInit(), 0u);
    // Waiting for the scans first means the false below comes after a search has run, not merely
    // before one.
    ASSERT_TRUE(WaitForScans(hub));
    EXPECT_FALSE(hub.IsDeviceConnected());
    std::array<std::uint8_t, 20> reply{};
    // With nothing attached, the command returns UsbStatusNoDevice at once rather than waiting for
    // a device.
    EXPECT_EQ(hub.UsbCommand(1, {}, reply), UsbStatusNoDevice);
}

TEST(UsbHub, UnusableSocketDirectoryStillStartsWithoutInstrument) {
    UsbOptions options = FastOptions("/nonexistent/zemvalkorta");
    UsbHub hub(options);
    // A socket directory that cannot be used is no reason for UsbInit to fail; the hub just starts
    // with nothing connected.
    EXPECT_EQ(hub.UsbInit(), 0u);
    EXPECT_FALSE(hub.IsDeviceConnected());
    hub.UsbDone();
}

TEST_F(InstrumentTest, CommandWithoutReplyIsOneTransferAndNoRead) {
    auto& instrument = StartInstrument(SmallContent(1));
    UsbHub& hub = ConnectedHub();
    // An empty reply span makes BeginReadingCommand a single OUT transfer. The information command
    // that follows adds an OUT and an IN, which gives the count of 3.
    EXPECT_EQ(hub.UsbCommand(BeginReadingCommand, {}, {}), 0u);
    std::array<std::uint8_t, 20> information{};
    EXPECT_EQ(hub.UsbCommand(InformationCommand, {}, information), 0u);
    EXPECT_EQ(instrument.TransferCount(), 3);  // OUT, OUT, IN
    EXPECT_EQ(information[0], 16);
    EXPECT_EQ(information[12], 1);
}

TEST_F(InstrumentTest, UnplugAndPlugBackWithinASecond) {
    StartInstrument(SmallContent(1));
    UsbHub& hub = ConnectedHub();
    instruments_.back()->Stop();
    EXPECT_TRUE(WaitUntil([&hub] { return !hub.IsDeviceConnected(); }, std::chrono::seconds(1)));
    // The same server is restarted, so the hub has to notice both the loss and the return within
    // the one-second waits before a command succeeds again.
    ASSERT_EQ(instruments_.back()->Start(), "");
    EXPECT_TRUE(WaitUntil([&hub] { return hub.IsDeviceConnected(); }, std::chrono::seconds(1)));
    std::array<std::uint8_t, 20> information{};
    EXPECT_EQ(hub.UsbCommand(InformationCommand, {}, information), 0u);
}

TEST_F(InstrumentTest, FirstAttachedInstrumentStaysInUse) {
    StartInstrument(SmallContent(1), {}, "a.sock");
    UsbHub& hub = ConnectedHub();
    auto& second = StartInstrument(SmallContent(2), {}, "b.sock");
    ASSERT_TRUE(WaitForScans(hub));
    std::array<std::uint8_t, 20> information{};
    ASSERT_EQ(hub.UsbCommand(InformationCommand, {}, information), 0u);
    // 1 here shows that the first instrument, a.sock, answered even though b.sock was attached
    // later.
    EXPECT_EQ(information[12], 1);
    // Unplugging the instrument not in use leaves the connection alone.
    second.Stop();
    ASSERT_TRUE(WaitForScans(hub));
    EXPECT_TRUE(hub.IsDeviceConnected());
    // Unplugging the one in use moves to the other once it is back.
    ASSERT_EQ(second.Start(), "");
    instruments_.front()->Stop();
    // The condition needs both a connection and a successful command, so information ends up
    // holding the second instrument's reply, which is why 2 is expected.
    EXPECT_TRUE(
        WaitUntil([&] { return hub.IsDeviceConnected() && hub.UsbCommand(InformationCommand, {}, information) == 0; },
                  std::chrono::seconds(1)));
    EXPECT_EQ(information[12], 2);
}

TEST_F(InstrumentTest, UnitDoneDropsTheInstrument) {
    StartInstrument(SmallContent(1));
    UsbHub& hub = ConnectedHub();
    // After UsbDone the connection is gone, and commands fail with UsbStatusNoDevice, just as when
    // nothing was ever attached.
    hub.UsbDone();
    EXPECT_FALSE(hub.IsDeviceConnected());
    std::array<std::uint8_t, 20> information{};
    EXPECT_EQ(hub.UsbCommand(InformationCommand, {}, information), UsbStatusNoDevice);
}

TEST(ProgramUnit, FixedSocketInstrumentThroughTheFreeFunctions) {
    TemporaryDirectory directory;
    sim::InstrumentServerOptions serverOptions;
    serverOptions.SocketPath = directory.Path() / "direct.sock";
    sim::InstrumentServer instrument(SmallContent(2), serverOptions);
    ASSERT_EQ(instrument.Start(), "");
    // The scanned directory "elsewhere" has no sockets, so the only way to connect is the
    // InstrumentSocket path. A reply of 2 proves that path was used.
    UsbOptions options = FastOptions(directory.Path() / "elsewhere");
    options.InstrumentSocket = serverOptions.SocketPath;
    ASSERT_EQ(UsbInit(options), 0u);
    EXPECT_TRUE(WaitUntil([] { return IsDeviceConnected(); }, std::chrono::seconds(1)));
    std::array<std::uint8_t, 20> information{};
    EXPECT_EQ(UsbCommand(InformationCommand, {}, information), 0u);
    EXPECT_EQ(information[12], 2);
    UsbDone();
    EXPECT_FALSE(IsDeviceConnected());
}

// A link that answers the last command written, as the instrument does, and
// is slow to take the information command: a command sent meanwhile would
// take over its reply.
class LastCommandLink final : public UsbDeviceLink {
public:
    // The reply is stored under the mutex before the 200 ms sleep of the information command. Any
    // write made during that sleep would overwrite pending_, so a hub that let a second command
    // through would hand the information read the screen's 0x66 bytes.
    std::uint32_t BulkWrite(std::span<const std::uint8_t> data, std::chrono::milliseconds) override {
        const std::uint8_t code = data.empty() ? 0 : data[0];
        {
            std::lock_guard lock(mutex_);
            pending_.assign(code == InformationCommand ? InformationBlockSize : DisplayBytes,
                            code == InformationCommand ? 0x11 : 0x66);
        }
        if (code == InformationCommand) {
            ++slowWrites;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return UsbStatusSuccess;
    }
    // Reads copy the latest reply without consuming it, so what a read returns depends only on
    // which command was written last.
    std::uint32_t BulkRead(std::span<std::uint8_t> buffer, std::size_t& moved, std::chrono::milliseconds) override {
        std::lock_guard lock(mutex_);
        moved = std::min(buffer.size(), pending_.size());
        std::copy_n(pending_.begin(), moved, buffer.begin());
        return UsbStatusSuccess;
    }
    void Reset() override {}
    std::atomic<int> slowWrites{0};

private:
    std::mutex mutex_;
    std::vector<std::uint8_t> pending_;
};

TEST(UsbHub, CommandWaitsForTheOneInFlight) {
    auto link = std::make_shared<LastCommandLink>();
    UsbOptions options;
    options.UseLibusb = false;
    options.UseSockets = false;
    options.ExtraBackend = [link] { return std::make_unique<OneLinkBackend>(link); };
    UsbHub hub(options);
    ASSERT_EQ(hub.UsbInit(), 0u);
    ASSERT_TRUE(hub.IsDeviceConnected());
    std::array<std::uint8_t, InformationBlockSize> information{};
    std::uint32_t informationStatus = 1;
    // The information command runs on its own thread. The main thread waits until that command's
    // slow write has begun, then sends the screen command while the first one is still in flight.
    std::thread download([&] { informationStatus = hub.UsbCommand(InformationCommand, {}, information); });
    ASSERT_TRUE(WaitUntil([&] { return link->slowWrites.load() == 1; }, std::chrono::seconds(5)));
    std::array<std::uint8_t, DisplayBytes> display{};
    EXPECT_EQ(hub.UsbCommand(ScreenCommand, {}, display), 0u);
    download.join();
    EXPECT_EQ(informationStatus, 0u);
    // Each buffer filled entirely with its own byte, 0x11 for information and 0x66 for the
    // display, shows that the screen command waited for the information command's read.
    EXPECT_EQ(std::count(information.begin(), information.end(), 0x11), static_cast<long>(information.size()));
    EXPECT_EQ(std::count(display.begin(), display.end(), 0x66), static_cast<long>(display.size()));
}

}  // namespace
}  // namespace zemvalkorta::test
