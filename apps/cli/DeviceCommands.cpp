// download, screenshot: the instrument through the same USB unit as the
// window, without the window.

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "Commands.h"
#include "OperatorOption.h"
#include "TerminationSignals.h"
#include "WaitOption.h"
#include "core/JsonText.h"
#include "device/DeviceScreenShotUnit.h"
#include "device/DownloadUnit.h"
#include "device/USB.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/RefusalWords.h"

namespace zemvalkorta::cli {

namespace {

// Backends report an instrument some time after they start (sockets are
// scanned four times a second, the USB device list once a second).
constexpr std::chrono::milliseconds AttachWait{1500};

// With --instrument-socket, libusb and socket scanning are switched off and only the given socket
// is used. Otherwise the default UsbOptions apply.
std::shared_ptr<UsbHub> ConnectInstrument(const Arguments& arguments) {
    UsbOptions options;
    if (const auto socket = arguments.Value("--instrument-socket")) {
        options.UseLibusb = false;
        options.UseSockets = false;
        options.InstrumentSocket = *socket;
    }
    auto hub = std::make_shared<UsbHub>(options);
    hub->UsbInit();
    // Polls every 20 ms until AttachWait runs out. The hub is returned even when no instrument
    // showed up, so each caller must test IsDeviceConnected or the fetch status itself.
    const auto deadline = std::chrono::steady_clock::now() + AttachWait;
    while (!hub->IsDeviceConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return hub;
}

// The project is opened before the instrument is looked for, so a refused project fails without
// any USB traffic. The failure paths for a missing instrument and a communication error close the
// project without saving it.
int RunDownload(const Arguments& arguments) {
    const std::string& project = arguments.At(0);
    TMainDataModule module;
    ApplyWaitOption(arguments, module);
    if (!module.OpenProject(project)) throw std::runtime_error(project + ": " + OpenRefusalLine(module.LastError()));
    const auto hub = ConnectInstrument(arguments);
    if (!hub->IsDeviceConnected()) {
        module.CloseProject();
        throw std::runtime_error(DeviceNotConnectedText);
    }
    TArrayOfMeasureResult records;
    // The download stops between transfers once a termination request came.
    std::atomic<bool> stop{false};
    int stopSignal = 0;
    const std::uint32_t status = DownloadMeasurements(
        *hub, records,
        [&](int) {
            if (stopSignal == 0) stopSignal = TakeTerminationSignal();
            if (stopSignal != 0) stop.store(true, std::memory_order_release);
        },
        &stop);
    hub->UsbDone();
    // A stop requested during transfer throws only after UsbDone, and before anything is stored in
    // or saved to the project.
    if (stopSignal != 0) throw StopRequest(stopSignal);
    if (status != 0) {
        module.CloseProject();
        throw std::runtime_error(CommunicationErrorText(status));
    }
    // The operator is applied before the records are stored, and StopPoint gives one more chance
    // to stop before SaveChanges.
    ApplyOperatorOption(arguments, module);
    const int added = StoreDownloadedMeasures(module, records);
    StopPoint();
    module.SaveChanges();
    module.CloseProject();
    // InDevice counts every record read from the instrument. Added is the count
    // StoreDownloadedMeasures returned.
    std::cout << JsonText({{"InDevice", records.size()}, {"Added", added}}) << "\n";
    return ExitSuccess;
}

int RunScreenshot(const Arguments& arguments) {
    const std::filesystem::path output = arguments.At(0);
    const auto hub = ConnectInstrument(arguments);
    std::array<std::uint8_t, DisplayBytes> display{};
    const std::uint32_t status = FetchDisplay(*hub, display);
    hub->UsbDone();
    ScreenPicture picture;
    // With a non-zero status the picture keeps its default, empty display.
    if (status == 0) picture.SetDisplay(display);
    // As in the window: a failed fetch still replaces the file with the empty framed picture.
    SavePictureBitmap(PaintPicture(picture, 0x000000, 0xFFFFFF), output);
    // The error is thrown only after the picture was written, so a failed fetch still leaves an
    // output file behind.
    if (status != 0) throw std::runtime_error(ScreenCommunicationErrorText);
    std::cout << output.string() << "\n";
    return ExitSuccess;
}

}  // namespace

// The usage strings define what Parse accepts. For example, "[--instrument-socket PATH]" makes
// that a value option, and PROJECT is required.
void RegisterDeviceCommands(CommandTable& table) {
    table.Add("download", "PROJECT [--instrument-socket PATH] [--operator NAME] [--wait SECONDS]",
              "reads every measurement of the instrument, adds the new ones to the project and saves it", RunDownload);
    table.Add("screenshot", "OUT.bmp [--instrument-socket PATH]", "writes the instrument's display as a 24-bit bitmap",
              RunScreenshot);
}

}  // namespace zemvalkorta::cli
