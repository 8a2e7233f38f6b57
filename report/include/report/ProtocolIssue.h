#pragma once

// A report that is a test protocol: its cover page from the lab's settings,
// the customer, the object and the register, and its issue when it is
// printed or saved: the year's next number on the cover, and the protocol in
// the register with the digests of its measurements' records and of the PDF.

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "report/ReportBuilder.h"
#include "report/ReportIssuer.h"
#include "report/ReportPage.h"
#include "storage/LaboratorySettings.h"
#include "storage/MainDataModuleUnit.h"
#include "storage/ProtocolRegister.h"

namespace zemvalkorta {

// A protocol that cannot be issued as things stand; the text is for the operator.
class ProtocolRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The digest of every stored measurement record by key, or of the one asked
// for, as the footers print it.
std::map<std::int64_t, QString> RecordDigestTexts(TMainDataModule& module,
                                                  std::optional<std::int64_t> onlyKey = std::nullopt);
// The first 16 digits of the digest of the history's last entry: what a
// report's appendix names the whole record by (`verify --against`). Empty
// without a history, or while changes are unsaved.
QString ChainDigestText(TMainDataModule& module);

// Sets the options for a protocol when the lab has a name: the cover with
// today's date, the number the next protocol would get and, once the
// measurements are known, the protocols it replaces. Without a lab name the
// options are left as they are.
void SetProtocolOptions(ReportOptions& options, TMainDataModule& module, const LaboratorySettings& laboratory,
                        const QString& customer, const QString& object, const QString& operatorName);

class ProtocolIssuer : public ReportIssuer {
public:
    // The pages must be the prepared report's and outlive the issuer.
    ProtocolIssuer(TMainDataModule& module, std::vector<ReportPage>& pages, ProtocolRequest request);

    // The first output issues the protocol; later ones put the same protocol
    // out again, and the first PDF among them has its digest recorded. A
    // project with unsaved changes is refused (ProtocolRefusal): the register
    // names the records as the file holds them.
    bool Issue(const ReportOutput& output) override;

    const std::optional<IssuedProtocol>& Issued() const { return issued_; }

private:
    TMainDataModule& module_;
    std::vector<ReportPage>& pages_;
    ProtocolRequest request_;
    std::optional<IssuedProtocol> issued_;
};

}  // namespace zemvalkorta
