/*
 * Builds protocol numbers from a pattern with {n}, {yyyy} and {yy} fields, refuses patterns that
 * lack {n}, and picks the next sequence number within a year.
 */
#include "core/ProtocolNumber.h"

#include <algorithm>
#include <cstddef>

namespace zemvalkorta {

namespace {

std::string TwoDigits(int value) {
    // Negative values work too: 2024 gives "24", 5 gives "05" and -7 gives "93".
    const int last = ((value % 100) + 100) % 100;
    return std::string(1, static_cast<char>('0' + last / 10)) + static_cast<char>('0' + last % 10);
}

}  // namespace

// The pattern is scanned left to right, inserted values are not scanned again, and all other text,
// stray braces included, is copied. Pattern "{n}/{yy}" with sequence 7 and year 2024 gives "7/24".
std::string ExpandProtocolNumber(std::string_view pattern, int sequence, int year) {
    if (pattern.empty()) pattern = DefaultProtocolNumberPattern;
    const std::pair<std::string_view, std::string> fields[] = {
        {"{n}", std::to_string(sequence)},
        {"{yyyy}", std::to_string(year)},
        {"{yy}", TwoDigits(year)},
    };
    std::string number;
    for (std::size_t at = 0; at < pattern.size();) {
        bool replaced = false;
        for (const auto& [name, value] : fields) {
            if (pattern.substr(at, name.size()) != name) continue;
            number += value;
            at += name.size();
            replaced = true;
            break;
        }
        if (!replaced) number += pattern[at++];
    }
    return number;
}

std::optional<std::string> ProtocolPatternRefusal(std::string_view pattern) {
    // An empty pattern is accepted because expansion falls back to the default.
    if (pattern.empty()) return std::nullopt;
    if (pattern.find("{n}") == std::string_view::npos)
        return "Шаблон номера должен содержать {n} — порядковый номер протокола в году.";
    return std::nullopt;
}

// Returns one more than the highest sequence issued in that year, or 1 when there is none; gaps
// are not reused.
int NextProtocolSequence(const std::vector<IssuedSequence>& issued, int year) {
    int highest = 0;
    for (const IssuedSequence& protocol : issued)
        if (protocol.Year == year) highest = std::max(highest, protocol.Sequence);
    return highest + 1;
}

}  // namespace zemvalkorta
