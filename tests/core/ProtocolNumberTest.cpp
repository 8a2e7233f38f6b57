/*
 * Checks how a protocol pattern expands its {n}, {yy} and {yyyy} fields, which patterns are
 * refused, and how the next sequence number follows from the numbers already issued in the same
 * year.
 */
#include <gtest/gtest.h>

#include "core/ProtocolNumber.h"

namespace zemvalkorta {
namespace {

TEST(ProtocolNumber, PatternFieldsExpandAndOtherTextStays) {
    EXPECT_EQ(ExpandProtocolNumber("", 7, 2026), "7/2026");
    EXPECT_EQ(ExpandProtocolNumber("{n}/{yyyy}", 12, 2027), "12/2027");
    EXPECT_EQ(ExpandProtocolNumber("ИЛ-{yy}-{n}", 3, 2005), "ИЛ-05-3");
    // An unknown field and an unclosed brace are copied as written.
    EXPECT_EQ(ExpandProtocolNumber("{n}{x}{", 1, 2026), "1{x}{");
    EXPECT_FALSE(ProtocolPatternRefusal("ПИ {n}").has_value());
    EXPECT_FALSE(ProtocolPatternRefusal("").has_value());
    EXPECT_TRUE(ProtocolPatternRefusal("ПИ/{yyyy}").has_value());
}

TEST(ProtocolNumber, SequenceCountsWithinEachYear) {
    const std::vector<IssuedSequence> issued{{2025, 1}, {2025, 2}, {2025, 41}, {2026, 1}, {2026, 3}};
    EXPECT_EQ(NextProtocolSequence({}, 2026), 1);
    EXPECT_EQ(NextProtocolSequence(issued, 2025), 42);
    // The highest number of the year plus one: 2026 holds 1 and 3, so the next is 4, and the gap
    // at 2 stays unfilled.
    EXPECT_EQ(NextProtocolSequence(issued, 2026), 4);
    EXPECT_EQ(NextProtocolSequence(issued, 2027), 1);
}

}  // namespace
}  // namespace zemvalkorta
