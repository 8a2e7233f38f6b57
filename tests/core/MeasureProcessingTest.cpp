/*
 * Tests ProcessMeasureRecord, which fills each concrete channel's reference and difference curves,
 * volume change, theta, frost grade and curve shift, plus the averages. The reference comes from
 * either a standard channel or the record's model. MarkedRecord builds records from small
 * synthetic curves with results preset to markers, so a test can see what a pass writes and what
 * it leaves. ExpectSameRecord compares the header through its encoding and the curves directly.
 * The cases cover a standard channel, the model, a negative change, a lone standard, repeated
 * passes and refused records.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/FrostGrading.h"
#include "core/MeasureImage.h"
#include "core/Processing.h"

namespace zemvalkorta {
namespace {

constexpr int PointCount = 40;

// Concrete rising from sample 12 and freezing at 15..20; its standard is the
// same shape twice as large, starting at sample 5.
Curve ConcreteVolume() {
    Curve v(PointCount);
    // Samples 0..11 are 0; from there the volume climbs 0.125 per sample to 1.125 at sample 20 and
    // holds.
    for (int i = 0; i < PointCount; ++i) v[i] = i < 12 ? 0.0f : 0.125f * static_cast<float>(std::min(i, 20) - 11);
    return v;
}
Curve ConcreteTemperature() {
    Curve t(PointCount);
    for (int i = 0; i < PointCount; ++i) t[i] = i < 15 ? 5.0f : (i < 20 ? -1.0f : -12.0f);
    return t;
}
Curve StandardVolume() {
    const Curve v = ConcreteVolume();
    Curve s(PointCount);
    // Sample k takes the concrete value seven samples later, clamped to the last sample. The
    // standard therefore leads by 7, which is the curve shift the tests expect.
    for (int k = 0; k < PointCount; ++k) s[k] = 2 * v[std::min(k + 7, PointCount - 1)];
    return s;
}

// Results of every channel start as markers, so that what the pass leaves alone shows.
TMeasureResult MarkedRecord(std::int32_t active, std::int32_t standardPattern) {
    TMeasureResult m;
    m.ActiveChannels = active;
    m.StandardPattern = standardPattern;
    m.PointCount = PointCount;
    m.Period = 60;
    m.GeometryKind = 0;  // cube 100 mm
    m.ConcreteKind = 0;  // heavy
    // Volumes of 1000 cm³ make theta the volume change divided by 1000.
    m.PatternVolume = {1000.0, 1000.0, 1000.0};
    m.DeltaVolume = {-7.0, -7.0, -7.0};
    m.Tetta = {-7.0, -7.0, -7.0};
    m.FrostResistance = {77, 77, 77};
    m.CurveShift = {55, 55, 55};
    m.AverageTetta = -7.0;
    m.AverageFrostResistance = 77;
    for (int c = 0; c < ChannelCount; ++c) {
        // Curves are appended in channel order. A standard owns volume and temperature. A concrete
        // channel owns those plus two zero curves the pass fills with reference and difference. An
        // inactive channel owns none.
        switch (RoleOfChannel(m, c)) {
            case ChannelRole::Standard:
                m.Curves.push_back(StandardVolume());
                m.Curves.push_back(ConcreteTemperature());
                break;
            case ChannelRole::Concrete:
                m.Curves.push_back(ConcreteVolume());
                m.Curves.push_back(ConcreteTemperature());
                m.Curves.push_back(Curve(PointCount, 0.0f));
                m.Curves.push_back(Curve(PointCount, 0.0f));
                break;
            case ChannelRole::Inactive:
                break;
        }
    }
    return m;
}

void ExpectSameRecord(const TMeasureResult& actual, const TMeasureResult& expected) {
    TMeasureResult actualHead = actual, expectedHead = expected;
    actualHead.Curves.clear();
    expectedHead.Curves.clear();
    EXPECT_EQ(EncodeMeasure(actualHead), EncodeMeasure(expectedHead));
    EXPECT_EQ(actual.Curves, expected.Curves);
}

TEST(ProcessMeasureRecord, StandardInChannelTwoConcreteInOneAndThree) {
    // Channels 1 and 3 are concrete (curves 0..3 and 6..9), and channel 2 is the standard (curves
    // 4..5).
    TMeasureResult m = MarkedRecord(7, 2);
    // Index 2 is stretched by 2, which gives it a nonzero change while index 0 fits exactly.
    m.CurveStretch[2] = 2.0;
    const TMeasureResult before = m;
    TMAFilter filter(3);
    ProcessMeasureRecord(m, filter);

    EXPECT_EQ(m.DeltaVolume[0], 0.0);  // the same shape fits exactly
    EXPECT_DOUBLE_EQ(m.DeltaVolume[2], 0.625);
    EXPECT_EQ(m.Tetta[0], 0.0);
    EXPECT_DOUBLE_EQ(m.Tetta[2], 0.625 / 1000.0);
    EXPECT_EQ(m.FrostResistance[0], 1000);
    EXPECT_EQ(m.FrostResistance[2], 300);  // 0.625 in (0.33, 0.65]
    EXPECT_EQ(m.CurveShift[0], 7);
    EXPECT_EQ(m.CurveShift[2], 7);
    // The average covers the two concrete channels: (0 + 0.625) / 2 = 0.3125, then graded as a
    // theta.
    EXPECT_DOUBLE_EQ(m.AverageTetta, 0.3125 / 1000.0);
    EXPECT_EQ(m.AverageFrostResistance, 400);  // 0.3125 in (0.2, 0.33]

    // The standard channel's results and curves stay as they were.
    EXPECT_EQ(m.DeltaVolume[1], -7.0);
    EXPECT_EQ(m.Tetta[1], -7.0);
    EXPECT_EQ(m.FrostResistance[1], 77);
    EXPECT_EQ(m.CurveShift[1], 55);
    EXPECT_EQ(m.Curves[4], before.Curves[4]);
    EXPECT_EQ(m.Curves[5], before.Curves[5]);
    EXPECT_EQ(m.ModelCoefficients, before.ModelCoefficients);
    // The inputs of the concrete channels are never changed.
    for (int index : {0, 1, 6, 7}) EXPECT_EQ(m.Curves[index], before.Curves[index]) << index;

    // Each concrete channel got its own reference and difference curves.
    Curve reference(PointCount), difference(PointCount, 0.0f);
    // Recomputing index 2 through ProcessStandard with its inputs, the standard's volume and the
    // stretch of 2 must reproduce the stored curves exactly.
    ProcessStandard(before.Curves[6], before.Curves[7], before.Curves[4], reference, difference, 2.0, filter);
    EXPECT_EQ(m.Curves[8], reference);
    EXPECT_EQ(m.Curves[9], difference);
}

TEST(ProcessMeasureRecord, ModelReferenceFillsTheModelStartAndEveryConcreteChannel) {
    TMeasureResult m = MarkedRecord(5, 16);
    // With only the linear coefficient set, the model is t / 1024. It passes 1.0 after 1024 s, and
    // the first sample time past that is 1080 s, which gives start value 1080 / 1024.
    m.ModelCoefficients = {0.0, 1.0 / 1024, 0.0, 0.0, -3.0, -3.0};  // exceeds 1.0 at 18 periods of 60 s
    const TMeasureResult before = m;
    TMAFilter filter(3);
    ProcessMeasureRecord(m, filter);

    EXPECT_EQ(m.ModelCoefficients[ModelStartTimeIndex], 1080.0);
    EXPECT_EQ(m.ModelCoefficients[ModelStartValueIndex], 1080.0 / 1024);

    Curve reference(PointCount), difference(PointCount);
    // Both concrete channels hold the same inputs, so each must match the outcome computed from
    // index 0's curves.
    const ChannelOutcome expected = ProcessModel(before.Curves[0], before.Curves[1], reference, difference, 60, 1.0,
                                                 before.ModelCoefficients, filter);
    for (int channel : {0, 2}) {
        const int first = FirstCurveOfChannel(m, channel);
        EXPECT_EQ(m.Curves[first + ReferenceCurve], reference) << channel;
        EXPECT_EQ(m.Curves[first + DifferenceCurve], difference) << channel;
        EXPECT_EQ(m.DeltaVolume[channel], expected.DeltaVolume);
        EXPECT_EQ(m.Tetta[channel], expected.DeltaVolume / 1000.0);
        EXPECT_EQ(m.FrostResistance[channel], FrostGrade(0, 0, expected.DeltaVolume / 1000.0));
        // A model reference gives no shift.
        EXPECT_EQ(m.CurveShift[channel], 0);
    }
    EXPECT_EQ(m.AverageTetta, expected.DeltaVolume / 1000.0);
    // Channel 2 is not in use: its results stay.
    EXPECT_EQ(m.DeltaVolume[1], -7.0);
    EXPECT_EQ(m.FrostResistance[1], 77);
}

TEST(ProcessMeasureRecord, NegativeDeltaGivesNoGrade) {
    TMeasureResult m = MarkedRecord(1, 16);
    m.ModelCoefficients = {0.5, 0, 0, 0, 0, 0};  // flat: the reference collapses to V[i0]
    m.Curves[0] = Curve(PointCount, 5.0f);
    for (int i = 20; i < PointCount; ++i) m.Curves[0][i] = 50.0f;  // swells far above the reference
    TMAFilter filter(3);
    ProcessMeasureRecord(m, filter);
    // The expected change is -1, with theta -1/1000, which no grade covers, so both the channel's
    // and the average grade are -1.
    EXPECT_EQ(m.DeltaVolume[0], -1.0);
    EXPECT_EQ(m.Tetta[0], -1.0 / 1000.0);
    EXPECT_EQ(m.FrostResistance[0], -1);
    EXPECT_EQ(m.AverageFrostResistance, -1);
    EXPECT_EQ(m.ModelCoefficients[ModelStartTimeIndex], 0.0);  // never above 1.0: t0 = 0, m0 = a0
    EXPECT_EQ(m.ModelCoefficients[ModelStartValueIndex], 0.5);
}

TEST(ProcessMeasureRecord, OnlyAStandardChannelRunsNoVariant) {
    // 2 sets only bit 1, and the pattern makes that channel the standard, so no concrete channel
    // remains.
    TMeasureResult m = MarkedRecord(2, 2);
    TMAFilter filter(3);
    ProcessMeasureRecord(m, filter);
    // The average theta is reset to 0, while the average grade keeps its marker 77.
    EXPECT_EQ(m.AverageTetta, 0.0);
    EXPECT_EQ(m.AverageFrostResistance, 77);
    EXPECT_EQ(m.DeltaVolume[1], -7.0);
}

TEST(ProcessMeasureRecord, RepeatedPassesGiveTheSameRecord) {
    // Pattern 4 puts the standard at index 2, and each channel gets a different stretch.
    TMeasureResult m = MarkedRecord(7, 4);
    m.CurveStretch = {1.5, 0.75, 1.0};
    TMAFilter filter(3);
    ProcessMeasureRecord(m, filter);
    const TMeasureResult first = m;
    // Filling the filter between passes checks that a pass does not depend on what the filter held
    // before it.
    filter.Fill(1e6L);  // a dirty filter must not change the next pass
    ProcessMeasureRecord(m, filter);
    ExpectSameRecord(m, first);
}

struct Refusal {
    const char* what;
    TMeasureResult record;
    const char* message;
};

std::vector<Refusal> Refusals() {
    std::vector<Refusal> cases;
    // 6 sets bits 1 and 2, so index 0, named by pattern 1, is inactive.
    TMeasureResult m = MarkedRecord(6, 16);
    m.StandardPattern = 1;  // channel 1 is not in use
    cases.push_back({"standard channel not in use", m, "channel 1"});
    m = MarkedRecord(7, 2);
    // 3 sets two standard bits; 18 = 16 + 2 below mixes the model with a standard.
    m.StandardPattern = 3;
    cases.push_back({"two standard channels", m, "reference code 3"});
    m = MarkedRecord(7, 2);
    m.StandardPattern = 18;
    cases.push_back({"standard mixed with a model", m, "reference code 18"});
    m = MarkedRecord(7, 2);
    m.PointCount = 0;
    cases.push_back({"no points", m, "point count 0"});
    m = MarkedRecord(7, 2);
    m.PointCount = -4;
    cases.push_back({"negative point count", m, "point count -4"});
    m = MarkedRecord(7, 2);
    m.Curves.pop_back();
    cases.push_back({"a curve missing", m, "holds 9 curves"});
    m = MarkedRecord(7, 16);
    // Curve index 9 is reported 1-based, as curve 10.
    m.Curves[9].resize(PointCount - 1);
    cases.push_back({"a short curve", m, "curve 10"});
    m = MarkedRecord(7, 1);
    m.PatternVolume[1] = 0.0;
    cases.push_back({"zero volume", m, "channel 2: specimen volume is zero"});
    // Pattern 32 with active bits 0 and 2 makes index 0 processable before index 2's zero volume
    // is met, yet the record must still end unchanged.
    m = MarkedRecord(5, 32);
    m.PatternVolume[2] = 0.0;
    cases.push_back({"zero volume after a processed channel", m, "channel 3: specimen volume is zero"});
    m = MarkedRecord(7, 1);
    m.PatternVolume[2] = std::numeric_limits<double>::infinity();  // would be graded best
    // With an infinite volume, theta would be 0, the best grade.
    cases.push_back({"infinite volume", m, "channel 3: specimen volume inf is not a finite positive number"});
    return cases;
}

TEST(ProcessMeasureRecord, RefusedRecordsAreLeftUnchanged) {
    for (const Refusal& refusal : Refusals()) {
        SCOPED_TRACE(refusal.what);
        TMeasureResult m = refusal.record;
        TMAFilter filter(3);
        try {
            ProcessMeasureRecord(m, filter);
            ADD_FAILURE() << "not refused";
        } catch (const ProcessingError& error) {
            EXPECT_NE(std::string(error.what()).find(refusal.message), std::string::npos) << error.what();
        }
        // Whichever step refuses, the header and every curve must match the input.
        ExpectSameRecord(m, refusal.record);
    }
}

TEST(ProcessMeasureRecord, ZeroVolumeOfTheStandardChannelIsNoFault) {
    TMeasureResult m = MarkedRecord(7, 2);
    // The standard's own volume is not used, so zero there is accepted and index 0 still grades
    // 1000.
    m.PatternVolume[1] = 0.0;
    TMAFilter filter(3);
    EXPECT_NO_THROW(ProcessMeasureRecord(m, filter));
    EXPECT_EQ(m.FrostResistance[0], 1000);
}

}  // namespace
}  // namespace zemvalkorta
