#pragma once

// Counted nouns as Russian says them: 1 измерение, 2 измерения, 5 измерений,
// 11 измерений, 21 измерение.

#include <string>
#include <string_view>

namespace zemvalkorta {

// The three forms of a noun: after 1 (and 21, 31, ...), after 2-4 (and
// 22-24, ...), and after every other count (0, 5-20, 25-30, ...).
struct RussianNoun {
    std::string_view One;
    std::string_view Few;
    std::string_view Many;
};

inline constexpr RussianNoun MeasurementNoun{"измерение", "измерения", "измерений"};
inline constexpr RussianNoun LineNoun{"строка", "строки", "строк"};
inline constexpr RussianNoun FileNoun{"файл", "файла", "файлов"};

std::string_view RussianPluralForm(long long count, const RussianNoun& noun);
// The count and its noun: "6 измерений".
std::string CountedNoun(long long count, const RussianNoun& noun);

}  // namespace zemvalkorta
