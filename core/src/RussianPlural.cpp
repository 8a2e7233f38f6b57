/*
 * Chooses the Russian noun form for a count by its last digits and joins it after the number.
 */
#include "core/RussianPlural.h"

namespace zemvalkorta {

std::string_view RussianPluralForm(long long count, const RussianNoun& noun) {
    const unsigned long long magnitude =
        count < 0 ? 0ULL - static_cast<unsigned long long>(count) : static_cast<unsigned long long>(count);
    const unsigned long long lastTwo = magnitude % 100;
    const unsigned long long last = magnitude % 10;
    // Teens override the last digit: 112 gives Many, 21 One, 23 Few; negative counts use their
    // magnitude.
    if (lastTwo >= 11 && lastTwo <= 14) return noun.Many;
    if (last == 1) return noun.One;
    if (last >= 2 && last <= 4) return noun.Few;
    return noun.Many;
}

std::string CountedNoun(long long count, const RussianNoun& noun) {
    return std::to_string(count) + ' ' + std::string(RussianPluralForm(count, noun));
}

}  // namespace zemvalkorta
