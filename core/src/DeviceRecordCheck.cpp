/*
 * Rejects a decoded measurement whose run fields lie outside what the instrument can send.
 * DeviceRecordFault tests the point count, period, duration, date and curve count in that order
 * and returns the first failure's text. DecodeStoredMeasure decodes first, then applies that test.
 */
#include "core/DeviceRecordCheck.h"

#include <chrono>
#include <cmath>

#include "core/StoredDateTime.h"

namespace zemvalkorta {

namespace {

// The stored date value of midnight on the first of January of `year`.
double FirstDayOfYear(int year) { return StoredDateTime(std::chrono::year{year} / 1 / 1, std::chrono::seconds{0}); }

}  // namespace

std::string DeviceRecordFault(const TMeasureResult& measure) {
    const std::string range = " (the instrument sends ";
    if (measure.PointCount < 1 || measure.PointCount > MaxDevicePointCount)
        return "point count " + std::to_string(measure.PointCount) + range + "1.." +
               std::to_string(MaxDevicePointCount) + ")";
    // For example, Period 0 gives "sampling period 0 s (the instrument sends 1..3600 s)".
    if (measure.Period < 1 || measure.Period > MaxDevicePeriod)
        return "sampling period " + std::to_string(measure.Period) + " s" + range + "1.." +
               std::to_string(MaxDevicePeriod) + " s)";
    if (measure.Duration > MaxDeviceDuration)
        return "duration " + std::to_string(measure.Duration) + " s" + range + "at most " +
               std::to_string(MaxDeviceDuration) + " s)";
    const double date = measure.MeasureDate;
    // NaN fails every comparison, so isfinite has to reject it explicitly. The upper bound is
    // exclusive at the first day of 2256, so any time on the last day of 2255 still passes.
    if (!std::isfinite(date) || date < FirstDayOfYear(FirstDeviceYear) || date >= FirstDayOfYear(LastDeviceYear + 1)) {
        // When DateTimeText gives an empty text for this value, the raw number is shown instead.
        const std::string text = DateTimeText(date);
        return "date " + (text.empty() ? std::to_string(date) : text) + range + "years " +
               std::to_string(FirstDeviceYear) + ".." + std::to_string(LastDeviceYear) + ")";
    }
    const auto owned = static_cast<std::size_t>(RequiredCurveCount(measure));
    if (measure.Curves.size() != owned)
        return std::to_string(measure.Curves.size()) + " curves where its channels own " + std::to_string(owned);
    return {};
}

void DecodeStoredMeasure(std::span<const std::uint8_t> image, TMeasureResult& measure) {
    DecodeMeasure(image, measure);
    const std::string fault = DeviceRecordFault(measure);
    if (fault.empty()) return;
    // Clears only the curves, so a caller that catches the error holds no samples; the other
    // fields stay as decoded.
    measure.Curves.clear();
    throw ImageError("the stored image cannot come from the instrument: " + fault);
}

TMeasureResult DecodeStoredMeasure(std::span<const std::uint8_t> image) {
    TMeasureResult measure;
    DecodeStoredMeasure(image, measure);
    return measure;
}

}  // namespace zemvalkorta
