/*
 * Tests the project data module's measurement rows and the cached data set behind them, each test
 * working on a project the fixture creates and opens. Rows are added one by one or as a download,
 * then looked up, cancelled, saved, reopened, processed and edited, with each step checked against
 * the row count, the current row and the stored bytes. The navigation tests drive the cached data
 * set directly: cursor moves, Bof and Eof, Locate, errors for bad fields or states, and the events
 * its observers receive, including observers added or removed while an event is being announced.
 */
#include <gmock/gmock.h>

#include <utility>

#include "ProjectFixture.h"
#include "core/MeasureImage.h"
#include "core/Processing.h"

namespace zemvalkorta::testing {
namespace {

// Reads the measure number of rows 1 through RecordCount in turn, so an empty set gives an empty
// vector.
std::vector<std::int64_t> ListedNumbers(CachedDataSet& rows) {
    std::vector<std::int64_t> numbers;
    for (int row = 1; row <= rows.RecordCount(); ++row)
        numbers.push_back(AsInteger(rows.ValueAt(row, MeasureNumberField)));
    return numbers;
}

class MeasureRowsTest : public ProjectTest {
protected:
    // Every test starts on a freshly created, open project with no rows.
    void SetUp() override {
        ProjectTest::SetUp();
        CreateAndOpen();
    }
};

// With no rows, ReadMeasure and WriteMeasure both return -1, the measure's curves stay empty and
// the project is not marked modified; processing with no current row must not throw either.
TEST_F(MeasureRowsTest, EmptyProjectReadsAndWritesNothing) {
    TMeasureResult measure = SampleMeasure(1, SampleDate(0));
    EXPECT_EQ(module_.ReadMeasure(measure), -1);
    EXPECT_TRUE(measure.Curves.empty());
    EXPECT_EQ(module_.WriteMeasure(SampleMeasure(1, SampleDate(0))), -1);
    EXPECT_FALSE(module_.IsModified());
    EXPECT_NO_THROW(module_.ProcessMeasure());
}

// InsertMeasure returns -1 for a new record and 0 for a duplicate. A duplicate matches in both
// number and date, so changing either one alone gives a new row: three rows in all.
TEST_F(MeasureRowsTest, DuplicatesAreSkippedAndNumbersTellRecordsApart) {
    EXPECT_EQ(module_.InsertMeasure(SampleMeasure(1, SampleDate(10))), -1);
    EXPECT_EQ(module_.InsertMeasure(SampleMeasure(1, SampleDate(10))), 0);
    EXPECT_EQ(module_.InsertMeasure(SampleMeasure(2, SampleDate(10))), -1);
    EXPECT_EQ(module_.InsertMeasure(SampleMeasure(1, SampleDate(11))), -1);
    EXPECT_EQ(module_.GetRecordCount(), 3);
    // A hit returns 0 and moves the current row to the match (number 2); a miss returns -1 and
    // leaves the set at Eof.
    EXPECT_EQ(module_.FindMeasure(SampleMeasure(2, SampleDate(10))), 0);
    EXPECT_EQ(AsInteger(module_.ResultDataSet().Value(MeasureNumberField)), 2);
    EXPECT_EQ(module_.FindMeasure(SampleMeasure(3, SampleDate(10))), -1);
    EXPECT_TRUE(module_.ResultDataSet().Eof());
}

// A download draws its rows' keys together; the keys it drew and did not use
// (its duplicates) belong to that file and must not follow the data set into
// another one, whose generator would give them out again.
TEST_F(MeasureRowsTest, KeysDrawnAheadStayWithTheirFile) {
    module_.InsertMeasure(SampleMeasure(1, SampleDate(10)));
    module_.SaveChanges();
    const TArrayOfMeasureResult download{SampleMeasure(2, SampleDate(20)), SampleMeasure(1, SampleDate(10)),
                                         SampleMeasure(3, SampleDate(30))};
    // Number 1 at date 10 is already saved, so two of the three downloaded records are added.
    ASSERT_EQ(StoreDownloadedMeasures(module_, download), 2);
    module_.SaveChanges();
    EXPECT_EQ(module_.GetRecordCount(), 3);
    module_.CloseProject();

    CreateAndOpen("other.fdb");
    // In the new file the first two inserts must get keys 1 and 2; a key left over from the first
    // file's download would shift them.
    for (int number = 1; number <= 2; ++number) {
        module_.InsertMeasure(SampleMeasure(number, SampleDate(number)));
        EXPECT_EQ(AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk)), number);
    }
    module_.SaveChanges();
}

TEST_F(MeasureRowsTest, CancelDropsNewRowsAndLeavesAValidCurrentRow) {
    module_.InsertMeasure(SampleMeasure(1, SampleDate(10)));
    module_.InsertMeasure(SampleMeasure(2, SampleDate(20)));
    module_.SaveChanges();
    module_.InsertMeasure(SampleMeasure(3, SampleDate(30)));
    module_.InsertMeasure(SampleMeasure(4, SampleDate(40)));
    // After the cancel only rows 1 and 2 remain, so the current row has to move onto one of them
    // for ReadMeasure to return 0.
    module_.ResultDataSet().Last();  // the current row is one that the cancel drops
    module_.CancelChanges();
    EXPECT_EQ(module_.GetRecordCount(), 2);
    EXPECT_FALSE(module_.IsModified());
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    EXPECT_TRUE(measure.MeasureNumber == 1 || measure.MeasureNumber == 2);
}

TEST_F(MeasureRowsTest, RecordsAreFoundAgainAfterSaveCloseAndOpen) {
    // 13:47:29 on a day far from the epoch: a time that binary fractions of a day do not hold exactly.
    double date = 45356.0 + (13 * 3600 + 47 * 60 + 29) / 86400.0;
    // The date must survive save and reopen unchanged: the lookup finds it and a second insert of
    // the same record is a duplicate, leaving one row.
    module_.InsertMeasure(SampleMeasure(7, date));
    module_.SaveChanges();
    Reopen();
    EXPECT_EQ(module_.FindMeasure(SampleMeasure(7, date)), 0);
    EXPECT_EQ(module_.InsertMeasure(SampleMeasure(7, date)), 0);
    EXPECT_EQ(module_.GetRecordCount(), 1);
}

// The record alone: the image's head, without its curves.
ByteArray RecordOf(TMeasureResult measure) {
    // Takes the measure by value, so the caller's curves stay; the result is the bytes a record
    // read without its curves should encode to.
    measure.Curves.clear();
    return EncodeMeasure(measure);
}

TEST_F(MeasureRowsTest, InsertedRowIsProcessedAndBigImagesRoundTripWholeOrRecordOnly) {
    // 4320 points per curve, enough to make the encoded image pass 170,000 bytes once saved.
    TMeasureResult original = SampleMeasure(1, SampleDate(0), 4320);
    module_.InsertMeasure(original);
    TMeasureResult stored;
    ASSERT_EQ(module_.ReadMeasure(stored), 0);
    TMeasureResult expected = original;
    // Builds the expected result by running the same processing, with a moving-average filter of
    // width 3, on a copy of the original, since inserting processes the row.
    TMAFilter filter(3);
    ProcessMeasureRecord(expected, filter);
    EXPECT_EQ(EncodeMeasure(stored), EncodeMeasure(expected));
    // Processing sets Tetta of each channel to its DeltaVolume divided by its PatternVolume.
    for (int channel = 0; channel < ChannelCount; ++channel)
        EXPECT_DOUBLE_EQ(stored.Tetta[channel], stored.DeltaVolume[channel] / stored.PatternVolume[channel]);
    const Curve& reference = stored.Curves[FirstCurveOfChannel(stored, 0) + ReferenceCurve];
    EXPECT_TRUE(std::any_of(reference.begin(), reference.end(), [](float value) { return value != 0.0f; }));
    TMeasureResult record;
    // ReadMeasureRecord gives the head alone, before and after the reopen, while ReadMeasure gives
    // the whole image.
    ASSERT_EQ(module_.ReadMeasureRecord(record), 0);
    EXPECT_EQ(EncodeMeasure(record), RecordOf(expected));

    module_.SaveChanges();
    Reopen();
    TMeasureResult reread;
    ASSERT_EQ(module_.ReadMeasure(reread), 0);
    EXPECT_GT(EncodeMeasure(reread).size(), 170'000u);
    EXPECT_EQ(EncodeMeasure(reread), EncodeMeasure(expected));
    ASSERT_EQ(module_.ReadMeasureRecord(record), 0);
    EXPECT_TRUE(record.Curves.empty());
    EXPECT_EQ(EncodeMeasure(record), RecordOf(expected));
}

TEST_F(MeasureRowsTest, CommentSurvivesWriteMeasureAndReadPostsAnEdit) {
    module_.InsertMeasure(SampleMeasure(1, SampleDate(0)));
    module_.SetMeasureComment("Образец с трещиной");
    // Setting the comment leaves the row in Edit; ReadMeasure posts that edit and returns the set
    // to Browse.
    ASSERT_EQ(module_.ResultDataSet().State(), DataSetState::Edit);
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    EXPECT_EQ(module_.ResultDataSet().State(), DataSetState::Browse);
    measure.ConcreteKind = 2;
    // Writing the measure image must not touch the separate comment field.
    ASSERT_EQ(module_.WriteMeasure(measure), 0);
    EXPECT_EQ(module_.MeasureComment(), "Образец с трещиной");
    module_.SaveChanges();
    Reopen();
    EXPECT_EQ(module_.MeasureComment(), "Образец с трещиной");
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    EXPECT_EQ(measure.ConcreteKind, 2);
}

TEST_F(MeasureRowsTest, ListOrderAtOpenDiffersFromOrderAfterDownload) {
    TArrayOfMeasureResult download = {SampleMeasure(2, SampleDate(100)), SampleMeasure(1, SampleDate(100)),
                                      SampleMeasure(5, SampleDate(50))};
    int shown = 0;
    // The download announces its rows once, asking for the first to be selected while the cursor
    // sits on the last row.
    module_.OnShowResult = [&](CachedDataSet& rows, bool selectFirst) {
        EXPECT_TRUE(selectFirst);
        EXPECT_EQ(rows.RecNo(), rows.RecordCount());
        ++shown;
    };
    EXPECT_EQ(StoreDownloadedMeasures(module_, download), 3);
    EXPECT_EQ(shown, 1);
    // Right after the download the order is 5, 1, 2 with the cursor on number 2; after reopening
    // it is 5, 2, 1 with the cursor on row 1. Both put date 50 first and differ only in the two
    // rows sharing date 100.
    EXPECT_THAT(ListedNumbers(module_.ResultDataSet()), ::testing::ElementsAre(5, 1, 2));
    EXPECT_EQ(AsInteger(module_.ResultDataSet().Value(MeasureNumberField)), 2);
    // Every record of a repeated download is a duplicate, so nothing is added.
    EXPECT_EQ(StoreDownloadedMeasures(module_, download), 0);

    module_.SaveChanges();
    module_.OnShowResult = nullptr;
    Reopen();
    EXPECT_THAT(ListedNumbers(module_.ResultDataSet()), ::testing::ElementsAre(5, 2, 1));
    EXPECT_EQ(module_.ResultDataSet().RecNo(), 1);
}

TEST_F(MeasureRowsTest, ZeroVolumeAbandonsProcessingAndStoresNothing) {
    module_.InsertMeasure(SampleMeasure(1, SampleDate(0)));
    module_.SaveChanges();
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    // Index 1 is reported as "channel 2": the message counts channels from one.
    measure.PatternVolume[1] = 0.0;
    module_.WriteMeasure(measure);
    ByteArray before = module_.ResultDataSet().BlobBytes(MeasureDataField);
    try {
        module_.ProcessMeasure();
        FAIL() << "zero volume accepted";
    } catch (const ProcessingError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("channel 2"));
    }
    // The stored image must be byte for byte what it was before processing failed.
    EXPECT_EQ(module_.ResultDataSet().BlobBytes(MeasureDataField), before);
}

TEST_F(MeasureRowsTest, FailedDownloadAddsNothingAndKeepsEarlierRows) {
    module_.InsertMeasure(SampleMeasure(1, SampleDate(0)));  // cached, not saved
    TMeasureResult broken = SampleMeasure(3, SampleDate(30));
    // The second record fails processing, so the download adds neither it nor the valid first one;
    // the earlier cached row 1 stays, and the controls the download disabled are enabled again.
    broken.PatternVolume[0] = 0.0;
    TArrayOfMeasureResult download = {SampleMeasure(2, SampleDate(20)), broken, SampleMeasure(4, SampleDate(40))};
    try {
        StoreDownloadedMeasures(module_, download);
        FAIL() << "zero volume accepted";
    } catch (const ProcessingError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("channel 1"));
    }
    EXPECT_THAT(ListedNumbers(module_.ResultDataSet()), ::testing::ElementsAre(1));
    EXPECT_FALSE(module_.ResultDataSet().ControlsDisabled());
    module_.SaveChanges();
    Reopen();
    EXPECT_EQ(module_.GetRecordCount(), 1);
}

}  // namespace
}  // namespace zemvalkorta::testing

namespace zemvalkorta::testing {
namespace {

class DataSetNavigationTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        CreateAndOpen();
        // Three saved rows with numbers 1, 2 and 3.
        for (int i = 0; i < 3; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i)));
        module_.SaveChanges();
    }
};

TEST_F(DataSetNavigationTest, BofEofMoveByAndLocate) {
    CachedDataSet& rows = module_.ResultDataSet();
    rows.First();
    EXPECT_TRUE(rows.Bof());
    EXPECT_FALSE(rows.Eof());
    // Prior on the first row stays on row 1.
    rows.Prior();
    EXPECT_EQ(rows.RecNo(), 1);
    // MoveBy stops at the last row and returns how far it actually moved: asked for 5 from row 1,
    // it moves 2 and sets Eof; stepping back by one returns -1 and clears Eof.
    EXPECT_EQ(rows.MoveBy(5), 2);
    EXPECT_TRUE(rows.Eof());
    EXPECT_EQ(rows.RecNo(), 3);
    EXPECT_EQ(rows.MoveBy(-1), -1);
    EXPECT_FALSE(rows.Eof());
    ASSERT_TRUE(rows.Locate(MeasureNumberField, std::int64_t{1}));
    EXPECT_EQ(rows.RecNo(), 1);
    // A failed Locate leaves the cursor where it was.
    EXPECT_FALSE(rows.Locate(MeasureNumberField, std::int64_t{9}));
    EXPECT_EQ(rows.RecNo(), 1);
    EXPECT_THROW(rows.Value("NO_SUCH_FIELD"), DatabaseError);
    // SetValue outside Edit or Insert state throws.
    EXPECT_THROW(rows.SetValue(MeasureNumberField, std::int64_t{4}), DatabaseError) << "browse state";
}

TEST_F(DataSetNavigationTest, ObserversSeeStatesPostsAndScrolls) {
    CachedDataSet& rows = module_.ResultDataSet();
    std::vector<DataSetEvent> events;
    int id = rows.AddObserver([&](DataSetEvent event) { events.push_back(event); });
    rows.First();
    rows.Edit();
    rows.SetValue(MeasureCommentField, std::string("x"));
    rows.Next();  // posts the edit first
    // SetValue raises no event; the edit's post comes before the move's CurrentChanged, as
    // BeforePost, StateChanged and RowChanged.
    EXPECT_THAT(events, ::testing::ElementsAre(DataSetEvent::CurrentChanged, DataSetEvent::StateChanged,
                                               DataSetEvent::BeforePost, DataSetEvent::StateChanged,
                                               DataSetEvent::RowChanged, DataSetEvent::CurrentChanged));
    EXPECT_EQ(rows.CurrentRowState(), RowState::Unchanged);
    rows.First();
    // The posted row reads as Modified until saved, while the row the cursor moved to is
    // Unchanged.
    EXPECT_EQ(rows.CurrentRowState(), RowState::Modified);
    EXPECT_EQ(rows.BlobText(MeasureCommentField), "x");
    rows.RemoveObserver(id);
    events.clear();
    rows.Last();
    EXPECT_TRUE(events.empty());
}

// A window that goes away while the rows announce a change takes its
// observer with it; that observer must not be called afterwards, not even
// for the event being announced.
TEST_F(DataSetNavigationTest, ObserverRemovedDuringANotificationIsNotCalled) {
    // On its first call the first observer removes the second and adds a third. The second is
    // never called, not even for that event, and the third is called from the following event on.
    CachedDataSet& rows = module_.ResultDataSet();
    int secondCalls = 0, thirdCalls = 0;
    int second = 0, third = 0;
    const int first = rows.AddObserver([&](DataSetEvent) {
        if (second != 0) rows.RemoveObserver(std::exchange(second, 0));
        if (third == 0) third = rows.AddObserver([&](DataSetEvent) { ++thirdCalls; });
    });
    second = rows.AddObserver([&](DataSetEvent) { ++secondCalls; });
    rows.Last();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 0);  // added during the event: told from the next one on
    rows.First();
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 1);
    rows.RemoveObserver(first);
    rows.RemoveObserver(third);
}

}  // namespace
}  // namespace zemvalkorta::testing
