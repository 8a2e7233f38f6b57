/*
 * Keeps the register of issued protocols in two database tables: one row per protocol and one row
 * per covered measurement with its record digest at issue time. Prepare creates whichever of the
 * tables is missing. Issue picks the year's next sequence and the next key, then stores the
 * protocol and its measurements. RecordPdf adds the PDF digest afterwards. Read compares each
 * stored digest with a fresh digest of the measurement record, so a protocol shows as changed once
 * a record it covers is edited or deleted. Replaced uses that to find the protocols a new issue
 * supersedes, and the local-time helpers format issue times for the operator.
 */
#include "storage/ProtocolRegister.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <set>

#include "core/ProtocolNumber.h"
#include "core/StoredDateTime.h"
#include "storage/StoredRecordDigests.h"

namespace zemvalkorta {

namespace {

// Name is looked up among the existing relations, and Statement is run only when that name is
// absent.
struct SchemaObject {
    const char* Name;
    const char* Statement;
};

// In the order they depend on each other. Texts are UTF-8 in binary blobs, as
// the history keeps its operator's name: the connection's character set is
// ASCII.
constexpr SchemaObject RegisterSchema[] = {
    {"PROTOCOL_REGISTER_TABLE",
     "CREATE TABLE PROTOCOL_REGISTER_TABLE(PROTOCOL_REGISTER_TABLE_PK INTEGER NOT NULL,PROTOCOL_NUMBER BLOB SUB_TYPE "
     "0 SEGMENT SIZE 256 NOT NULL,ISSUE_YEAR INTEGER NOT NULL,ISSUE_SEQUENCE INTEGER NOT NULL,ISSUE_TIME TIMESTAMP NOT "
     "NULL,LOGIN_NAME BLOB SUB_TYPE 0 SEGMENT SIZE 256,OPERATOR_NAME BLOB SUB_TYPE 0 SEGMENT SIZE 256,CUSTOMER BLOB "
     "SUB_TYPE 0 SEGMENT SIZE 256,OBJECT_NAME BLOB SUB_TYPE 0 SEGMENT SIZE 256,PDF_SHA256 VARCHAR(64),PRIMARY KEY "
     "(PROTOCOL_REGISTER_TABLE_PK),UNIQUE (ISSUE_YEAR, ISSUE_SEQUENCE));"},
    {"PROTOCOL_MEASURE_TABLE",
     "CREATE TABLE PROTOCOL_MEASURE_TABLE(PROTOCOL_REGISTER_TABLE_PK INTEGER NOT NULL,MEASURE_RESULT_TABLE_PK INTEGER "
     "NOT NULL,REPORT_ORDER INTEGER NOT NULL,MEASURE_DATE TIMESTAMP,MEASURE_NUMBER INTEGER,RECORD_SHA256 VARCHAR(64) "
     "NOT NULL,PRIMARY KEY (PROTOCOL_REGISTER_TABLE_PK, MEASURE_RESULT_TABLE_PK),FOREIGN KEY "
     "(PROTOCOL_REGISTER_TABLE_PK) REFERENCES PROTOCOL_REGISTER_TABLE(PROTOCOL_REGISTER_TABLE_PK));"},
};

// Both register tables start with PROTOCOL_, so this one query lists whichever of them exist.
const char* const SchemaObjectsQuery =
    "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'PROTOCOL_'";

// Ordered by key, which Issue hands out increasing, so the last row is the newest protocol;
// Replaced relies on this order.
const char* const SelectProtocols =
    "SELECT PROTOCOL_REGISTER_TABLE_PK, PROTOCOL_NUMBER, ISSUE_YEAR, ISSUE_SEQUENCE, ISSUE_TIME, LOGIN_NAME,\n"
    "  OPERATOR_NAME, CUSTOMER, OBJECT_NAME, PDF_SHA256\n"
    "FROM PROTOCOL_REGISTER_TABLE ORDER BY PROTOCOL_REGISTER_TABLE_PK";
// REPORT_ORDER keeps the measurements of a protocol in the order they were requested at issue.
const char* const SelectProtocolMeasures =
    "SELECT PROTOCOL_REGISTER_TABLE_PK, MEASURE_RESULT_TABLE_PK, MEASURE_DATE, MEASURE_NUMBER, RECORD_SHA256\n"
    "FROM PROTOCOL_MEASURE_TABLE ORDER BY PROTOCOL_REGISTER_TABLE_PK, REPORT_ORDER";
const char* const SelectSequences =
    "SELECT ISSUE_YEAR, ISSUE_SEQUENCE FROM PROTOCOL_REGISTER_TABLE WHERE ISSUE_YEAR = ?";
const char* const SelectLastPk = "SELECT MAX(PROTOCOL_REGISTER_TABLE_PK) FROM PROTOCOL_REGISTER_TABLE";
const char* const InsertProtocol =
    "INSERT INTO PROTOCOL_REGISTER_TABLE(PROTOCOL_REGISTER_TABLE_PK, PROTOCOL_NUMBER, ISSUE_YEAR, ISSUE_SEQUENCE,\n"
    "  ISSUE_TIME, LOGIN_NAME, OPERATOR_NAME, CUSTOMER, OBJECT_NAME)\n"
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const InsertMeasure =
    "INSERT INTO PROTOCOL_MEASURE_TABLE(PROTOCOL_REGISTER_TABLE_PK, MEASURE_RESULT_TABLE_PK, REPORT_ORDER,\n"
    "  MEASURE_DATE, MEASURE_NUMBER, RECORD_SHA256)\n"
    "VALUES(?, ?, ?, ?, ?, ?)";
const char* const SelectMeasureRow =
    "SELECT MEASURE_DATE, MEASURE_NUMBER FROM MEASURE_RESULT_TABLE WHERE MEASURE_RESULT_TABLE_PK = ?";
// The IS NULL condition lets only the first digest be stored; a later call matches no row and
// leaves the first value in place.
const char* const UpdatePdf =
    "UPDATE PROTOCOL_REGISTER_TABLE SET PDF_SHA256 = ? WHERE PROTOCOL_REGISTER_TABLE_PK = ? AND PDF_SHA256 IS NULL";

// Drops the blanks that pad fixed-width values, such as the relation names from the system table,
// so they compare equal to the plain names.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// An empty text is stored as NULL; Read's text helper turns NULL back into "", so empty values
// read back unchanged.
FieldValue NullIfEmpty(const std::string& text) {
    if (text.empty()) return std::monostate{};
    return text;
}

// Milliseconds are cut down to whole seconds before conversion. A failed conversion gives nullopt,
// which the callers below turn into "" or 0.
std::optional<std::tm> LocalTime(double utc) {
    const auto milliseconds = MillisecondsSince1970(utc);
    const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(milliseconds).count();
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    return local;
}

// Pads only with one zero: 7 gives "07" and 12 gives "12".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// False for a protocol with no measurements; true as soon as any one measurement no longer matches
// its digest.
bool IssuedProtocol::ChangedAfterIssue() const {
    return std::any_of(Measures.begin(), Measures.end(),
                       [](const ProtocolMeasure& measure) { return !measure.Unchanged; });
}

// Counts the PROTOCOL_ relations and compares that count with the number of schema entries.
bool ProtocolRegister::Exists() { return session_.Select(SchemaObjectsQuery).Rows.size() >= std::size(RegisterSchema); }

// Starts a transaction only before the first missing table, and commits only if something was
// created, so an existing register costs just the one query. The array order creates the register
// table before the table whose foreign key refers to it.
void ProtocolRegister::Prepare() {
    std::set<std::string> present;
    for (const auto& row : session_.Select(SchemaObjectsQuery).Rows) present.insert(TrimRight(AsText(row.at(0))));
    bool made = false;
    for (const SchemaObject& object : RegisterSchema) {
        if (present.count(object.Name) != 0) continue;
        if (!made) session_.StartTransaction();
        session_.Execute(object.Statement);
        made = true;
    }
    if (made) session_.CommitRetaining();
}

// Reads every protocol, or only the one with key onePk, with its measurements. Returns an empty
// list when the register does not exist yet.
std::vector<IssuedProtocol> ProtocolRegister::Read(const std::optional<std::int64_t>& onePk) {
    std::vector<IssuedProtocol> protocols;
    if (!Exists()) return protocols;
    // A non-blob or NULL field gives "". Blob bytes are taken as the UTF-8 text they were stored
    // as.
    const auto text = [this](const FieldValue& value) -> std::string {
        const auto* blob = std::get_if<BlobField>(&value);
        if (blob == nullptr || !blob->Stored) return {};
        const ByteArray bytes = session_.ReadBlob(*blob->Stored);
        return {bytes.begin(), bytes.end()};
    };
    std::map<std::int64_t, std::size_t> byPk;
    for (const auto& row : session_.Select(SelectProtocols).Rows) {
        IssuedProtocol protocol;
        protocol.Pk = AsInteger(row.at(0));
        // The filtered-out protocols never enter byPk, so their measurement rows are skipped
        // further down.
        if (onePk && *onePk != protocol.Pk) continue;
        protocol.Number = text(row.at(1));
        protocol.Year = static_cast<int>(AsInteger(row.at(2)));
        protocol.Sequence = static_cast<int>(AsInteger(row.at(3)));
        protocol.IssueTimeUtc = DateTimeFromTimeStamp(AsTimeStamp(row.at(4)));
        protocol.Login = text(row.at(5));
        protocol.OperatorName = text(row.at(6));
        protocol.Customer = text(row.at(7));
        protocol.Object = text(row.at(8));
        if (!IsNull(row.at(9))) {
            Sha256 digest{};
            if (!ParseHexDigest(TrimRight(AsText(row.at(9))), digest))
                throw DatabaseError("Damaged PDF digest in the register of protocols");
            protocol.PdfDigest = digest;
        }
        // Maps each protocol's key to its place in the result, so measurement rows, which arrive
        // sorted by protocol, can be attached to it.
        byPk.emplace(protocol.Pk, protocols.size());
        protocols.push_back(std::move(protocol));
    }
    const QueryResult measureRows = session_.Select(SelectProtocolMeasures);
    // Only the records the register names are read and digested, each once.
    std::map<std::int64_t, std::optional<Sha256>> current;
    for (const auto& row : measureRows.Rows) {
        const std::int64_t pk = AsInteger(row.at(1));
        if (current.count(pk) != 0) continue;
        const auto digests = ReadStoredRecordDigests(session_, pk);
        // The one-row query gives at most one entry. An empty result means the record is gone,
        // which is kept as nullopt.
        current[pk] = digests.empty() ? std::nullopt : std::optional<Sha256>(digests.begin()->second.Record);
    }
    for (const auto& row : measureRows.Rows) {
        const auto found = byPk.find(AsInteger(row.at(0)));
        if (found == byPk.end()) continue;
        ProtocolMeasure measure;
        measure.MeasurePk = AsInteger(row.at(1));
        if (!IsNull(row.at(2))) measure.MeasureDate = DateTimeFromTimeStamp(AsTimeStamp(row.at(2)));
        if (!IsNull(row.at(3))) measure.MeasureNumber = static_cast<std::int32_t>(AsInteger(row.at(3)));
        if (!ParseHexDigest(TrimRight(AsText(row.at(4))), measure.RecordDigest))
            throw DatabaseError("Damaged record digest in the register of protocols");
        // Every key is already in current from the loop above, so this lookup never adds an entry.
        const std::optional<Sha256>& stored = current[measure.MeasurePk];
        // Unchanged only when the record still exists and its present digest equals the one taken
        // at issue.
        measure.Unchanged = stored && *stored == measure.RecordDigest;
        protocols[found->second].Measures.push_back(measure);
    }
    return protocols;
}

std::vector<IssuedProtocol> ProtocolRegister::Protocols() { return Read(std::nullopt); }

// Returns, in key order and each once, the protocols that the given measurements would replace.
// For each measurement only its newest protocol is checked: if measurement 5 is in protocols 1 and
// 3 and has changed, only protocol 3 is returned.
std::vector<IssuedProtocol> ProtocolRegister::Replaced(const std::vector<std::int64_t>& measurePks) {
    const std::vector<IssuedProtocol> protocols = Protocols();
    std::set<std::int64_t> replaced;
    for (std::int64_t pk : measurePks) {
        // The latest protocol of the measurement speaks for it; an older one
        // was replaced by it already.
        for (auto protocol = protocols.rbegin(); protocol != protocols.rend(); ++protocol) {
            const auto measure = std::find_if(protocol->Measures.begin(), protocol->Measures.end(),
                                              [pk](const ProtocolMeasure& m) { return m.MeasurePk == pk; });
            if (measure == protocol->Measures.end()) continue;
            // An unchanged measurement replaces nothing: its latest protocol still describes it.
            if (!measure->Unchanged) replaced.insert(protocol->Pk);
            break;
        }
    }
    std::vector<IssuedProtocol> found;
    for (const IssuedProtocol& protocol : protocols)
        if (replaced.count(protocol.Pk) != 0) found.push_back(protocol);
    return found;
}

// Only reads: it shows the number that would be issued next. With no register yet, the sequence is
// computed from an empty list.
std::string ProtocolRegister::NextNumber(const std::string& pattern, int year) {
    std::vector<IssuedSequence> issued;
    if (Exists())
        for (const auto& row : session_.Select(SelectSequences, {std::int64_t{year}}).Rows)
            issued.push_back({static_cast<int>(AsInteger(row.at(0))), static_cast<int>(AsInteger(row.at(1)))});
    return ExpandProtocolNumber(pattern, NextProtocolSequence(issued, year), year);
}

// Reads from and writes to the register tables directly, so Prepare must have created them before
// this is called.
IssuedProtocol ProtocolRegister::Issue(const ProtocolRequest& request, TimeStamp issueTimeUtc, int year) {
    // Checked before anything is read or written.
    if (request.MeasurePks.empty()) throw DatabaseError("A protocol must cover at least one measurement");
    std::vector<IssuedSequence> issued;
    for (const auto& row : session_.Select(SelectSequences, {std::int64_t{year}}).Rows)
        issued.push_back({static_cast<int>(AsInteger(row.at(0))), static_cast<int>(AsInteger(row.at(1)))});
    IssuedProtocol protocol;
    protocol.Year = year;
    protocol.Sequence = NextProtocolSequence(issued, year);
    protocol.Number = ExpandProtocolNumber(request.NumberPattern, protocol.Sequence, year);
    protocol.IssueTimeUtc = DateTimeFromTimeStamp(issueTimeUtc);
    protocol.Login = request.Operator.Login;
    protocol.OperatorName = request.Operator.Name;
    protocol.Customer = request.Customer;
    protocol.Object = request.Object;
    // One program holds the project at a time (its lock), so the next key
    // cannot be taken meanwhile; the primary key would refuse it anyway.
    const FieldValue last = session_.Select(SelectLastPk).Rows.at(0).at(0);
    // The next key is the highest existing key plus one, or 1 in an empty register.
    protocol.Pk = IsNull(last) ? 1 : AsInteger(last) + 1;
    // PDF_SHA256 is left out, so it stays NULL until RecordPdf fills it.
    session_.Execute(InsertProtocol, {protocol.Pk, protocol.Number, std::int64_t{year}, std::int64_t{protocol.Sequence},
                                      issueTimeUtc, NullIfEmpty(protocol.Login), NullIfEmpty(protocol.OperatorName),
                                      NullIfEmpty(protocol.Customer), NullIfEmpty(protocol.Object)});
    std::int64_t order = 0;
    for (std::int64_t pk : request.MeasurePks) {
        const auto digests = ReadStoredRecordDigests(session_, pk);
        const QueryResult row = session_.Select(SelectMeasureRow, {pk});
        // A key with no measurement row, or no record to digest, stops the issue with an error
        // naming the key.
        if (digests.empty() || row.Rows.empty())
            throw DatabaseError("Measurement " + std::to_string(pk) + " is not stored in the project");
        ProtocolMeasure measure;
        measure.MeasurePk = pk;
        measure.RecordDigest = digests.begin()->second.Record;
        const FieldValue& date = row.Rows[0].at(0);
        const FieldValue& number = row.Rows[0].at(1);
        if (!IsNull(date)) measure.MeasureDate = DateTimeFromTimeStamp(AsTimeStamp(date));
        if (!IsNull(number)) measure.MeasureNumber = static_cast<std::int32_t>(AsInteger(number));
        // The pre-increment numbers the measurements 1, 2, 3 in request order. Date and number are
        // passed as read, so NULL stays NULL in the register.
        session_.Execute(InsertMeasure, {protocol.Pk, pk, ++order, date, number, HexText(measure.RecordDigest)});
        protocol.Measures.push_back(measure);
    }
    return protocol;
}

void ProtocolRegister::RecordPdf(std::int64_t protocolPk, const Sha256& pdf) {
    session_.Execute(UpdatePdf, {HexText(pdf), protocolPk});
}

// Gives "" for no protocols. Otherwise it uses the singular or plural word, then each protocol as
// "№ N от DD.MM.YYYY", separated by ", ".
std::string ReplacementText(const std::vector<IssuedProtocol>& replaced) {
    if (replaced.empty()) return {};
    std::string text = replaced.size() == 1 ? "Взамен протокола" : "Взамен протоколов";
    for (std::size_t index = 0; index < replaced.size(); ++index) {
        text += index == 0 ? " № " : ", № ";
        text += replaced[index].Number + " от " + LocalDateText(replaced[index].IssueTimeUtc);
    }
    return text;
}

std::string LocalDateText(double utc) {
    const auto local = LocalTime(utc);
    if (!local) return {};
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
    return TwoDigits(local->tm_mday) + "." + TwoDigits(local->tm_mon + 1) + "." + std::to_string(local->tm_year + 1900);
}

std::string LocalDateTimeText(double utc) {
    const auto local = LocalTime(utc);
    if (!local) return {};
    return LocalDateText(utc) + " " + TwoDigits(local->tm_hour) + ":" + TwoDigits(local->tm_min) + ":" +
           TwoDigits(local->tm_sec);
}

}  // namespace zemvalkorta

namespace zemvalkorta {

// Returns 0 when the local time cannot be worked out.
int LocalYear(double utc) {
    const auto local = LocalTime(utc);
    return local ? local->tm_year + 1900 : 0;
}

// Drops the fraction of a second, then turns whole seconds into ticks with TicksPerDay / 86400
// ticks per second.
TimeStamp NowUtcTimeStamp() {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    return TimeStamp{SecondsSinceOrigin(now).count() * (TicksPerDay / 86400)};
}

}  // namespace zemvalkorta
