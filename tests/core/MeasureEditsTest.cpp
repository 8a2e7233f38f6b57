/*
 * Tests the edits a user may make to a stored measurement: the specimen geometry, the general
 * parameters, the model coefficients, and one channel's dimensions, weights and age. It also tests
 * which of these edits a record allows. Each test starts from MeasuredCubes, whose hand-measured
 * dimensions show whether an edit reset them. Volumes follow the dimensions, converted from mm³ to
 * cm³. A refused edit throws EditRefused with a 1-based channel prefix and leaves the record as it
 * was.
 */
#include "core/MeasureEdits.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zemvalkorta {
namespace {

// Channel 1 the physical standard, channels 2 and 3 concrete 100 mm cubes
// whose dimensions were measured by hand.
TMeasureResult MeasuredCubes() {
    TMeasureResult measure;
    measure.ActiveChannels = 7;
    measure.StandardPattern = 1;
    measure.GeometryKind = Cube100;
    for (std::size_t c = 0; c < ChannelCount; ++c) {
        // 101 × 99 × 100.5 = 1004899.5 mm³, which is 1004.9 cm³ to a tenth.
        measure.PatternDimensions[c] = {101.0, 99.0, 100.5};
        measure.PatternVolume[c] = 1004.9;
    }
    // Six coefficients: the first four are entered, and the last two are the model's measured
    // start time and value.
    measure.ModelCoefficients = {1, 2, 3, 4, 5, 6};
    return measure;
}

TEST(MeasureEdits, ANewGeometryResetsEveryChannelAndTheSameOneNothing) {
    TMeasureResult measure = MeasuredCubes();
    // Setting the geometry the record already has keeps the hand-measured values.
    SetGeometryKind(measure, Cube100);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
        EXPECT_EQ(measure.PatternDimensions[c], (Dimensions{101.0, 99.0, 100.5}));
        EXPECT_EQ(measure.PatternVolume[c], 1004.9);
    }

    SetGeometryKind(measure, Cube70);
    EXPECT_EQ(measure.GeometryKind, Cube70);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
        EXPECT_EQ(measure.PatternDimensions[c], (Dimensions{70.0, 70.0, 70.0}));
        // 70 × 70 × 70 / 1000 = 343.0 cm³.
        EXPECT_EQ(measure.PatternVolume[c], 343.0);
    }

    // Dimensions entered for the new shape survive setting that shape again.
    SetPatternDimensions(measure, 1, {71.0, 70.0, 70.0});
    SetGeometryKind(measure, Cube70);
    EXPECT_EQ(measure.PatternDimensions[1], (Dimensions{71.0, 70.0, 70.0}));

    SetGeometryKind(measure, Cylinder70);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
        EXPECT_EQ(measure.PatternDimensions[c], (Dimensions{70.0, 70.0, 0.0}));
        // Diameter 70 and height 70 give π × 35² × 70 / 1000 ≈ 269.39 cm³; z stays 0 and plays no
        // part.
        EXPECT_NEAR(measure.PatternVolume[c], 269.39, 0.005);
    }
}

TEST(MeasureEdits, GeneralParametersChangeOnlyWhatIsGivenAndTheModelOnlyWithoutAStandard) {
    TMeasureResult measure = MeasuredCubes();
    // Fields not named in the designated initializer stay unset, and unset fields leave the record
    // alone.
    ApplyGeneralParameters(measure, {.ConcreteKind = 2});
    EXPECT_EQ(measure.ConcreteKind, 2);
    EXPECT_EQ(measure.GeometryKind, Cube100);
    EXPECT_EQ(measure.PatternVolume[2], 1004.9);

    // A physical standard: the record has no model to change.
    ApplyGeneralParameters(measure, {.GeometryKind = Cylinder70, .ModelCoefficients = ModelCoefficientSet{9, 9, 9, 9}});
    EXPECT_EQ(measure.ModelCoefficients, (std::array<double, ModelCoefficientCount>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(measure.ConcreteKind, 2);
    // The geometry part of the same edit still applies and resets the dimensions; only the
    // coefficients are dropped.
    EXPECT_EQ(measure.PatternDimensions[0], (Dimensions{70.0, 70.0, 0.0}));

    measure.StandardPattern = 32;  // model 2
    // Four values overwrite indices 0..3, and 5 and 6 stay at indices 4 and 5.
    ApplyGeneralParameters(measure, {.ModelCoefficients = ModelCoefficientSet{0.5, -1, 2e-3, 7}});
    // The start time and value of the model are measured, not entered.
    EXPECT_EQ(measure.ModelCoefficients, (std::array<double, ModelCoefficientCount>{0.5, -1, 2e-3, 7, 5, 6}));
}

TEST(MeasureEdits, ChannelPropertiesChangeTheirChannelOnlyAndTheVolumeFollowsTheDimensions) {
    TMeasureResult measure = MeasuredCubes();
    ApplyChannelProperties(
        measure, 1,
        {.PatternDimensions = Dimensions{100.0, 100.0, 50.0}, .PrimaryWeight = 2350.5, .PatternAge = "28 сут"});
    EXPECT_EQ(measure.PatternDimensions[1], (Dimensions{100.0, 100.0, 50.0}));
    // 100 × 100 × 50 mm³ = 500 cm³.
    EXPECT_EQ(measure.PatternVolume[1], 500.0);
    EXPECT_EQ(measure.PatternPrimaryWeight[1], 2350.5);
    EXPECT_EQ(measure.PatternSaturatedWeight[1], 0.0);
    EXPECT_EQ(PatternAgeText(measure.PatternAge[1]), "28 сут");
    // The first byte holds the length: '2', '8', the space and three Cyrillic letters make 6,
    // where UTF-8 would take 9.
    EXPECT_EQ(measure.PatternAge[1][0], 6);  // Windows-1251: one byte a letter

    for (std::size_t c : {0u, 2u}) {
        EXPECT_EQ(measure.PatternDimensions[c], (Dimensions{101.0, 99.0, 100.5}));
        EXPECT_EQ(measure.PatternVolume[c], 1004.9);
        EXPECT_EQ(measure.PatternPrimaryWeight[c], 0.0);
        EXPECT_EQ(measure.PatternAge[c][0], 0);
    }

    // Dimensions of a cylinder give a cylinder's volume: the record's geometry counts.
    measure.GeometryKind = Cylinder70;
    ApplyChannelProperties(measure, 2, {.PatternDimensions = Dimensions{70.0, 70.0, 70.0}, .SaturatedWeight = 2400.0});
    EXPECT_NEAR(measure.PatternVolume[2], 269.39, 0.005);
    EXPECT_EQ(measure.PatternSaturatedWeight[2], 2400.0);
    EXPECT_EQ(measure.PatternPrimaryWeight[2], 0.0);
    // The age set on index 1 by the first edit survives this edit of index 2.
    EXPECT_EQ(PatternAgeText(measure.PatternAge[1]), "28 сут");
}

// Nothing of a refused edit is applied, and the reason names the value.
TEST(MeasureEdits, ValuesNoRealSpecimenHasAreRefused) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::int32_t Geometry;
        ChannelPropertiesEdit Edit;
        const char* Reason;
    };
    // 1e200 cubed overflows to infinity and 1e-200 cubed underflows to zero, so both are refused
    // as a volume even though each dimension alone is finite and positive. Zero, negative, NaN and
    // infinite values are named along with the value.
    const Case cases[] = {
        {Cube100, {.PatternDimensions = Dimensions{1e200, 1e200, 1e200}, .PrimaryWeight = 2400.0}, "объём"},
        {Cube100, {.PatternDimensions = Dimensions{100.0, 0.0, 100.0}}, "размер y = 0"},
        {Cube100, {.PatternDimensions = Dimensions{100.0, 100.0, nan}}, "размер z = nan"},
        {Cylinder70, {.PatternDimensions = Dimensions{-70.0, 70.0, 0.0}}, "размер d = -70"},
        {Cylinder70, {.PatternDimensions = Dimensions{70.0, 70.0, infinity}}, "размер z = inf"},
        {Cube100, {.PatternDimensions = Dimensions{1e-200, 1e-200, 1e-200}}, "объём"},
        {Cube100, {.PrimaryWeight = infinity}, "вес исходный = inf"},
        {Cube100, {.SaturatedWeight = -1.0}, "вес насыщенный = -1"},
        {Cube100, {.PatternDimensions = Dimensions{100.0, 100.0, 100.0}, .PatternAge = "28 ✓"}, "«✓»"},
    };
    for (const Case& refused : cases) {
        TMeasureResult measure = MeasuredCubes();
        measure.GeometryKind = refused.Geometry;
        // The copy lets each field be compared after the refusal. Nothing partial may be written,
        // not even the 2400 weight in the first case.
        const TMeasureResult before = measure;
        try {
            ApplyChannelProperties(measure, 1, refused.Edit);
            ADD_FAILURE() << "accepted: " << refused.Reason;
        } catch (const EditRefused& error) {
            EXPECT_NE(std::string(error.what()).find(refused.Reason), std::string::npos) << error.what();
            // Index 1 is reported 1-based, as channel 2.
            EXPECT_EQ(std::string(error.what()).rfind("Канал 2: ", 0), 0u) << error.what();
        }
        EXPECT_EQ(measure.PatternDimensions, before.PatternDimensions);
        EXPECT_EQ(measure.PatternVolume, before.PatternVolume);
        EXPECT_EQ(measure.PatternPrimaryWeight, before.PatternPrimaryWeight);
        EXPECT_EQ(measure.PatternAge, before.PatternAge);
    }

    // A cylinder's z plays no part; 0 stands for a mass not weighed.
    TMeasureResult measure = MeasuredCubes();
    measure.GeometryKind = Cylinder70;
    EXPECT_NO_THROW(ApplyChannelProperties(
        measure, 1, {.PatternDimensions = Dimensions{70.0, 70.0, 0.0}, .PrimaryWeight = 0.0, .SaturatedWeight = 0.0}));
}

TEST(MeasureEdits, StoredTextRefusalNamesEachMissingCharacterOnce) {
    // ✓ occurs twice but is named once, and the characters follow their first appearance. µ and €
    // exist in Windows-1251 and pass.
    EXPECT_EQ(StoredTextRefusal("µ ✓ 日本 € ✓", "Комментарий"),
              "Комментарий не может содержать «✓», «日», «本»: в проекте текст хранится в кодировке Windows-1251, "
              "где этих знаков нет");
    // An empty result means the text is accepted.
    EXPECT_EQ(StoredTextRefusal("бетон № 5 — µ €", "Комментарий"), "");
}

TEST(MeasureEdits, WhatMayBeEdited) {
    TMeasureResult measure = MeasuredCubes();
    // Bits 0 and 1 put channels 1 and 2 in use, and StandardPattern 1 makes channel 1 the
    // standard.
    measure.ActiveChannels = 3;  // channel 3 unused
    EXPECT_TRUE(CanEditGeneralParameters(measure));
    EXPECT_FALSE(HasEditableModel(measure));
    EXPECT_FALSE(CanEditChannelProperties(measure, 0));  // the standard's channel
    EXPECT_TRUE(CanEditChannelProperties(measure, 1));
    EXPECT_FALSE(CanEditChannelProperties(measure, 2));
    EXPECT_FALSE(CanEditChannelProperties(measure, -1));
    EXPECT_FALSE(CanEditChannelProperties(measure, 3));

    measure.ActiveChannels = 1;  // the standard alone
    EXPECT_FALSE(CanEditGeneralParameters(measure));

    // 5 sets bits 0 and 2, so indices 0 and 2 are concrete under the model and index 1 is not in
    // use.
    measure.ActiveChannels = 5;
    measure.StandardPattern = 16;  // model 1: every active channel is concrete
    EXPECT_TRUE(HasEditableModel(measure));
    EXPECT_TRUE(CanEditChannelProperties(measure, 0));
    EXPECT_FALSE(CanEditChannelProperties(measure, 1));
    EXPECT_TRUE(CanEditChannelProperties(measure, 2));
}

}  // namespace
}  // namespace zemvalkorta
