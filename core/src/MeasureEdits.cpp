/*
 * Validates operator edits to a measurement record and applies them. ApplyChannelProperties runs
 * every check before it writes any field, so an edit refused with EditRefused leaves the record
 * unchanged; ApplyGeneralParameters writes without checks. The dimension setters keep
 * PatternVolume in step with PatternDimensions, and a change of geometry resets every channel's
 * dimensions to the defaults for the new kind. The Can and Has predicates say which parts of a
 * record may be edited.
 */
#include "core/MeasureEdits.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

#include "core/TextCodec.h"

namespace zemvalkorta {

namespace {

std::string ValueText(double value) {
    std::ostringstream text;
    // The classic locale keeps a '.' decimal point whatever the global locale is, and 10
    // significant digits are shown.
    text.imbue(std::locale::classic());
    text.precision(10);
    text << value;
    return text.str();
}

// Channels are counted from 0 internally and shown to the operator from 1.
std::string ChannelPrefix(int channel) { return "Канал " + std::to_string(channel + 1) + ": "; }

bool FinitePositive(double value) { return std::isfinite(value) && value > 0.0; }

void CheckDimensions(std::int32_t geometryKind, int channel, const Dimensions& dimensions) {
    const bool cylinder = geometryKind == Cylinder70;
    static constexpr std::array<const char*, 3> BoxNames{"x", "y", "z"};
    static constexpr std::array<const char*, 3> CylinderNames{"d", "h", "z"};
    for (std::size_t i = 0; i < dimensions.size(); ++i) {
        const double value = dimensions[i];
        const char* name = cylinder ? CylinderNames[i] : BoxNames[i];
        // The cylinder's z has no part in its volume; it is only kept.
        if (cylinder && i == 2) {
            if (!std::isfinite(value) || value < 0.0)
                throw EditRefused(ChannelPrefix(channel) + "размер z = " + ValueText(value) +
                                  " мм: нужно конечное неотрицательное число");
            continue;
        }
        // Box sizes x, y and z, and the cylinder's d and h, must be finite and above zero.
        if (!FinitePositive(value))
            throw EditRefused(ChannelPrefix(channel) + "размер " + name + " = " + ValueText(value) +
                              " мм: нужно конечное положительное число");
    }
    // Sizes that each pass can still give an unusable volume, such as one that overflows to
    // infinity, so the computed volume is checked as well.
    const double volume = SpecimenVolume(geometryKind, dimensions);
    if (!FinitePositive(volume))
        throw EditRefused(ChannelPrefix(channel) + "объём образца по этим размерам равен " + ValueText(volume) +
                          " см³: такого образца не бывает");
}

void CheckMass(int channel, const char* what, double mass) {
    // 0 stands for a specimen not weighed (shown as "?").
    if (!std::isfinite(mass) || mass < 0.0)
        throw EditRefused(ChannelPrefix(channel) + what + " = " + ValueText(mass) +
                          " г: нужно конечное неотрицательное число (0 — не взвешен)");
}

}  // namespace

// Returns an empty string when every character fits Windows-1251; otherwise returns a message
// quoting each character that CharactersOutsideCp1251 returned.
std::string StoredTextRefusal(std::string_view utf8, std::string_view what) {
    const std::string missing = CharactersOutsideCp1251(utf8);
    if (missing.empty()) return {};
    std::string listed;
    std::size_t position = 0;
    // One quoted character after another; continuation bytes stay with their lead byte.
    while (position < missing.size()) {
        std::size_t next = position + 1;
        while (next < missing.size() && (static_cast<unsigned char>(missing[next]) & 0xC0) == 0x80) ++next;
        if (!listed.empty()) listed += ", ";
        listed += "«" + missing.substr(position, next - position) + "»";
        position = next;
    }
    return std::string(what) + " не может содержать " + listed +
           ": в проекте текст хранится в кодировке Windows-1251, где этих знаков нет";
}

void RequireStoredText(std::string_view utf8, std::string_view what) {
    std::string refusal = StoredTextRefusal(utf8, what);
    if (!refusal.empty()) throw EditRefused(refusal);
}

bool CanEditGeneralParameters(const TMeasureResult& measure) {
    // General parameters are locked when StandardPattern equals ActiveChannels.
    return measure.StandardPattern != measure.ActiveChannels;
}

// Model coefficients can be edited only when the record has no physical standard.
bool HasEditableModel(const TMeasureResult& measure) { return !HasPhysicalStandard(measure.StandardPattern); }

bool CanEditChannelProperties(const TMeasureResult& measure, int channel) {
    // Only channels holding a concrete specimen have editable properties.
    return channel >= 0 && channel < ChannelCount && RoleOfChannel(measure, channel) == ChannelRole::Concrete;
}

void ResetPatternDimensions(TMeasureResult& measure) {
    for (std::size_t c = 0; c < std::size_t{ChannelCount}; ++c) {
        DefaultDimensions(measure.GeometryKind, measure.PatternDimensions[c]);
        measure.PatternVolume[c] = SpecimenVolume(measure.GeometryKind, measure.PatternDimensions[c]);
    }
}

void SetGeometryKind(TMeasureResult& measure, std::int32_t geometryKind) {
    // Setting the same kind changes nothing, so dimensions already entered survive.
    if (geometryKind == measure.GeometryKind) return;
    measure.GeometryKind = geometryKind;
    ResetPatternDimensions(measure);
}

void SetPatternDimensions(TMeasureResult& measure, int channel, const Dimensions& dimensions) {
    const auto c = static_cast<std::size_t>(channel);
    // at throws std::out_of_range for a bad channel before the volume is written.
    measure.PatternDimensions.at(c) = dimensions;
    measure.PatternVolume[c] = SpecimenVolume(measure.GeometryKind, dimensions);
}

void SetModelCoefficients(TMeasureResult& measure, const ModelCoefficientSet& coefficients) {
    std::copy(coefficients.begin(), coefficients.end(), measure.ModelCoefficients.begin());
}

void ApplyGeneralParameters(TMeasureResult& measure, const GeneralParametersEdit& edit) {
    // Coefficients for a record with a physical standard are dropped silently. The geometry is
    // applied last, and changing it discards every channel's dimensions.
    if (edit.ModelCoefficients && HasEditableModel(measure)) SetModelCoefficients(measure, *edit.ModelCoefficients);
    if (edit.ConcreteKind) measure.ConcreteKind = *edit.ConcreteKind;
    if (edit.GeometryKind) SetGeometryKind(measure, *edit.GeometryKind);
}

void ApplyChannelProperties(TMeasureResult& measure, int channel, const ChannelPropertiesEdit& edit) {
    const auto c = static_cast<std::size_t>(channel);
    // The checks all come before the first write. An out-of-range channel throws at the first at
    // call, before any field changes.
    if (edit.PatternDimensions) CheckDimensions(measure.GeometryKind, channel, *edit.PatternDimensions);
    if (edit.PrimaryWeight) CheckMass(channel, "вес исходный", *edit.PrimaryWeight);
    if (edit.SaturatedWeight) CheckMass(channel, "вес насыщенный", *edit.SaturatedWeight);
    if (edit.PatternAge) RequireStoredText(*edit.PatternAge, ChannelPrefix(channel) + "возраст");
    if (edit.PatternDimensions) SetPatternDimensions(measure, channel, *edit.PatternDimensions);
    if (edit.PrimaryWeight) measure.PatternPrimaryWeight.at(c) = *edit.PrimaryWeight;
    if (edit.SaturatedWeight) measure.PatternSaturatedWeight.at(c) = *edit.SaturatedWeight;
    if (edit.PatternAge) SetPatternAgeText(measure.PatternAge.at(c), *edit.PatternAge);
}

}  // namespace zemvalkorta
