#pragma once

// What the window says of a check of the records against their history
// (core/HistoryChain.h): each finding in the operator's words, named by the
// measurement as the list shows it.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "core/HistoryChain.h"

namespace zemvalkorta {

QString FindingTextRu(const IntegrityFinding& finding);

// One line per finding; measureName names a measurement by its key (for
// example "12.02.2024 № 7"), or gives an empty text for one not in the list.
QStringList FindingLinesRu(const IntegrityReport& report, const std::function<QString(std::int64_t)>& measureName);

// The bar's sentence over the list, short for its narrow pane.
QString IntegritySummaryRu(const IntegrityReport& report);
// What "Подробнее…" says above the list of findings.
QString IntegrityExplanationRu();

}  // namespace zemvalkorta
