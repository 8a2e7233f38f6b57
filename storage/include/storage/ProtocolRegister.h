#pragma once

// The register of issued test protocols, kept in tables of its own in the
// project file, made when the first protocol is issued (a program that knows
// nothing of them still opens the file and ignores them):
//
// - PROTOCOL_REGISTER_TABLE: one row per issued protocol: its number and its
//   sequence within the year of issue, the UTC time of issue, the login and
//   the operator, the customer, the object, and the SHA-256 of the PDF file
//   it was written to, if it was;
// - PROTOCOL_MEASURE_TABLE: the measurements each protocol covers, each with
//   the digest of its stored record (StoredRecordDigest) at the time of issue.
//
// A protocol whose measurement's record no longer has the registered digest
// (amended or deleted since) is marked changed after issue; the next
// protocol of that measurement replaces it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Sha256.h"
#include "storage/FieldValue.h"
#include "storage/FirebirdSession.h"
#include "storage/MeasureHistory.h"

namespace zemvalkorta {

struct ProtocolMeasure {
    std::int64_t MeasurePk = 0;
    double MeasureDate = 0.0;  // the measurement's start, days since 1899-12-30
    std::int32_t MeasureNumber = 0;
    Sha256 RecordDigest{};
    // Read from the file: whether the measurement's record still has that digest.
    bool Unchanged = true;
};

struct IssuedProtocol {
    std::int64_t Pk = 0;
    std::string Number;
    int Year = 0;
    int Sequence = 0;
    double IssueTimeUtc = 0.0;  // days since 1899-12-30
    std::string Login;
    std::string OperatorName;
    std::string Customer;
    std::string Object;
    std::optional<Sha256> PdfDigest;
    std::vector<ProtocolMeasure> Measures;

    bool ChangedAfterIssue() const;
};

// What an issue records besides its number and time.
struct ProtocolRequest {
    OperatorIdentity Operator;
    std::string Customer;
    std::string Object;
    std::vector<std::int64_t> MeasurePks;  // in report order
    std::string NumberPattern;             // empty: the default
};

class ProtocolRegister {
public:
    explicit ProtocolRegister(FirebirdSession& session) : session_(session) {}

    // Whether the project has the register's tables.
    bool Exists();
    // Makes the tables a project lacks, committed on their own: the engine
    // takes rows into a table only once its making is committed.
    void Prepare();

    // Every protocol, oldest first, each measurement compared with its record
    // as the file holds it now.
    std::vector<IssuedProtocol> Protocols();
    // The protocols that the next protocol of these measurements replaces:
    // for each, its latest protocol, when the measurement was changed after it.
    std::vector<IssuedProtocol> Replaced(const std::vector<std::int64_t>& measurePks);
    // The number the next protocol of the year would get.
    std::string NextNumber(const std::string& pattern, int year);

    // Within the open transaction (TMainDataModule::WriteCommitted): takes the
    // year's next number and records the protocol with the digests of its
    // measurements' stored records. Prepare must have run. Throws
    // DatabaseError for a measurement that is not stored.
    IssuedProtocol Issue(const ProtocolRequest& request, TimeStamp issueTimeUtc, int year);
    // Within the open transaction: the digest of the PDF the protocol was
    // written to, unless one is recorded already.
    void RecordPdf(std::int64_t protocolPk, const Sha256& pdf);

private:
    std::vector<IssuedProtocol> Read(const std::optional<std::int64_t>& onePk);

    FirebirdSession& session_;
};

// "изменено после выдачи": what both listings of the register say of a
// protocol changed after issue.
inline constexpr const char* ChangedAfterIssueText = "изменено после выдачи";

// "Взамен протокола № N от dd.mm.yyyy" (issue date in local time), one
// protocol after another; empty for none.
std::string ReplacementText(const std::vector<IssuedProtocol>& replaced);

// "dd.mm.yyyy" in local time of a UTC time in days since 1899-12-30.
std::string LocalDateText(double utc);
// "dd.mm.yyyy hh:mm:ss" in local time.
std::string LocalDateTimeText(double utc);
// The year of a UTC time in local time: the year a protocol is counted in.
int LocalYear(double utc);
// Now, to the whole second, as the register records times.
TimeStamp NowUtcTimeStamp();

}  // namespace zemvalkorta
