#pragma once

// Only the download writes the fields that describe a measurement's run
// (date, period, duration, point count, channels), from what the instrument
// sent; a stored image whose fields no instrument can send was damaged after
// the download, and its curves and results cannot be trusted either.

#include <cstdint>
#include <span>
#include <string>

#include "core/MeasureImage.h"
#include "core/MeasureResult.h"

namespace zemvalkorta {

// A sample less often than once an hour could not follow a freezing run.
inline constexpr std::int32_t MaxDevicePeriod = 3600;  // s
// The whole data block at the longest period.
inline constexpr std::uint32_t MaxDeviceDuration =
    static_cast<std::uint32_t>(MaxDevicePointCount) * static_cast<std::uint32_t>(MaxDevicePeriod);  // s
// The header carries the year as a byte after 2000.
inline constexpr int FirstDeviceYear = 2000;
inline constexpr int LastDeviceYear = 2255;

// The first field of `measure` that no instrument can have sent, with its
// value; empty when there is none. The curves must be exactly those its
// channels own, of PointCount samples each.
std::string DeviceRecordFault(const TMeasureResult& measure);

// DecodeMeasure, then the check above: throws ImageError for an image that
// cannot be decoded (the target untouched) or cannot come from the
// instrument (the target left without curves).
void DecodeStoredMeasure(std::span<const std::uint8_t> image, TMeasureResult& measure);
TMeasureResult DecodeStoredMeasure(std::span<const std::uint8_t> image);

}  // namespace zemvalkorta
