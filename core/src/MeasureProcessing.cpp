// The pass over one whole record. Every check runs before the first write, so
// a refused record is left exactly as it came.

#include <bit>
#include <cmath>
#include <string>

#include "core/FrostGrading.h"
#include "core/Processing.h"

namespace zemvalkorta {

namespace {

// The low three bits of StandardPattern name a standard channel, bit k meaning channel k.
constexpr std::int32_t StandardChannelBits = 7;

std::string ChannelName(int channel) { return "channel " + std::to_string(channel + 1); }

// Returns the standard channel, or -1 for a model reference.
int CheckedStandardChannel(const TMeasureResult& measure) {
    // For example, 4 gives channel 2; 5 (two bits) and 12 (a channel bit mixed with 8) are
    // refused; 8 alone has no channel bit and means a model reference.
    const std::int32_t standardBits = measure.StandardPattern & StandardChannelBits;
    if (standardBits == 0) return -1;
    // Several bits, or a channel bit mixed with a model code, would make the
    // processing and the stored curve layout disagree on who owns which curves.
    if (!std::has_single_bit(static_cast<std::uint32_t>(standardBits)) || measure.StandardPattern != standardBits)
        throw ProcessingError("reference code " + std::to_string(measure.StandardPattern) +
                              " names no single standard channel");
    const int channel = std::countr_zero(static_cast<std::uint32_t>(standardBits));
    // The standard channel must also be an active one.
    if (!IsChannelActive(measure.ActiveChannels, channel))
        throw ProcessingError(ChannelName(channel) + ": holds the standard specimen but is not in use");
    return channel;
}

// After these checks, samples() can take PointCount values from each curve the channels need.
void CheckCurves(const TMeasureResult& measure) {
    if (measure.PointCount <= 0)
        throw ProcessingError("point count " + std::to_string(measure.PointCount) + " is not positive");
    const int required = RequiredCurveCount(measure);
    if (static_cast<int>(measure.Curves.size()) < required)
        throw ProcessingError("the record holds " + std::to_string(measure.Curves.size()) +
                              " curves, its channels need " + std::to_string(required));
    for (int index = 0; index < required; ++index)
        if (measure.Curves[index].size() < static_cast<std::size_t>(measure.PointCount))
            throw ProcessingError("curve " + std::to_string(index + 1) + " holds fewer than " +
                                  std::to_string(measure.PointCount) + " samples");
}

void CheckVolumes(const TMeasureResult& measure) {
    for (int channel = 0; channel < ChannelCount; ++channel) {
        // Only concrete channels are divided by their volume, so only theirs are checked.
        if (RoleOfChannel(measure, channel) != ChannelRole::Concrete) continue;
        const double volume = measure.PatternVolume[channel];
        if (volume == 0.0) throw ProcessingError(ChannelName(channel) + ": specimen volume is zero");
        // An infinite volume would give theta 0 and with it the best grade.
        if (!std::isfinite(volume) || volume < 0.0)
            throw ProcessingError(ChannelName(channel) + ": specimen volume " + std::to_string(volume) +
                                  " is not a finite positive number");
    }
}

}  // namespace

// All three checks run first, so a ProcessingError leaves the record as it came. Each concrete
// channel is then processed against the standard channel's volume curve or against the model, and
// its shift, volume change, tetta and grade are written.
void ProcessMeasureRecord(TMeasureResult& measure, TMAFilter& filter) {
    const int standardChannel = CheckedStandardChannel(measure);
    CheckCurves(measure);
    CheckVolumes(measure);

    const auto n = static_cast<std::size_t>(measure.PointCount);
    // Each view holds the first PointCount samples of a curve.
    auto samples = [&measure, n](int index) { return std::span<float>(measure.Curves[index]).first(n); };

    std::span<const float> standard;
    if (standardChannel >= 0)
        standard = samples(FirstCurveOfChannel(measure, standardChannel) + VolumeCurve);
    else
        FindModelStart(measure.ModelCoefficients, measure.Period);

    double tettaSum = 0.0;
    int concreteCount = 0;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        if (RoleOfChannel(measure, channel) != ChannelRole::Concrete) continue;
        const int first = FirstCurveOfChannel(measure, channel);
        const auto volume = samples(first + VolumeCurve);
        const auto temperature = samples(first + TemperatureCurve);
        const auto reference = samples(first + ReferenceCurve);
        const auto difference = samples(first + DifferenceCurve);
        const double stretch = measure.CurveStretch[channel];

        const ChannelOutcome outcome =
            standardChannel >= 0
                ? ProcessStandard(volume, temperature, standard, reference, difference, stretch, filter)
                : ProcessModel(volume, temperature, reference, difference, measure.Period, stretch,
                               measure.ModelCoefficients, filter);

        measure.CurveShift[channel] = outcome.Shift;
        measure.DeltaVolume[channel] = outcome.DeltaVolume;
        // CheckVolumes has made PatternVolume nonzero and finite here.
        measure.Tetta[channel] = outcome.DeltaVolume / measure.PatternVolume[channel];
        measure.FrostResistance[channel] =
            FrostGrade(measure.GeometryKind, measure.ConcreteKind, measure.Tetta[channel]);
        tettaSum += measure.Tetta[channel];
        ++concreteCount;
    }

    // The average grade is graded from the mean tetta rather than averaged from grades: tettas
    // 0.002 and 0.004 give 0.003, graded once. With no concrete channels, AverageTetta becomes 0
    // and AverageFrostResistance keeps its old value.
    measure.AverageTetta = concreteCount > 0 ? tettaSum / concreteCount : 0.0;
    if (concreteCount > 0)
        measure.AverageFrostResistance = FrostGrade(measure.GeometryKind, measure.ConcreteKind, measure.AverageTetta);
}

}  // namespace zemvalkorta
