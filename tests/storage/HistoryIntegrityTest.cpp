// Changes made behind the program's back, with the engine's SQL through the
// client library as its own tool would send it: each shows in the check of
// the history, naming the measurement or the entry; honest amendments never do.
#include <gmock/gmock.h>

#include "ProjectFixture.h"
#include "core/HistoryChain.h"
#include "storage/HistoryIntegrity.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Optional;

class HistoryIntegrityTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        CreateAndOpen();
        for (int number = 1; number <= 3; ++number) module_.InsertMeasure(SampleMeasure(number, SampleDate(number)));
        module_.SaveChanges();
        module_.ResultDataSet().First();
        first_ = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
        // An amendment, so that the first measurement keeps a first stored record.
        module_.SetMeasureComment("партия 12");
        module_.PostChanges();
        module_.SaveChanges();
        module_.CloseProject();
        ASSERT_THAT(Findings(), IsEmpty());
    }

    // A fresh project again, for the next case of a group.
    void Restart() {
        ProjectTest::TearDown();
        SetUp();
    }

    // What another program sends, each statement committed on its own.
    void Tamper(const std::vector<std::string>& statements) {
        FirebirdSession session;
        session.Attach({project_.string(), "SYSDBA", ProjectPassword, "ASCII", 3});
        for (const std::string& statement : statements) {
            session.StartTransaction();
            session.Execute(statement);
            session.Commit();
        }
        session.Detach();
    }

    std::vector<IntegrityFinding> Findings() { return VerifyProjectFile(project_.string()).Findings; }

    std::int64_t first_ = 0;
};

auto FindingOf(std::optional<std::int64_t> pk, const std::string& text) {
    return AllOf(Field(&IntegrityFinding::MeasurePk, pk), Field(&IntegrityFinding::Text, HasSubstr(text)));
}

TEST_F(HistoryIntegrityTest, ChangedRowsAndOriginalsAreNamedByTheirMeasurement) {
    const std::string key = std::to_string(first_);
    Tamper({"UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = 999 WHERE MEASURE_RESULT_TABLE_PK = " + key});
    EXPECT_THAT(Findings(), Contains(FindingOf(first_, "differs from its last recorded amendment")));

    // One byte of a stored image, and of a first stored record (the history's
    // own trigger switched off for it and back on).
    Restart();
    FirebirdSession session;
    session.Attach({project_.string(), "SYSDBA", ProjectPassword, "ASCII", 3});
    session.StartTransaction();
    for (const char* table : {"MEASURE_RESULT_TABLE", "MEASURE_ORIGINAL_TABLE"}) {
        const QueryResult row = session.Select(std::string("SELECT MEASURE_DATA FROM ") + table +
                                               " WHERE MEASURE_RESULT_TABLE_PK = " + key);
        ASSERT_EQ(row.Rows.size(), 1u) << table;
        ByteArray image = session.ReadBlob(*std::get<BlobField>(row.Rows[0][0]).Stored);
        image[image.size() / 2] ^= 0x01;
        session.Execute("ALTER TRIGGER MEASURE_ORIGINAL_KEEP INACTIVE");
        session.Commit();
        session.StartTransaction();
        session.Execute(std::string("UPDATE ") + table + " SET MEASURE_DATA = ? WHERE MEASURE_RESULT_TABLE_PK = " + key,
                        {BlobField::FromBytes(image)});
        session.Execute("ALTER TRIGGER MEASURE_ORIGINAL_KEEP ACTIVE");
        session.Commit();
        session.StartTransaction();
    }
    session.Detach();
    const std::vector<IntegrityFinding> findings = Findings();
    EXPECT_THAT(findings, Contains(FindingOf(first_, "differs from its last recorded amendment")));
    EXPECT_THAT(findings, Contains(FindingOf(first_, "first stored record differs")));
}

TEST_F(HistoryIntegrityTest, ForgedRemovedAndHandInsertedEntriesBreakTheChain) {
    // An entry's operator rewritten behind an inactive trigger.
    Tamper({"ALTER TRIGGER MEASURE_HISTORY_KEEP INACTIVE",
            "UPDATE MEASURE_HISTORY_TABLE SET OPERATOR_NAME = 'Petrov' WHERE MEASURE_HISTORY_TABLE_PK = 1",
            "ALTER TRIGGER MEASURE_HISTORY_KEEP ACTIVE"});
    EXPECT_THAT(Findings(), Contains(Field(&IntegrityFinding::EntryPk, Optional(1))));

    // The edit entry removed: the chain misses it, and the row no longer
    // matches what the history says of it.
    Restart();
    Tamper({"ALTER TRIGGER MEASURE_HISTORY_KEEP INACTIVE",
            "DELETE FROM MEASURE_HISTORY_TABLE WHERE ACTION_KIND = 'edit'",
            "ALTER TRIGGER MEASURE_HISTORY_KEEP ACTIVE"});
    EXPECT_THAT(Findings(), Contains(FindingOf(first_, "differs from its last recorded amendment")));

    // A backdated entry written by hand.
    Restart();
    Tamper(
        {"INSERT INTO MEASURE_HISTORY_TABLE(MEASURE_HISTORY_TABLE_PK, MEASURE_RESULT_TABLE_PK, CHANGE_TIME, "
         "LOGIN_NAME, OPERATOR_NAME, ACTION_KIND) VALUES(GEN_ID(MEASURE_HISTORY_TABLE_GEN, 1), " +
         std::to_string(first_) + ", '2020-01-01 10:00:00', 'lab', 'Sidorov', 'edit')"});
    EXPECT_THAT(Findings(), Contains(FindingOf(first_, "carries no digest")));
}

// Dropped or switched-off objects of the history are made whole by the next
// open, which says so, and the check keeps saying it ever after.
TEST_F(HistoryIntegrityTest, DroppedHistoryIsReportedByTheNextOpenAndEverAfter) {
    Tamper({"ALTER TRIGGER MEASURE_HISTORY_KEEP INACTIVE"});
    EXPECT_THAT(Findings(), Contains(Field(&IntegrityFinding::Text, HasSubstr("MEASURE_HISTORY_KEEP"))));
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_THAT(module_.History().Repairs(), Contains(HasSubstr("MEASURE_HISTORY_KEEP inactive")));
    module_.CloseProject();
    EXPECT_THAT(Findings(), Contains(Field(&IntegrityFinding::Text, HasSubstr("re-created: MEASURE_HISTORY_KEEP"))));
    ASSERT_TRUE(module_.OpenProject(project_.string()));
    EXPECT_THAT(AmendmentsToText(module_.History().Entries()),
                HasSubstr("found damaged and re-created here: MEASURE_HISTORY_KEEP inactive"));
    module_.CloseProject();

    Restart();
    Tamper({"DROP TRIGGER MEASURE_HISTORY_KEEP", "DROP TRIGGER MEASURE_ORIGINAL_KEEP",
            "DELETE FROM MEASURE_HISTORY_TABLE WHERE MEASURE_RESULT_TABLE_PK = " + std::to_string(first_)});
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_THAT(module_.History().Repairs(), Contains(HasSubstr("MEASURE_ORIGINAL_KEEP")));
    module_.CloseProject();
    EXPECT_THAT(Findings(), Contains(Field(&IntegrityFinding::Text, HasSubstr("re-created"))));

    Restart();
    Tamper({"DROP TABLE MEASURE_HISTORY_TABLE", "DROP TABLE MEASURE_ORIGINAL_TABLE"});
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_THAT(module_.History().Repairs(), Contains(HasSubstr("MEASURE_HISTORY_TABLE")));
    // Not a first stored record: the edited row is no original any more.
    EXPECT_FALSE(module_.History().Original(first_).has_value());
    module_.CloseProject();
    EXPECT_THAT(Findings(), Contains(Field(&IntegrityFinding::Text, HasSubstr("MEASURE_ORIGINAL_TABLE"))));
}

// What a printed report names, found again later with what changed since.
TEST_F(HistoryIntegrityTest, PrintedDigestsAreFoundInTheChainWithWhatChangedSince) {
    ASSERT_TRUE(module_.OpenProject(project_.string()));
    const std::optional<Sha256> printed = module_.History().ChainHead();
    const std::optional<Sha256> record = module_.History().RecordDigestOf(first_);
    ASSERT_TRUE(printed.has_value());
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, first_));
    module_.SetMeasureComment("партия 13");
    module_.PostChanges();
    module_.SaveChanges();
    const std::vector<ChainEntry> entries = module_.History().ChainEntries();
    module_.CloseProject();

    const auto state = FindAnchor(entries, ShortDigestText(*printed));
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->MeasurePk, std::nullopt);
    ASSERT_EQ(state->Since.size(), 1u);
    EXPECT_EQ(state->Since[0]->MeasurePk, first_);

    const auto measure = FindAnchor(entries, ShortDigestText(*record));
    ASSERT_TRUE(measure.has_value());
    EXPECT_EQ(measure->MeasurePk, first_);
    EXPECT_EQ(measure->Since.size(), 1u);

    EXPECT_FALSE(FindAnchor(entries, "0123456789abcdef").has_value());
    EXPECT_THAT(Findings(), IsEmpty());
}

}  // namespace
}  // namespace zemvalkorta::testing
