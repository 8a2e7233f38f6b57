#pragma once

// The test protocol's cover page, printed before the appendices when the lab
// has a name: the lab's header, the protocol's number and date, the customer,
// the object and the method, a results table of every concrete specimen of
// the measurements covered, and the signature lines. A table too long for one
// page goes on over further pages; the closing lines end the last one.

#include <QString>
#include <vector>

#include "report/ReportPage.h"
#include "report/ReportTemplate.h"
#include "report/ResultsSummary.h"

namespace zemvalkorta {

// The longest customer or object a protocol takes (in characters).
inline constexpr int MaximumOrderTextLength = 200;

struct ProtocolCover {
    QString LabName;
    QString Address;
    QString CertificateNumber;
    QString CertificateDate;
    QString HeadName;
    QString Number;    // the number it is issued under (or, in a preview, would be)
    QString Date;      // dd.mm.yyyy
    QString Replaces;  // "Взамен протокола № ..." or empty
    QString Customer;
    QString Object;
    QString OperatorName;
};

inline const QString ProtocolCoverName = QStringLiteral("ProtocolCover");

// The cover's pages with every text in place, for the rows of the concrete
// specimens covered (SummaryRows of the measurements, in report order).
ReportTemplate ProtocolCoverReport(const ProtocolCover& cover, const std::vector<SummaryRow>& rows);

// Writes the number and date a protocol was issued under onto its cover pages
// (the pages of other templates are left alone).
void SetProtocolNumber(std::vector<ReportPage>& pages, const QString& number, const QString& date);

}  // namespace zemvalkorta
