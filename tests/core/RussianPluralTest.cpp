// Counted nouns in the three Russian forms, the teens and the large counts included.

#include <gtest/gtest.h>

#include "core/RussianPlural.h"

namespace zemvalkorta::test {
namespace {

// The form goes by the last two digits: 11 to 14 take the many form; otherwise a last digit of 1
// takes the one form and 2 to 4 the few form. So 111 and 112 differ from 101 and 1003.
TEST(RussianPlural, FormFollowsTheLastDigitsAndTheTeens) {
    const struct {
        long long Count;
        const char* Text;
    } cases[] = {{0, "0 измерений"},     {1, "1 измерение"},     {2, "2 измерения"},     {4, "4 измерения"},
                 {5, "5 измерений"},     {6, "6 измерений"},     {11, "11 измерений"},   {12, "12 измерений"},
                 {14, "14 измерений"},   {21, "21 измерение"},   {22, "22 измерения"},   {25, "25 измерений"},
                 {101, "101 измерение"}, {111, "111 измерений"}, {112, "112 измерений"}, {1003, "1003 измерения"}};
    for (const auto& one : cases) EXPECT_EQ(CountedNoun(one.Count, MeasurementNoun), one.Text) << one.Count;
    // 4321 ends in 21, so it takes the one form.
    EXPECT_EQ(CountedNoun(4321, LineNoun), "4321 строка");
    EXPECT_EQ(CountedNoun(3, FileNoun), "3 файла");
}

}  // namespace
}  // namespace zemvalkorta::test
