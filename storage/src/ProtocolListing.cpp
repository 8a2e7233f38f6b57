/*
 * Turns issued protocols into display rows for a table and into a JSON array. ProtocolListRows
 * fills one ProtocolListRow per protocol, and ProtocolListRow::Cells returns its texts in the same
 * order as ProtocolListHeaders, so the two must change together. ProtocolsJson writes the same
 * protocols with raw values: UTC time, full hex digests and each measurement's stored key and
 * digest. Both read ChangedAfterIssue, which compares each recorded digest with the record as it
 * is now.
 */
#include "storage/ProtocolListing.h"

#include "core/MeasureHistoryText.h"
#include "core/RecordDigest.h"
#include "core/StoredDateTime.h"

namespace zemvalkorta {

namespace {

// Turns a text of the form YYYY-MM-DDTHH:MM:SS into "DD.MM.YYYY HH:MM" by fixed offsets, so
// measurement 12 shows as "№ 12 от DD.MM.YYYY HH:MM". A text shorter than 16 characters is shown
// as it is.
std::string MeasureText(const ProtocolMeasure& measure) {
    std::string date = DateTimeText(measure.MeasureDate);  // YYYY-MM-DDTHH:MM:SS
    std::string shown = date.size() >= 16 ? date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4) +
                                                " " + date.substr(11, 5)
                                          : date;
    return "№ " + std::to_string(measure.MeasureNumber) + " от " + shown;
}

}  // namespace

const std::vector<std::string>& ProtocolListHeaders() {
    // The mark second, where a narrow window still shows it.
    static const std::vector<std::string> headers = {"№ протокола", "Состояние", "Выдан",     "Оператор",
                                                     "Заказчик",    "Объект",    "Измерения", "PDF"};
    return headers;
}

// The order must match ProtocolListHeaders one for one, or cells land under the wrong heading.
std::vector<std::string> ProtocolListRow::Cells() const {
    return {Number, State, Issued, Operator, Customer, Object, Measures, Pdf};
}

// Returns one row per protocol, in the input order.
std::vector<ProtocolListRow> ProtocolListRows(const std::vector<IssuedProtocol>& protocols) {
    std::vector<ProtocolListRow> rows;
    rows.reserve(protocols.size());
    for (const IssuedProtocol& protocol : protocols) {
        ProtocolListRow row;
        row.Number = protocol.Number;
        row.Issued = LocalDateTimeText(protocol.IssueTimeUtc);
        row.Operator = OperatorText(protocol.Login, protocol.OperatorName);
        row.Customer = protocol.Customer;
        row.Object = protocol.Object;
        for (const ProtocolMeasure& measure : protocol.Measures) {
            // Puts one measurement on each line: the newline goes only between entries, so there
            // is no leading or trailing break.
            if (!row.Measures.empty()) row.Measures += "\n";
            row.Measures += MeasureText(measure);
        }
        // With no digest recorded yet, the PDF cell stays empty; otherwise it gets the short form
        // of the digest.
        if (protocol.PdfDigest) row.Pdf = ShortDigestText(*protocol.PdfDigest);
        // State is set only for a changed protocol; an unchanged one shows an empty cell.
        if (protocol.ChangedAfterIssue()) row.State = ChangedAfterIssueText;
        rows.push_back(std::move(row));
    }
    return rows;
}

Json ProtocolsJson(const std::vector<IssuedProtocol>& protocols) {
    Json array = Json::array();
    for (const IssuedProtocol& protocol : protocols) {
        Json item = Json::object();
        item["number"] = protocol.Number;
        item["year"] = protocol.Year;
        item["sequence"] = protocol.Sequence;
        // DateTimeText gives the time with no zone, so "Z" marks it as UTC, unlike the local time
        // shown in the list rows.
        item["issued_utc"] = DateTimeText(protocol.IssueTimeUtc) + "Z";
        item["login"] = protocol.Login;
        item["operator"] = protocol.OperatorName;
        item["customer"] = protocol.Customer;
        item["object"] = protocol.Object;
        // JSON null, not an empty string, when no PDF digest has been recorded.
        item["pdf_sha256"] = protocol.PdfDigest ? Json(HexText(*protocol.PdfDigest)) : Json(nullptr);
        item["changed_after_issue"] = protocol.ChangedAfterIssue();
        // The same condition as changed_after_issue, given as the text shown to the operator, or
        // "" otherwise.
        item["state"] = protocol.ChangedAfterIssue() ? ChangedAfterIssueText : "";
        Json measures = Json::array();
        for (const ProtocolMeasure& measure : protocol.Measures) {
            Json entry = Json::object();
            entry["MEASURE_RESULT_TABLE_PK"] = measure.MeasurePk;
            entry["MeasureDate"] = DateTimeText(measure.MeasureDate);
            entry["MeasureNumber"] = measure.MeasureNumber;
            entry["record_sha256"] = HexText(measure.RecordDigest);
            entry["unchanged"] = measure.Unchanged;
            measures.push_back(std::move(entry));
        }
        item["measures"] = std::move(measures);
        array.push_back(std::move(item));
    }
    return array;
}

}  // namespace zemvalkorta
