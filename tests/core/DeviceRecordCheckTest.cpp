/*
 * Checks that DeviceRecordFault accepts a freshly downloaded record and names the bad field of a
 * damaged one, and that decoding a stored image refuses such a record. Each case damages one field
 * of the same valid record and checks the fault text as a prefix of the message.
 */
#include "core/DeviceRecordCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/StoredDateTime.h"

namespace zemvalkorta {
namespace {

// All three channels, standard in channel 2: ten curves of 100 samples.
TMeasureResult Downloaded() {
    TMeasureResult m;
    m.MeasureDate = StoredDateTime(std::chrono::year{2024} / 3 / 5, std::chrono::hours{9});
    m.ActiveChannels = 7;
    m.StandardPattern = 2;
    m.Period = 20;
    m.PointCount = 100;
    // Duration covers the 99 intervals between 100 samples at a 20 s period.
    m.Duration = 99 * 20;
    m.Curves.assign(10, Curve(100, 0.5f));
    return m;
}

TEST(DeviceRecordCheck, FieldsNoInstrumentSendsAreNamed) {
    struct Case {
        const char* Fault;
        std::function<void(TMeasureResult&)> Damage;
    };
    // A trailing space marks that more text follows the value. 36526.0 is midnight of 2000-01-01
    // in the stored day count, so 1/86400 less is one second earlier. StandardPattern 32 makes all
    // three channels concrete, at 4 curves each.
    const Case cases[] = {
        {"point count 774778414 ", [](TMeasureResult& m) { m.PointCount = 774778414; }},
        {"point count 4321 ", [](TMeasureResult& m) { m.PointCount = 4321; }},
        {"sampling period 0 s", [](TMeasureResult& m) { m.Period = 0; }},
        {"sampling period 3601 s", [](TMeasureResult& m) { m.Period = 3601; }},
        {"duration 4294967295 s", [](TMeasureResult& m) { m.Duration = 4294967295u; }},
        {"date 1900-01-01T00:00:00 ", [](TMeasureResult& m) { m.MeasureDate = 2.0; }},
        {"date 1999-12-31T23:59:59 ", [](TMeasureResult& m) { m.MeasureDate = 36526.0 - 1.0 / 86400.0; }},
        {"date 2256-01-01T00:00:00 ",
         [](TMeasureResult& m) { m.MeasureDate = StoredDateTime(std::chrono::year{2256} / 1 / 1, {}); }},
        {"date nan ", [](TMeasureResult& m) { m.MeasureDate = std::numeric_limits<double>::quiet_NaN(); }},
        {"9 curves where its channels own 10", [](TMeasureResult& m) { m.Curves.pop_back(); }},
        {"10 curves where its channels own 12", [](TMeasureResult& m) { m.StandardPattern = 32; }},
    };
    EXPECT_EQ(DeviceRecordFault(Downloaded()), "");
    for (const Case& damaged : cases) {
        TMeasureResult m = Downloaded();
        damaged.Damage(m);
        // rfind at position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(DeviceRecordFault(m).rfind(damaged.Fault, 0), 0u) << DeviceRecordFault(m);
    }
    // The fallback date of a header with an invalid date is one an instrument sends.
    TMeasureResult fallback = Downloaded();
    fallback.MeasureDate = StoredDateTime(std::chrono::year{2000} / 1 / 1, std::chrono::hours{1});
    fallback.PointCount = 4320;
    fallback.Period = 3600;
    // The fallback uses the limits themselves, 4320 points and a 3600 s period; the cases above
    // show 4321 and 3601 failing.
    fallback.Duration = 4320u * 3600u;
    fallback.Curves.assign(10, Curve(4320, 0.5f));
    EXPECT_EQ(DeviceRecordFault(fallback), "");
}

TEST(DeviceRecordCheck, AStoredImageIsRefusedWithItsReason) {
    TMeasureResult m = Downloaded();
    m.PointCount = 774778414;
    m.Curves.clear();
    TMeasureResult target = Downloaded();
    try {
        DecodeStoredMeasure(EncodeMeasure(m), target);
        ADD_FAILURE() << "accepted";
    } catch (const ImageError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the stored image cannot come from the instrument: point count 774778414 (the instrument sends "
                  "1..4320)");
    }
    // The refused decode leaves the target without the ten curves it held.
    EXPECT_TRUE(target.Curves.empty());
    EXPECT_EQ(DecodeStoredMeasure(EncodeMeasure(Downloaded())).Curves.size(), 10u);
}

}  // namespace
}  // namespace zemvalkorta
