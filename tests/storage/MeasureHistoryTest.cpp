// The history of amendments as the project file keeps it: what each kind of
// edit records, that the entries replay, that only saved changes are
// recorded, and how projects from before the history and programs without it
// get along with it.
#include <gmock/gmock.h>

#include <ctime>

#include "ProjectFixture.h"
#include "core/Catalogue.h"
#include "core/MeasureImage.h"
#include "core/TextCodec.h"
#include "storage/HistoryIntegrity.h"
#include "storage/OperatorSettings.h"
#include "storage/Settings.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Searches an entry's changes for one field name and returns the first match, or nullptr when the
// entry does not touch that field. Several tests assert nullptr to show that an untouched field
// went unrecorded.
const FieldChange* FindChange(const MeasureAmendment& entry, const std::string& field) {
    for (const FieldChange& change : entry.Changes)
        if (change.Field == field) return &change;
    return nullptr;
}

// The current row's stored image as a string, so byte-for-byte comparisons print readably when
// they fail.
std::string CurrentImage(TMainDataModule& module) {
    ByteArray bytes = module.ResultDataSet().BlobBytes(MeasureDataField);
    return std::string(bytes.begin(), bytes.end());
}

// Sets the operator before the project is created and opened, so every entry a test records
// carries login lab1 and this operator name.
class MeasureHistoryTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        module_.History().SetOperator({"lab1", "Иванова А. С."});
        CreateAndOpen();
    }

    // Whatever a test amended through the program, the records and their
    // history agree.
    void TearDown() override {
        // Closes the project first, then checks the file as saved. Each finding becomes a test
        // failure, so every test also proves that its records and their history agree.
        module_.CloseProject();
        for (const IntegrityFinding& finding : VerifyProjectFile(project_.string()).Findings)
            ADD_FAILURE() << FindingLine(finding);
        ProjectTest::TearDown();
    }

    // One download of one measurement, saved; returns its key.
    std::int64_t InsertSaved(std::int32_t number = 1) {
        // Stores one download and saves it. The key read afterwards is that of the dataset's
        // current row, which the save is expected to leave on the new measurement.
        TArrayOfMeasureResult measures{SampleMeasure(number, SampleDate(60 * number))};
        EXPECT_EQ(StoreDownloadedMeasures(module_, measures), 1);
        module_.SaveChanges();
        return AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    }

    // An edit as the grids do it: change the record, store it, process it, save.
    template <typename Change>
    void EditAndSave(std::int64_t pk, Change change) {
        // Locates pk, reads it, applies change, writes it back, derives the results with
        // ProcessMeasure, then posts and saves. One save therefore yields at most one edit entry,
        // holding both the changed inputs and the results that follow from them.
        ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pk));
        TMeasureResult measure;
        ASSERT_EQ(module_.ReadMeasure(measure), 0);
        change(measure);
        module_.WriteMeasure(measure);
        module_.ProcessMeasure();
        module_.PostChanges();
        module_.SaveChanges();
    }

    // The newest entry for pk. With none, it records a failure and returns an empty entry, so the
    // calling test can go on.
    MeasureAmendment LastEntry(std::int64_t pk) {
        std::vector<MeasureAmendment> entries = module_.History().Entries(pk);
        EXPECT_FALSE(entries.empty());
        return entries.empty() ? MeasureAmendment{} : entries.back();
    }
};

// An insert entry lists every field of the record, from null to its stored value, along with who
// saved it and when.
TEST_F(MeasureHistoryTest, InsertKeepsTheWholeRecordAndWhoAddedIt) {
    const std::int64_t pk = InsertSaved();
    std::vector<MeasureAmendment> entries = module_.History().Entries(pk);
    ASSERT_EQ(entries.size(), 1u);
    const MeasureAmendment& insert = entries.front();
    EXPECT_EQ(insert.Action, AmendmentAction::Insert);
    EXPECT_EQ(insert.MeasurePk, pk);
    EXPECT_EQ(insert.Login, "lab1");
    EXPECT_EQ(insert.OperatorName, "Иванова А. С.");
    // Saved just now, in UTC.
    const double nowUtc = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
    EXPECT_NEAR(insert.TimeUtc, nowUtc, 60.0 / 86400.0);
    TMeasureResult stored;
    ASSERT_EQ(module_.ReadMeasure(stored), 0);
    MeasureFieldList expected = MeasureFields(stored);
    // One change per field, in MeasureFields order, each from null.
    ASSERT_EQ(insert.Changes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(insert.Changes[i].Field, expected[i].first);
        EXPECT_EQ(insert.Changes[i].Old, "null");
        EXPECT_EQ(insert.Changes[i].New, expected[i].second);
    }
    // The image went into the file once: the row, never amended, is its own
    // first stored record.
    const std::optional<OriginalMeasure> original = module_.History().Original(pk);
    ASSERT_TRUE(original.has_value());
    EXPECT_TRUE(original->AsInserted);
    EXPECT_EQ(std::string(original->Image.begin(), original->Image.end()), CurrentImage(module_));
    EXPECT_EQ(original->StoredUtc, insert.TimeUtc);
    module_.CloseProject();
    // Nothing has been copied into MEASURE_ORIGINAL_TABLE yet, because the row itself still holds
    // the first record.
    EXPECT_THAT(RunIsql(project_, "SELECT 'originals=' || COUNT(*) FROM MEASURE_ORIGINAL_TABLE;\n"),
                HasSubstr("originals=0"));
}

TEST_F(MeasureHistoryTest, EachKindOfEditRecordsOldAndNewValuesAndTheResultsThatFollow) {
    const std::int64_t pk = InsertSaved();

    // Field names count channels from 1: index 0 is recorded as PatternPrimaryWeight[1], here
    // going from the sample's 0 to 2391.5.
    EditAndSave(pk, [](TMeasureResult& m) { m.PatternPrimaryWeight[0] = 2391.5; });
    EXPECT_THAT(LastEntry(pk).Changes, ElementsAre(FieldChange{"PatternPrimaryWeight[1]", "0", "2391.5"}));

    EditAndSave(pk, [](TMeasureResult& m) { m.PatternSaturatedWeight[2] = 2450; });
    EXPECT_THAT(LastEntry(pk).Changes, ElementsAre(FieldChange{"PatternSaturatedWeight[3]", "0", "2450"}));

    EditAndSave(pk, [](TMeasureResult& m) { SetPatternAgeText(m.PatternAge[1], "28 сут"); });
    // Text values are recorded in quotes, and an empty one as a pair of quotes.
    EXPECT_THAT(LastEntry(pk).Changes, ElementsAre(FieldChange{"PatternAge[2]", "\"\"", "\"28 сут\""}));

    // A channel's dimensions: the volume, theta and grades follow.
    EditAndSave(pk, [](TMeasureResult& m) {
        // Only channel 1's size changes, so its volume, its Tetta and AverageTetta are recorded,
        // and nothing of channel 2.
        m.PatternDimensions[0] = {100, 100, 90};
        m.PatternVolume[0] = SpecimenVolume(m.GeometryKind, m.PatternDimensions[0]);
    });
    MeasureAmendment dims = LastEntry(pk);
    EXPECT_EQ(dims.Action, AmendmentAction::Edit);
    ASSERT_NE(FindChange(dims, "PatternDimensions[1]"), nullptr);
    EXPECT_EQ(*FindChange(dims, "PatternDimensions[1]"),
              (FieldChange{"PatternDimensions[1]", "[100, 100, 100]", "[100, 100, 90]"}));
    EXPECT_EQ(*FindChange(dims, "PatternVolume[1]"), (FieldChange{"PatternVolume[1]", "1000", "900"}));
    EXPECT_NE(FindChange(dims, "Tetta[1]"), nullptr);
    EXPECT_NE(FindChange(dims, "AverageTetta"), nullptr);
    EXPECT_EQ(FindChange(dims, "PatternDimensions[2]"), nullptr);

    // The geometry resets every channel.
    EditAndSave(pk, [](TMeasureResult& m) {
        // GeometryKind is recorded as its number, 0 to 1. With every channel's size reset, fields
        // of channels 2 and 3 appear as well.
        m.GeometryKind = Cube70;
        for (int c = 0; c < ChannelCount; ++c) {
            m.PatternDimensions[c] = DefaultDimensions(Cube70);
            m.PatternVolume[c] = SpecimenVolume(Cube70, m.PatternDimensions[c]);
        }
    });
    MeasureAmendment geometry = LastEntry(pk);
    EXPECT_EQ(*FindChange(geometry, "GeometryKind"), (FieldChange{"GeometryKind", "0", "1"}));
    for (const char* field : {"PatternDimensions[2]", "PatternVolume[3]", "Tetta[2]", "AverageTetta"})
        EXPECT_NE(FindChange(geometry, field), nullptr) << field;

    EditAndSave(pk, [](TMeasureResult& m) { m.ConcreteKind = 2; });
    EXPECT_EQ(*FindChange(LastEntry(pk), "ConcreteKind"), (FieldChange{"ConcreteKind", "1", "2"}));

    // Model coefficients: the fitted curves move, and with them the results.
    EditAndSave(pk, [](TMeasureResult& m) { m.ModelCoefficients[1] = 3.0e-5; });
    // The coefficients form one field, printed as a whole array. The checks look only at its
    // start, where the second value goes from 2e-05 to 3e-05.
    MeasureAmendment model = LastEntry(pk);
    ASSERT_NE(FindChange(model, "ModelCoefficients"), nullptr);
    EXPECT_THAT(FindChange(model, "ModelCoefficients")->Old, HasSubstr("[0.05, 2e-05, 1e-10, 0,"));
    EXPECT_THAT(FindChange(model, "ModelCoefficients")->New, HasSubstr("[0.05, 3e-05, 1e-10, 0,"));
    EXPECT_NE(FindChange(model, "DeltaVolume[1]"), nullptr);

    // Stretch on channel 3 (index 2) goes from 1 to 1.002. Channel 3's DeltaVolume is recorded,
    // while channel 1's is left out as unchanged.
    EditAndSave(pk, [](TMeasureResult& m) { m.CurveStretch[2] += 0.002; });
    MeasureAmendment stretch = LastEntry(pk);
    EXPECT_EQ(*FindChange(stretch, "CurveStretch[3]"), (FieldChange{"CurveStretch[3]", "1", "1.002"}));
    EXPECT_NE(FindChange(stretch, "DeltaVolume[3]"), nullptr);
    EXPECT_EQ(FindChange(stretch, "DeltaVolume[1]"), nullptr);

    // The comment is a column of its own and is absent from MeasureFields. It is null before its
    // first value, and quoted strings after that.
    module_.SetMeasureComment("с трещиной");
    module_.PostChanges();
    module_.SaveChanges();
    EXPECT_THAT(LastEntry(pk).Changes, ElementsAre(FieldChange{"MEASURE_COMMENT", "null", "\"с трещиной\""}));
    module_.SetMeasureComment("без трещин");
    module_.PostChanges();
    module_.SaveChanges();
    EXPECT_THAT(LastEntry(pk).Changes, ElementsAre(FieldChange{"MEASURE_COMMENT", "\"с трещиной\"", "\"без трещин\""}));

    // A stretch at its limit stores the same record: nothing to record.
    const std::size_t before = module_.History().Entries(pk).size();
    EditAndSave(pk, [](TMeasureResult&) {});
    EXPECT_EQ(module_.History().Entries(pk).size(), before);
}

// Replaying every edit over the first stored record must rebuild the current row exactly. Each
// recorded old value must also be what the replay held at that point.
TEST_F(MeasureHistoryTest, ChainOfEditsReplaysFromTheFirstStoredRecordToTheCurrentOne) {
    const std::int64_t pk = InsertSaved();
    InsertSaved(2);  // another measurement's entries must not mix in
    EditAndSave(pk, [](TMeasureResult& m) { m.PatternPrimaryWeight[1] = 2405; });
    EditAndSave(pk, [](TMeasureResult& m) { m.GeometryKind = Cylinder70; });
    // With an empty operator name, the last entry carries only login lab2.
    module_.History().SetOperator({"lab2", ""});
    EditAndSave(pk, [](TMeasureResult& m) { m.CurveStretch[0] = 0.998; });
    ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pk));
    module_.SetMeasureComment("повтор");
    module_.PostChanges();
    module_.SaveChanges();
    // Reopened, so what follows is read from the saved file.
    Reopen();

    std::optional<OriginalMeasure> original = module_.History().Original(pk);
    ASSERT_TRUE(original.has_value());
    EXPECT_TRUE(original->AsInserted);
    // The replay starts from the fields decoded from the original image.
    MeasureFieldList replayed = MeasureFields(DecodeMeasure(original->Image));
    std::vector<MeasureAmendment> entries = module_.History().Entries(pk);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.front().Action, AmendmentAction::Insert);
    // Kept at the first edit, as stored at the insert.
    EXPECT_EQ(original->StoredUtc, entries.front().TimeUtc);
    EXPECT_EQ(entries.back().Login, "lab2");
    // Starts from entry 1, because the insert at 0 only restates the original's fields.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Action, AmendmentAction::Edit);
        EXPECT_EQ(entries[i].MeasurePk, pk);
        // Every old value is what the chain held before the entry.
        for (const FieldChange& change : entries[i].Changes) {
            auto held = std::find_if(replayed.begin(), replayed.end(),
                                     [&](const auto& field) { return field.first == change.Field; });
            // A field the replay does not hold yet, such as the comment before its first value,
            // counts as null.
            EXPECT_EQ(held == replayed.end() ? std::string("null") : held->second, change.Old) << change.Field;
        }
        ApplyChanges(replayed, entries[i].Changes);
    }
    ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pk));
    TMeasureResult current;
    ASSERT_EQ(module_.ReadMeasure(current), 0);
    MeasureFieldList expected = MeasureFields(current);
    // MeasureFields leaves out the comment column, which the replay gained from the comment entry,
    // so the expectation adds it at the end.
    expected.emplace_back("MEASURE_COMMENT", "\"повтор\"");
    EXPECT_EQ(replayed, expected);
}

// The first stored record is the download as processed, and it stays unchanged through edits,
// reopens and deletion.
TEST_F(MeasureHistoryTest, FirstStoredRecordIsTheDownloadedOneAndStaysByteForByte) {
    // Downloaded and edited before the first save: the original is the
    // processed download, the edit an entry of its own.
    TArrayOfMeasureResult measures{SampleMeasure(1, SampleDate(0))};
    // Stored but not yet saved, so the edit below goes in before the first save.
    ASSERT_EQ(StoreDownloadedMeasures(module_, measures), 1);
    const std::int64_t pk = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    const std::string downloaded = CurrentImage(module_);
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.PatternPrimaryWeight[0] = 2300;
    module_.WriteMeasure(measure);
    // There is no PostChanges here, yet the save records two entries: the insert with the weight
    // at 0, then the edit to 2300.
    module_.SaveChanges();
    std::vector<MeasureAmendment> entries = module_.History().Entries(pk);
    ASSERT_EQ(entries.size(), 2u) << AmendmentsToText(entries);
    EXPECT_EQ(entries[0].Action, AmendmentAction::Insert);
    EXPECT_EQ(*FindChange(entries[0], "PatternPrimaryWeight[1]"),
              (FieldChange{"PatternPrimaryWeight[1]", "null", "0"}));
    EXPECT_THAT(entries[1].Changes, ElementsAre(FieldChange{"PatternPrimaryWeight[1]", "0", "2300"}));

    // Three edit-and-reopen rounds: saturated weight 2400, 2401, 2402 and stretch 1.002, 1.004,
    // 1.006. Each time, the original stays the downloaded bytes.
    for (int step = 0; step < 3; ++step) {
        EditAndSave(pk, [&](TMeasureResult& m) {
            m.PatternSaturatedWeight[0] = 2400 + step;
            m.CurveStretch[0] = 1.0 + 0.002 * (step + 1);
        });
        Reopen();
        const std::optional<OriginalMeasure> original = module_.History().Original(pk);
        ASSERT_TRUE(original.has_value());
        EXPECT_EQ(std::string(original->Image.begin(), original->Image.end()), downloaded) << "after edit " << step;
    }
    // Deleting the measurement keeps its original as well.
    ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pk));
    // The deletion is saved too, and the original survives it.
    module_.ResultDataSet().Delete();
    module_.SaveChanges();
    Reopen();
    const std::optional<OriginalMeasure> original = module_.History().Original(pk);
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(std::string(original->Image.begin(), original->Image.end()), downloaded);
}

// A deletion entry lists every field and the comment, each from its last value to null, and keeps
// the whole image.
TEST_F(MeasureHistoryTest, DeleteKeepsTheDeletedRecordInTheHistory) {
    const std::int64_t pk = InsertSaved();
    module_.SetMeasureComment("брак");
    module_.PostChanges();
    module_.SaveChanges();
    TMeasureResult last;
    // The last saved state, comment included, which the deletion entry must list.
    ASSERT_EQ(module_.ReadMeasure(last), 0);
    const std::string image = CurrentImage(module_);
    module_.DeleteAllRecords();
    module_.SaveChanges();
    module_.CloseProject();

    ASSERT_TRUE(module_.OpenProject(project_.string()));
    // The table is empty, yet the entries for pk remain.
    EXPECT_TRUE(module_.IsResultEmpty());
    MeasureAmendment deleted = LastEntry(pk);
    EXPECT_EQ(deleted.Action, AmendmentAction::Delete);
    MeasureFieldList fields = MeasureFields(last);
    fields.emplace_back("MEASURE_COMMENT", "\"брак\"");
    // One change per field plus the comment, the mirror image of an insert.
    ASSERT_EQ(deleted.Changes.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(deleted.Changes[i], (FieldChange{fields[i].first, fields[i].second, "null"}));
    module_.CloseProject();
    // The whole image, curves included, stays in the file.
    EXPECT_THAT(RunIsql(project_,
                        "SELECT 'len=' || OCTET_LENGTH(MEASURE_DATA) FROM MEASURE_HISTORY_TABLE WHERE "
                        "ACTION_KIND = 'delete';\n"),
                HasSubstr("len=" + std::to_string(image.size())));
}

// An edit, a comment, an insert and a deletion are posted and then cancelled, so the save that
// follows writes no entries.
TEST_F(MeasureHistoryTest, CancelledChangesRecordNothing) {
    const std::int64_t pk = InsertSaved();
    const std::vector<MeasureAmendment> before = module_.History().Entries();
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.ConcreteKind = 3;
    module_.WriteMeasure(measure);
    module_.SetMeasureComment("отменено");
    module_.InsertMeasure(SampleMeasure(5, SampleDate(500)));
    module_.ResultDataSet().First();
    module_.ResultDataSet().Delete();
    module_.PostChanges();
    module_.CancelChanges();
    module_.SaveChanges();
    Reopen();
    EXPECT_EQ(module_.History().Entries().size(), before.size());
    EXPECT_EQ(module_.History().Entries(pk).size(), 1u);
    // Nor does an original appear for the next key.
    EXPECT_FALSE(module_.History().Original(pk + 1).has_value());
}

// While another attachment holds the row, the save fails and records nothing. Once the row is
// released, the same pending edit saves with a single entry.
TEST_F(MeasureHistoryTest, SaveRefusedByAnotherWorkstationsLockRecordsNothingUntilItGoesThrough) {
    const std::int64_t pk = InsertSaved();
    const std::size_t before = module_.History().Entries().size();
    // A second attachment holds the row, as another workstation editing it does.
    FirebirdSession other;
    other.Attach({project_.string(), "SYSDBA", ProjectPassword, "ASCII", 3});
    // Setting the number to itself changes no data, but it locks the row until that transaction
    // ends.
    other.Execute("UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = MEASURE_NUMBER WHERE MEASURE_RESULT_TABLE_PK = ?",
                  {pk});

    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.PatternPrimaryWeight[2] = 2222;
    module_.WriteMeasure(measure);
    // The refused save throws, adds no entry and leaves the edit pending.
    EXPECT_THROW(module_.SaveChanges(), DatabaseError);
    EXPECT_EQ(module_.History().Entries().size(), before);
    EXPECT_TRUE(module_.IsModified());

    other.Abandon();  // the other workstation lets go without saving
    // Retried after the lock is gone: exactly one entry, with channel 3's weight going from 0 to
    // 2222.
    module_.SaveChanges();
    std::vector<MeasureAmendment> entries = module_.History().Entries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_THAT(entries.back().Changes, ElementsAre(FieldChange{"PatternPrimaryWeight[3]", "0", "2222"}));
}

// Rows and entries share one transaction: a save failing part way takes both back, and the next
// save records each change once.
TEST_F(MeasureHistoryTest, SaveFailingHalfWayTakesBackRowsAndEntriesAlike) {
    const std::int64_t first = InsertSaved(1);
    const std::int64_t second = InsertSaved(2);
    const std::vector<MeasureAmendment> before = module_.History().Entries();
    FirebirdSession other;
    other.Attach({project_.string(), "SYSDBA", ProjectPassword, "ASCII", 3});
    // Only the second row is locked, so the save has already sent the first row when it fails.
    other.Execute("UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = MEASURE_NUMBER WHERE MEASURE_RESULT_TABLE_PK = ?",
                  {second});
    // The first row is sent before the second one meets the lock.
    for (std::int64_t pk : {first, second}) {
        ASSERT_TRUE(module_.ResultDataSet().Locate(MeasureResultTablePk, pk));
        module_.SetMeasureComment("правка " + std::to_string(pk));
        module_.PostChanges();
    }
    EXPECT_THROW(module_.SaveChanges(), DatabaseError);
    other.Abandon();
    // The first row's entry was taken back along with the failed save.
    EXPECT_EQ(module_.History().Entries().size(), before.size());

    // A failure after the history was written (a full disk at the commit, say).
    const int failing = module_.AddSaveStep([](FirebirdSession&) { throw DatabaseError("disk full"); });
    EXPECT_THROW(module_.SaveChanges(), DatabaseError);
    EXPECT_EQ(module_.History().Entries().size(), before.size());
    module_.RemoveSaveStep(failing);
    {
        // A second module reads the file. It finds no entries beyond the earlier ones and the
        // first row's comment still empty, so the rows were taken back too.
        TMainDataModule elsewhere;
        elsewhere.SetProbeTimeLimit(std::chrono::milliseconds::zero());  // the file is open in this process
        elsewhere.SetProjectLockWait(std::nullopt);
        ASSERT_TRUE(elsewhere.OpenProject(project_.string())) << elsewhere.LastError();
        EXPECT_EQ(elsewhere.History().Entries().size(), before.size());
        ASSERT_TRUE(elsewhere.ResultDataSet().Locate(MeasureResultTablePk, first));
        EXPECT_EQ(elsewhere.MeasureComment(), "");
    }

    // The next try records each change once.
    module_.SaveChanges();
    // One entry for each row, in the order they were posted; the first has its comment going from
    // null.
    std::vector<MeasureAmendment> entries = module_.History().Entries();
    ASSERT_EQ(entries.size(), before.size() + 2);
    EXPECT_EQ(entries[before.size()].MeasurePk, first);
    EXPECT_THAT(entries[before.size()].Changes,
                ElementsAre(FieldChange{"MEASURE_COMMENT", "null", "\"правка " + std::to_string(first) + "\""}));
    EXPECT_EQ(entries[before.size() + 1].MeasurePk, second);
}

// The history tables refuse direct UPDATE and DELETE with an error naming MEASURE_HISTORY_IS_KEPT,
// and both tables keep their rows.
TEST_F(MeasureHistoryTest, EntriesCannotBeChangedOrRemoved) {
    const std::int64_t pk = InsertSaved();
    EditAndSave(pk, [](TMeasureResult& m) { m.PatternPrimaryWeight[1] = 2405; });
    module_.CloseProject();
    std::string output = RunIsql(project_,
                                 "UPDATE MEASURE_HISTORY_TABLE SET OPERATOR_NAME = NULL;\n"
                                 "DELETE FROM MEASURE_HISTORY_TABLE;\n"
                                 "UPDATE MEASURE_ORIGINAL_TABLE SET MEASURE_DATA = NULL;\n"
                                 "DELETE FROM MEASURE_ORIGINAL_TABLE;\nCOMMIT;\n"
                                 "SELECT 'entries=' || COUNT(*) FROM MEASURE_HISTORY_TABLE;\n"
                                 "SELECT 'originals=' || COUNT(*) FROM MEASURE_ORIGINAL_TABLE;\n");
    EXPECT_THAT(output, HasSubstr("MEASURE_HISTORY_IS_KEPT"));
    // Two entries, insert and edit, and one original, copied at the edit.
    EXPECT_THAT(output, HasSubstr("entries=2"));
    EXPECT_THAT(output, HasSubstr("originals=1"));
}

// A project written by a program without the history.
class OlderProjectTest : public ProjectTest {
protected:
    // Writes the project with the history switched off and 4096-byte pages: three measurements, a
    // description and a comment. It then switches the history back on for the tests.
    void SetUp() override {
        ProjectTest::SetUp();
        module_.History().SetEnabled(false);
        module_.SetNewFilePageSize(4096);
        CreateAndOpen();
        module_.SetProjectDescription("серия 4");
        for (int number = 1; number <= 3; ++number) module_.InsertMeasure(SampleMeasure(number, SampleDate(number)));
        module_.SetMeasureComment("последний");
        module_.PostChanges();
        module_.SaveChanges();
        module_.CloseProject();
        module_.History().SetEnabled(true);
    }

    std::string Tables() { return RunIsql(project_, "SHOW TABLES;\n"); }
};

TEST_F(OlderProjectTest, OpensGainsTheTablesKeepsEverythingAndSaysWhereItsHistoryBegins) {
    EXPECT_THAT(Tables(), Not(HasSubstr("MEASURE_HISTORY_TABLE")));
    // The existing tables' columns, kept to show that the history only adds tables of its own.
    const std::string columnsBefore = RunIsql(project_, "SHOW TABLE MEASURE_RESULT_TABLE;\nSHOW TABLE SYSTEM_TABLE;\n");
    std::vector<std::string> images, comments;
    {
        // What a module without the history reads, row by row, kept as the baseline.
        TMainDataModule older;
        older.History().SetEnabled(false);
        ASSERT_TRUE(older.OpenProject(project_.string()));
        for (older.ResultDataSet().First(); !older.ResultDataSet().Eof(); older.ResultDataSet().Next()) {
            images.push_back(CurrentImage(older));
            comments.push_back(older.MeasureComment());
        }
    }

    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    ASSERT_EQ(module_.GetRecordCount(), 3);
    int row = 0;
    for (module_.ResultDataSet().First(); !module_.ResultDataSet().Eof(); module_.ResultDataSet().Next(), ++row) {
        EXPECT_EQ(CurrentImage(module_), images[row]);
        EXPECT_EQ(module_.MeasureComment(), comments[row]);
    }
    EXPECT_EQ(module_.ProjectDescription(), "серия 4");
    std::vector<MeasureAmendment> entries = module_.History().Entries();
    ASSERT_EQ(entries.size(), 1u);
    // A single Begin entry, with no measurement and no changes, marks where the history starts.
    EXPECT_EQ(entries[0].Action, AmendmentAction::Begin);
    EXPECT_FALSE(entries[0].MeasurePk.has_value());
    EXPECT_THAT(entries[0].Changes, IsEmpty());
    module_.CloseProject();
    EXPECT_THAT(Tables(), HasSubstr("MEASURE_HISTORY_TABLE"));
    EXPECT_THAT(Tables(), HasSubstr("MEASURE_ORIGINAL_TABLE"));
    // The existing tables' definitions are untouched.
    EXPECT_EQ(RunIsql(project_, "SHOW TABLE MEASURE_RESULT_TABLE;\nSHOW TABLE SYSTEM_TABLE;\n"), columnsBefore);

    // The file keeps its pages of the size it was made with.
    EXPECT_EQ(PageSizeOf(ReadFileBytes(project_)), 4096u);

    // A second open starts nothing again.
    ASSERT_TRUE(module_.OpenProject(project_.string()));
    // The next open adds no second Begin entry.
    EXPECT_EQ(module_.History().Entries().size(), 1u);

    // An older measurement: its history begins with the project's, its first
    // amendment keeps the record it had until then.
    module_.ResultDataSet().First();
    const std::int64_t older = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    const std::string before = CurrentImage(module_);
    // An older row has no first stored record until its first amendment; from then on it is the
    // row as it stood.
    EXPECT_FALSE(module_.History().Original(older).has_value());
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.PatternPrimaryWeight[0] = 1999;
    module_.WriteMeasure(measure);
    module_.SaveChanges();
    std::vector<MeasureAmendment> olderEntries = module_.History().Entries(older);
    ASSERT_EQ(olderEntries.size(), 2u);
    EXPECT_EQ(olderEntries[0].Action, AmendmentAction::Begin);
    EXPECT_EQ(olderEntries[1].Action, AmendmentAction::Edit);
    std::optional<OriginalMeasure> original = module_.History().Original(older);
    ASSERT_TRUE(original.has_value());
    // AsInserted is false: the record was kept from the row as found, not from an insert.
    EXPECT_FALSE(original->AsInserted);
    EXPECT_EQ(std::string(original->Image.begin(), original->Image.end()), before);

    // A measurement added now has no use for the project's start.
    module_.InsertMeasure(SampleMeasure(9, SampleDate(900)));
    const std::int64_t added = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    module_.SaveChanges();
    std::vector<MeasureAmendment> addedEntries = module_.History().Entries(added);
    ASSERT_EQ(addedEntries.size(), 1u);
    EXPECT_EQ(addedEntries[0].Action, AmendmentAction::Insert);
    // Its begin entry listed the records as found: the chain covers them all.
    EXPECT_THAT(module_.History().Verify().Findings, IsEmpty());
}

// The window leaves the start to itself after the open: nothing is written
// until it hands in the digests, or a save comes first.
TEST_F(OlderProjectTest, AStartLeftToTheWindowWaitsForItsDigestsOrTheFirstSave) {
    // Deferred: the open leaves the history's start pending and writes nothing.
    module_.History().SetStartDeferred(true);
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_TRUE(module_.History().StartPending());
    EXPECT_FALSE(module_.History().IsKept());
    module_.CloseProject();
    // Closed before the start: the project is as the older program left it.
    EXPECT_THAT(Tables(), Not(HasSubstr("MEASURE_HISTORY_TABLE")));

    // A copy takes the deferred start, leaving the project itself unstarted for the second half.
    const std::filesystem::path copy = folder_ / "copy.fdb";
    std::filesystem::copy_file(project_, copy);
    ASSERT_TRUE(module_.OpenProject(copy.string()));
    // Read beside the open attachment, as the window's thread does.
    module_.History().CompleteStart(ReadRowDigestListOfFile(copy.string()));
    // The start is completed from the handed-in digests: one Begin entry, and the check finds
    // nothing.
    EXPECT_FALSE(module_.History().StartPending());
    ASSERT_EQ(module_.History().Entries().size(), 1u);
    EXPECT_TRUE(module_.History().Verify().Intact());
    module_.CloseProject();

    // Second half: no digests are handed in, so the first save completes the start itself, with
    // Begin before the edit.
    ASSERT_TRUE(module_.OpenProject(project_.string()));
    module_.ResultDataSet().First();
    const std::int64_t pk = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    const std::string before = CurrentImage(module_);
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.PatternPrimaryWeight[0] = 1777;
    module_.WriteMeasure(measure);
    module_.SaveChanges();
    EXPECT_FALSE(module_.History().StartPending());
    const std::vector<MeasureAmendment> entries = module_.History().Entries(pk);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Action, AmendmentAction::Begin);
    EXPECT_EQ(entries[1].Action, AmendmentAction::Edit);
    const std::optional<OriginalMeasure> original = module_.History().Original(pk);
    ASSERT_TRUE(original.has_value());
    EXPECT_EQ(std::string(original->Image.begin(), original->Image.end()), before);
    EXPECT_TRUE(module_.History().Verify().Intact());
}

// A program with the history disabled opens, edits and deletes in a project that has one. The
// history then still holds only its own entries, and the check names what went on unrecorded.
TEST_F(OlderProjectTest, ProjectWithHistoryOpensAndSavesInAProgramWithoutIt) {
    ASSERT_TRUE(module_.OpenProject(project_.string()));
    module_.ResultDataSet().First();
    const std::int64_t pk = AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk));
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    measure.ConcreteKind = 0;
    module_.WriteMeasure(measure);
    module_.SaveChanges();
    const std::vector<MeasureAmendment> recorded = module_.History().Entries();
    module_.CloseProject();

    // Without the history: the project opens, edits, deletes and saves; the
    // history tables neither hinder it nor hear of it.
    TMainDataModule older;
    // With the history disabled, the module reports no entries even though the file has them.
    older.History().SetEnabled(false);
    ASSERT_TRUE(older.OpenProject(project_.string())) << older.LastError();
    EXPECT_EQ(older.GetRecordCount(), 3);
    EXPECT_THAT(older.History().Entries(), IsEmpty());
    ASSERT_TRUE(older.ResultDataSet().Locate(MeasureResultTablePk, pk));
    ASSERT_EQ(older.ReadMeasure(measure), 0);
    EXPECT_EQ(measure.ConcreteKind, 0);
    measure.ConcreteKind = 2;
    older.WriteMeasure(measure);
    older.ResultDataSet().Last();
    older.ResultDataSet().Delete();
    older.SaveChanges();
    older.CloseProject();

    ASSERT_TRUE(module_.OpenProject(project_.string()));
    EXPECT_EQ(module_.GetRecordCount(), 2);
    std::vector<MeasureAmendment> entries = module_.History().Entries();
    // The program without the history added no entries, so the list matches change for change.
    ASSERT_EQ(entries.size(), recorded.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].Changes, recorded[i].Changes);
    EXPECT_TRUE(module_.History().Original(pk).has_value());
    // What it changed and deleted unrecorded, the check names.
    std::vector<std::string> findings;
    for (const IntegrityFinding& finding : module_.History().Verify().Findings)
        findings.push_back(FindingLine(finding));
    // Exactly two findings: the row it edited, named by key, and the row it deleted.
    EXPECT_THAT(findings, ::testing::UnorderedElementsAre(
                              "#" + std::to_string(pk) + ": the stored record differs from its last recorded amendment",
                              HasSubstr("removed without a recorded deletion")));
}

// The operator name is stored on one line, with any newline turned into a space. It sits in an
// [Operator] section, in CP1251, beside the main settings, which read back unchanged. With no
// file, the name is empty.
TEST(OperatorSettingsTest, NameLivesInItsOwnSectionBesideTheOtherSettings) {
    const std::filesystem::path folder = MakeTemporaryFolder();
    const std::filesystem::path file = folder / "zemvalkorta.ini";
    EXPECT_EQ(LoadOperatorName(file), "");
    SaveSettings(file, MainSettings{});
    SaveOperatorName(file, "Иванова\nА. С.");
    EXPECT_EQ(LoadOperatorName(file), "Иванова А. С.");
    EXPECT_THAT(ReadFileBytes(file), HasSubstr("[Operator]"));
    EXPECT_THAT(ReadFileBytes(file), HasSubstr(Utf8ToCp1251("Name=Иванова А. С.")));
    EXPECT_EQ(LoadSettings(file).SeriesColor, MainSettings{}.SeriesColor);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zemvalkorta::testing
