#pragma once

// What the preview asks before it puts a report out (printer, PDF, pictures):
// a report that is a test protocol is issued by being put out.

#include <QString>
#include <functional>
#include <optional>

namespace zemvalkorta {

struct ReportOutput {
    // Puts the pages out; false when it did not (refused, cancelled).
    std::function<bool()> Write;
    // The PDF file Write makes, when it makes one.
    std::optional<QString> PdfFile;
    // Takes back what Write wrote, when the issue fails after it.
    std::function<void()> Discard;
};

class ReportIssuer {
public:
    virtual ~ReportIssuer() = default;
    // Runs the output's Write as the issue: answers what Write answered, and
    // throws, with the output taken back, when the issue cannot be recorded.
    virtual bool Issue(const ReportOutput& output) = 0;
};

}  // namespace zemvalkorta
