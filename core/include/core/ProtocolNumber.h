#pragma once

// Numbers of issued test protocols: a pattern of the lab's choosing in which
// {n} is the protocol's sequence number within its year, counted afresh
// every year, and {yyyy} (or {yy}) the year of issue.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvalkorta {

inline constexpr std::string_view DefaultProtocolNumberPattern = "{n}/{yyyy}";

// The number of the sequence-th protocol of the year; an empty pattern is
// the default one. Braces that name nothing above stay as they are.
std::string ExpandProtocolNumber(std::string_view pattern, int sequence, int year);

// Why a pattern cannot number protocols (UTF-8, for the operator), or nothing:
// without {n} every protocol of a year would get the same number.
std::optional<std::string> ProtocolPatternRefusal(std::string_view pattern);

// A protocol already issued, as the numbering needs it.
struct IssuedSequence {
    int Year = 0;
    int Sequence = 0;
};

// One above the highest sequence issued in the year, 1 for a year's first.
int NextProtocolSequence(const std::vector<IssuedSequence>& issued, int year);

}  // namespace zemvalkorta
