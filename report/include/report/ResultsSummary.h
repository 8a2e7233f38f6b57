#pragma once

// The results summary of a project for spreadsheets and laboratory systems:
// one row per concrete specimen of every measurement, in list order, with the
// numbers as the report's table prints them and the measurement's last
// amendment beside them.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonText.h"
#include "core/MeasureHistoryText.h"
#include "core/MeasureResult.h"
#include "core/NumberFormat.h"

namespace zemvalkorta {

class TMainDataModule;

// A measurement as the summary needs it: the record (without its curves),
// its comment and the last entry of its history, if it has one.
struct SummaryMeasure {
    std::int64_t Pk = 0;
    TMeasureResult Measure{};
    std::string Comment{};  // UTF-8
    std::optional<MeasureAmendment> LastChange{};
};

// The measurements of the open project in list order, the cached changes
// included; rows without a record are left out. The current row is the same
// afterwards, and the list does not follow the walk.
std::vector<SummaryMeasure> ReadSummaryMeasures(TMainDataModule& module);

inline constexpr int SummaryColumnCount = 20;

// The columns that other tables (the protocol's cover) take over.
enum SummaryColumn : int {
    SummaryStart = 0,
    SummaryNumber = 1,
    SummaryChannel = 2,
    SummaryDeltaVolume = 10,
    SummaryTetta = 11,
    SummaryCycles = 12,
    SummaryGrade = 13,
    SummaryAverageGrade = 16,
};

// "Дата начала", "№ измерения", ... "Оператор".
const QStringList& SummaryHeaders();

enum class SummaryCellKind { Text, Number, Date };

struct SummaryCell {
    QString Text;  // as the report prints it; empty where the report leaves the line empty
    SummaryCellKind Kind = SummaryCellKind::Text;
    // Number: the value the text shows (rounded as shown); Date: days since
    // 1899-12-30 in local time, as spreadsheets count dates.
    double Value = 0.0;
    int Decimals = 0;
    // Date: whether the text shows seconds.
    bool Seconds = false;
};

using SummaryRow = std::array<SummaryCell, SummaryColumnCount>;

std::vector<SummaryRow> SummaryRows(const std::vector<SummaryMeasure>& measures, const FormatSettings& separators);

// An array of one object per row, keyed by the record's own names, with the
// values of `show --json` (one channel's item of the per-channel fields).
Json SummaryJson(const std::vector<SummaryMeasure>& measures);

}  // namespace zemvalkorta
