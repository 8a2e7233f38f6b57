/*
 * Turns a number given for a coefficient, dimension, mass or volume into the Russian reason for
 * refusing it. A coefficient needs only to be finite; the others must also be above zero.
 */
#include "core/EditValueRefusal.h"

#include <cmath>

namespace zemvalkorta {
namespace {

constexpr char OutOfRange[] = "вне допустимого диапазона";
constexpr char NotPositive[] = "должен быть больше нуля";

std::string PositiveRefusal(double value) {
    // Checked before the sign, so infinity and NaN read as out of range. NaN would otherwise pass
    // `value <= 0.0`.
    if (!std::isfinite(value)) return OutOfRange;
    if (value <= 0.0) return NotPositive;
    return {};
}

}  // namespace

std::string CoefficientRefusal(double value) { return std::isfinite(value) ? std::string() : OutOfRange; }

std::string DimensionRefusal(double millimetres) { return PositiveRefusal(millimetres); }

std::string MassRefusal(double grams) { return PositiveRefusal(grams); }

std::string VolumeRefusal(std::int32_t geometryKind, const Dimensions& dimensions) {
    const std::string refusal = PositiveRefusal(SpecimenVolume(geometryKind, dimensions));
    // For example, a zero volume gives "объём должен быть больше нуля".
    return refusal.empty() ? refusal : "объём " + refusal;
}

}  // namespace zemvalkorta
