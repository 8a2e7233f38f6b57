#pragma once

// Why a value given for a measurement's parameter cannot be taken, in the
// words the dialogs write after the field's name ("Коэффициент a0: не число").
// An empty text: the value can be taken. The processing divides by the
// specimen's volume and the report shows the masses, so a size, a mass or
// the volume they give must be a finite number above zero.

#include <cstdint>
#include <string>

#include "core/Catalogue.h"

namespace zemvalkorta {

// A text that does not read as a number at all.
inline constexpr char NotANumberReason[] = "не число";

std::string CoefficientRefusal(double value);
std::string DimensionRefusal(double millimetres);
std::string MassRefusal(double grams);
// The volume that the dimensions give for the geometry.
std::string VolumeRefusal(std::int32_t geometryKind, const Dimensions& dimensions);

}  // namespace zemvalkorta
