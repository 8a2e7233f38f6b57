/*
 * Reads every stored measurement from an instrument through a command port and turns each header
 * and sample block into a measurement record. DownloadMeasurements asks for the information block,
 * checks identity, data version and count, and starts reading. It then alternates the header and
 * samples commands for each record and calls FillMeasureFromDevice on each pair. A stop request is
 * checked before every transfer after the first. Any failure clears the target, so callers get all
 * records or none. The error text functions turn the returned status into the operator's message.
 */
#include "device/DownloadUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/Catalogue.h"
#include "core/DeviceRecordCheck.h"
#include "core/MeasureEdits.h"
#include "core/StoredDateTime.h"
#include "device/UsbTransport.h"

namespace zemvalkorta {

namespace {

// Little-endian: bytes 01 00 00 00 give 1, and FF FF FF FF give -1 after the cast.
std::int32_t ReadInt32(const std::uint8_t* source) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | source[i];
    return static_cast<std::int32_t>(value);
}

double ReadDouble(const std::uint8_t* source) {
    double value;
    std::memcpy(&value, source, sizeof value);  // the wire and the host are both little-endian
    return value;
}

// Word n occupies bytes 2n (low) and 2n+1 (high).
std::uint16_t SampleWord(std::span<const std::uint8_t, SampleBlockSize> samples, std::size_t word) {
    return static_cast<std::uint16_t>(samples[2 * word] | (samples[2 * word + 1] << 8));
}

// A null pointer means no stop can be requested.
bool StopRequested(const std::atomic<bool>* stopRequest) {
    return stopRequest != nullptr && stopRequest->load(std::memory_order_acquire);
}

}  // namespace

double DeviceDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The fields are range-checked before the calendar types see them: those
    // keep only the low bits of an out-of-range day or month.
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // date.ok() rejects days the month lacks, such as 30 February, which the plain 1..31 test lets
    // through.
    const bool valid = year >= -32767 && year <= 32767 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                       date.ok() && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 &&
                       second <= 59;
    // The fallback fields are themselves valid, so this recursion returns on its second call.
    if (!valid) return DeviceDateTime(2000, 1, 1, 1, 0, 0);
    return StoredDateTime(date, std::chrono::hours{hour} + std::chrono::minutes{minute} + std::chrono::seconds{second});
}

void FillMeasureFromDevice(std::span<const std::uint8_t, HeaderBlockSize> header,
                           std::span<const std::uint8_t, SampleBlockSize> samples, TMeasureResult& measure) {
    // Starting from a default record leaves no field of an earlier record in place.
    measure = TMeasureResult{};
    // Header bytes 0..5 hold second, minute, hour, day, month and years after 2000, so 24 becomes
    // 2024.
    measure.MeasureDate = DeviceDateTime(2000 + header[5], header[4], header[3], header[2], header[1], header[0]);
    measure.DataVersion = CurrentDataVersion;
    measure.MeasureNumber = ReadInt32(&header[8]);
    measure.StandardPattern = ReadInt32(&header[12]);
    measure.ActiveChannels = ReadInt32(&header[16]);
    measure.Duration = static_cast<std::uint32_t>(ReadInt32(&header[20]));
    measure.Period = ReadInt32(&header[24]);
    measure.PointCount = ReadInt32(&header[28]);
    measure.ConcreteKind = ReadInt32(&header[32]);
    measure.GeometryKind = ReadInt32(&header[36]);
    const double scale = ReadDouble(&header[40]);
    ResetPatternDimensions(measure);
    for (int c = 0; c < ChannelCount; ++c) {
        measure.PatternPrimaryWeight[c] = 0;
        measure.PatternSaturatedWeight[c] = 0;
        measure.PatternAge[c] = ShortString64{};
        // Temperatures are in sixteenths of a degree: 400 becomes 25.0.
        measure.DeviceTemperature[c] = static_cast<float>(ReadInt32(&header[132 + 4 * c]) * 0.0625);
        measure.DeltaVolume[c] = ReadDouble(&header[144 + 8 * c]);
        measure.Tetta[c] = ReadDouble(&header[168 + 8 * c]);
        measure.FrostResistance[c] = ReadInt32(&header[192 + 4 * c]);
        measure.CurveShift[c] = 0;
        measure.CurveStretch[c] = 1.0;
    }
    for (int i = 0; i < ModelCoefficientCount; ++i) measure.ModelCoefficients[i] = ReadDouble(&header[48 + 8 * i]);
    measure.TemperatureFactor = -9.5;
    measure.AverageTetta = 0;
    measure.AverageFrostResistance = -1;

    const auto pointCount = static_cast<std::size_t>(measure.PointCount);
    // Creates one zero-filled curve of PointCount points for each curve the channel roles require.
    // The loop below fills them in channel order, with the volume curve first and the temperature
    // curve next.
    measure.Curves.assign(static_cast<std::size_t>(RequiredCurveCount(measure)), Curve(pointCount, 0.0f));
    std::size_t curve = 0;
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelRole role = RoleOfChannel(measure, c);
        if (role == ChannelRole::Inactive) continue;
        const double coefficient = ReadDouble(&header[96 + 8 * c]);
        const std::int32_t zeroLevel = ReadInt32(&header[120 + 4 * c]);
        Curve& volume = measure.Curves[curve];
        Curve& temperature = measure.Curves[curve + 1];
        // The sample block is six sections of 4320 words: the volumes of channels 0..2, then their
        // temperatures. Channel 1 therefore reads its volume from word 4320 and its temperature
        // from word 17280.
        const std::size_t volumeWords = SampleWordsPerSection * static_cast<std::size_t>(c);
        const std::size_t temperatureWords = 3 * SampleWordsPerSection + volumeWords;
        for (std::size_t j = 0; j < pointCount; ++j) {
            // The difference is a 32-bit one and wraps as the instrument's own
            // arithmetic does, whatever zero level a damaged header holds.
            const auto raw =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(SampleWord(samples, volumeWords + j)) -
                                          static_cast<std::uint32_t>(zeroLevel));
            volume[j] = static_cast<float>(ScaleRawWord(raw, scale) * coefficient);
            // Temperature words are signed: 0xFFF0 is -16, giving -1.0 degrees.
            const auto word = static_cast<std::int16_t>(SampleWord(samples, temperatureWords + j));
            temperature[j] = static_cast<float>(word * 0.0625);
        }
        // Moves past the curves this channel's role takes, so the next active channel writes into
        // the curves that follow.
        curve += static_cast<std::size_t>(CurvesOfRole(role));
    }
}

std::uint32_t DownloadMeasurements(CommandPort& port, TArrayOfMeasureResult& target, const ProgressReporter& progress,
                                   const std::atomic<bool>* stopRequest) {
    // Cleared at the start and, through fail, on every failure, so a failed download never leaves
    // records behind.
    target.clear();
    auto fail = [&target](std::uint32_t status) {
        target.clear();
        return status;
    };

    std::array<std::uint8_t, InformationBlockSize> information{};
    std::uint32_t status = port.UsbCommand(InformationCommand, {}, information);
    if (status != UsbStatusSuccess) return fail(status);
    // The information block carries the identity length at offset 0, the data version at 8 and the
    // record count at 12.
    const std::int32_t identityLength = ReadInt32(&information[0]);
    const std::int32_t dataVersion = ReadInt32(&information[8]);
    const std::int32_t count = ReadInt32(&information[12]);
    if (identityLength < 0 || identityLength > static_cast<std::int32_t>(MaxIdentityLength))
        return fail(ImplausibleInformation);

    std::string identity;
    // With a length of zero no identity is read, and the empty text then fails the identity check
    // below.
    if (identityLength != 0) {
        if (StopRequested(stopRequest)) return fail(DownloadStopped);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(identityLength), 0);
        status = port.UsbCommand(IdentityCommand, {}, block);
        if (status != UsbStatusSuccess) return fail(status);
        // Byte 0 is a length byte and is skipped; a length of 1 gives an empty identity.
        identity.assign(block.begin() + 1, block.end());
    }
    // Identity and version are checked before the count, so a foreign instrument is reported as
    // such even when its count is implausible.
    if (identity != DeviceIdentity || dataVersion != CurrentDataVersion) return fail(WrongInstrumentStatus);
    if (count < 0 || count > MaxStoredMeasurements) return fail(ImplausibleInformation);
    // With no records the result is success with an empty target, and the begin-reading command is
    // never sent.
    if (count == 0) return UsbStatusSuccess;

    if (StopRequested(stopRequest)) return fail(DownloadStopped);
    status = port.UsbCommand(BeginReadingCommand, {}, {});
    if (status != UsbStatusSuccess) return fail(status);

    // Sized to the full count up front; each record is filled in place.
    target.resize(static_cast<std::size_t>(count));
    std::array<std::uint8_t, HeaderBlockSize> header{};
    std::vector<std::uint8_t> samples(SampleBlockSize);
    int lastPercent = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        // Computed in 64 bits. With count 3 this reports 0, 33 and 66, never 100, and each value
        // comes before its record is read.
        const int percent = static_cast<int>(static_cast<std::int64_t>(i) * 100 / count);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (progress) progress(percent);
        }
        if (StopRequested(stopRequest)) return fail(DownloadStopped);
        // Nothing of the previous record may pass for this one's.
        header.fill(0);
        std::fill(samples.begin(), samples.end(), std::uint8_t{0});
        status = port.UsbCommand(HeaderCommand, {}, header);
        if (status != UsbStatusSuccess) return fail(status);
        if (StopRequested(stopRequest)) return fail(DownloadStopped);
        status = port.UsbCommand(SamplesCommand, {}, samples);
        if (status != UsbStatusSuccess) return fail(status);
        // The point count is checked before FillMeasureFromDevice, whose curve sizes and sample
        // indices depend on it.
        const std::int32_t pointCount = ReadInt32(&header[28]);
        if (pointCount < 0 || pointCount > MaxDevicePointCount) return fail(ImplausibleHeader);
        TMeasureResult& record = target[static_cast<std::size_t>(i)];
        FillMeasureFromDevice(header, std::span<const std::uint8_t, SampleBlockSize>(samples.data(), SampleBlockSize),
                              record);
        // What a project would refuse to show is not taken into it.
        if (!DeviceRecordFault(record).empty()) return fail(ImplausibleHeader);
    }
    return UsbStatusSuccess;
}

std::string CommunicationErrorText(std::uint32_t status) {
    char digits[9];
    // Nine bytes hold eight digits and the terminator: 0x80000007 becomes 80000007.
    std::snprintf(digits, sizeof digits, "%08X", status);
    return std::string("Ошибка связи ") + digits;
}

std::string CommunicationErrorExplanation(std::uint32_t status) {
    constexpr std::string_view nothingAdded = " В проект ничего не добавлено.";
    std::string_view what;
    // Every status not listed here, including transport ones such as time-out and no device, gets
    // the check-the-cable line.
    switch (status) {
        case DownloadStopped:
            what = "Чтение из прибора отменено.";
            break;
        case WrongInstrumentStatus:
            what = "Прибор не принят: это другой прибор или другая версия его данных.";
            break;
        case ImplausibleInformation:
        case ImplausibleHeader:
            what = "Прибор прислал данные, которые не могут быть верными.";
            break;
        case UsbStatusAccess:
            what = "Нет доступа к прибору (права на USB-устройство).";
            break;
        default:
            what = "Прибор перестал отвечать: проверьте кабель и питание прибора.";
            break;
    }
    return std::string(what) + std::string(nothingAdded);
}

}  // namespace zemvalkorta
