/*
 * Drives TMainDataModule, held as module_ by the ProjectTest fixture, through creating, opening,
 * editing, saving, cancelling and closing a project file. Each result is checked from outside as
 * well, with isql scripts run by RunIsql and with byte comparisons of the file. Edits stay cached
 * in ResultDataSet and DescriptionDataSet until SaveChanges writes them. CancelChanges and
 * CloseProject drop them. A parameterised suite builds foreign or altered files and expects each
 * to be refused untouched, and a forked child run of this same binary shows that a completed save
 * survives SIGKILL.
 */
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "ProjectFixture.h"
#include "core/Processing.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::HasSubstr;

// isql checks what CreateProject wrote: the tables, generators and triggers, page size 16384,
// ASCII as the default character set, and the single identity row with key 1, the device name,
// version 65539 and a null description. Opening the file must then show no results, no pending
// changes and that one description row.
TEST_F(ProjectTest, NewProjectHasSchemaAndIdentityAsIsqlSeesThem) {
    ASSERT_TRUE(module_.CreateProject(project_.string())) << module_.LastError();
    std::string output = RunIsql(project_,
                                 "SHOW TABLES;\nSHOW GENERATORS;\nSHOW TRIGGERS;\nSHOW DATABASE;\n"
                                 "SELECT SYSTEM_TABLE_PK, '[' || DEVICE_NAME || ']', DEVICE_DATA_VERSION, "
                                 "PROJECT_DESCRIPTION IS NULL FROM SYSTEM_TABLE;\n"
                                 "SHOW TABLE MEASURE_RESULT_TABLE;\n");
    EXPECT_THAT(output, HasSubstr("MEASURE_RESULT_TABLE"));
    EXPECT_THAT(output, HasSubstr("SYSTEM_TABLE"));
    EXPECT_THAT(output, HasSubstr("MEASURE_RESULT_TABLE_GEN"));
    EXPECT_THAT(output, HasSubstr("SYSTEM_TABLE_GEN"));
    EXPECT_THAT(output, HasSubstr("CREATE_MEASURE_RESULT_RECORD"));
    EXPECT_THAT(output, HasSubstr("CREATE_SYSTEM_RECORD"));
    EXPECT_THAT(output, HasSubstr("PAGE_SIZE 16384"));
    EXPECT_THAT(output, HasSubstr("Default Character set: ASCII"));
    // The brackets make the trailing blanks visible, so this passes only if the stored name is
    // padded to the full column width and not trimmed.
    EXPECT_THAT(output, HasSubstr("[ZEMVALKORTA-1.0                 ]"));
    EXPECT_THAT(output, HasSubstr("65539"));
    EXPECT_THAT(output, HasSubstr("MEASURE_DATA                    BLOB segment 256, subtype BINARY"));
    // The separate HasSubstr checks could each match anywhere in the output, while this regex
    // requires all four selected values on one row.
    EXPECT_THAT(output, ::testing::ContainsRegex("1 +\\[ZEMVALKORTA-1.0 +\\] +65539 +<true>"));

    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_TRUE(module_.IsResultEmpty());
    EXPECT_FALSE(module_.IsModified());
    EXPECT_EQ(module_.DescriptionDataSet().RecordCount(), 1);
    EXPECT_EQ(AsInteger(module_.DescriptionDataSet().Value(SystemTablePk)), 1);
    EXPECT_TRUE(IsNull(module_.DescriptionDataSet().Value(ProjectDescriptionField)));
}

// The single quote sits in a folder name. The two counts require folder_ to hold only that folder
// and the folder to hold only test.fdb, so no file appears under a name cut short at the quote.
TEST_F(ProjectTest, PathWithQuoteCreatesExactlyThatFile) {
    auto odd = folder_ / "o'neil";
    std::filesystem::create_directory(odd);
    project_ = odd / "test.fdb";
    ASSERT_TRUE(module_.CreateProject(project_.string())) << module_.LastError();
    EXPECT_TRUE(std::filesystem::exists(project_));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(odd), {}), 1);
    EXPECT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
}

// A Russian desktop keeps its documents in "~/Документы". The names reach
// the file system as they were given, also in the C locale, in which this
// test and the check process run.
TEST_F(ProjectTest, RussianFolderAndFileNamesCreateOpenSaveAndReopen) {
    const auto folder = folder_ / "Документы №2";
    std::filesystem::create_directory(folder);
    project_ = folder / "проба 1 №5.fdb";
    ASSERT_TRUE(module_.CreateProject(project_.string())) << module_.LastError();
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    module_.ResultDataSet().Append();
    module_.WriteMeasure(SampleMeasure(1, SampleDate(0)));
    module_.SaveChanges();
    Reopen();
    EXPECT_EQ(module_.GetRecordCount(), 1);
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
    // The name is read back from the directory, so any recoding of the name on its way to the file
    // system would make it differ here.
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename().string(), "проба 1 №5.fdb");
}

// A throw would fail the test on its own. The module must return false and stay closed.
TEST_F(ProjectTest, CreateInMissingFolderFailsWithoutThrowing) {
    EXPECT_FALSE(module_.CreateProject((folder_ / "missing" / "x.fdb").string()));
    EXPECT_FALSE(module_.IsProjectOpen());
}

struct ForeignFile {
    const char* name;
    // With an empty script the test writes 8192 'x' bytes in place of a database.
    const char* isqlScript;  // run on a fresh project; empty = not a database at all
};

class RefusedFileTest : public ProjectTest, public ::testing::WithParamInterface<ForeignFile> {};

// After the refused open, before and after are compared in 4096-byte steps and the index of each
// step that differs is listed, so a change at byte 5000 reports " 1". The compare calls clip at
// the string end, so a final partial step is compared too.
TEST_P(RefusedFileTest, IsRefusedAndLeftUnchanged) {
    const ForeignFile& foreign = GetParam();
    if (std::string(foreign.isqlScript).empty()) {
        std::ofstream(project_, std::ios::binary) << std::string(8192, 'x');
    } else {
        ASSERT_TRUE(module_.CreateProject(project_.string()));
        RunIsql(project_, foreign.isqlScript);
    }
    std::string before = ReadFileBytes(project_);
    EXPECT_FALSE(module_.OpenProject(project_.string()));
    EXPECT_FALSE(module_.LastError().empty());
    EXPECT_FALSE(module_.IsProjectOpen());
    EXPECT_EQ(module_.GetRecordCount(), 0);
    std::string after = ReadFileBytes(project_);
    std::string changedPages;
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); i += 4096)
        if (before.compare(i, 4096, after, i, 4096) != 0) changedPages += " " + std::to_string(i / 4096);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(changedPages, "") << "refused file was altered";
}

// The cases are a non-database, a file of another schema, the device name differing in case, by
// one extra character or by a leading blank, the version one below and one above 65539, and a
// missing identity row. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Foreign, RefusedFileTest,
    ::testing::Values(ForeignFile{"NotADatabase", ""},
                      ForeignFile{"OtherProgram",
                                  "DROP TABLE SYSTEM_TABLE;\nCREATE TABLE CUSTOMERS(ID INTEGER);\nCOMMIT;\n"},
                      ForeignFile{"NameCase", "UPDATE SYSTEM_TABLE SET DEVICE_NAME='zemvalkorta-1.0';\nCOMMIT;\n"},
                      ForeignFile{"NameLonger", "UPDATE SYSTEM_TABLE SET DEVICE_NAME='ZEMVALKORTA-1.01';\nCOMMIT;\n"},
                      ForeignFile{"LeadingBlank", "UPDATE SYSTEM_TABLE SET DEVICE_NAME=' ZEMVALKORTA-1.0';\nCOMMIT;\n"},
                      ForeignFile{"OlderVersion", "UPDATE SYSTEM_TABLE SET DEVICE_DATA_VERSION=65538;\nCOMMIT;\n"},
                      ForeignFile{"NewerVersion", "UPDATE SYSTEM_TABLE SET DEVICE_DATA_VERSION=65540;\nCOMMIT;\n"},
                      ForeignFile{"EmptyIdentity", "DELETE FROM SYSTEM_TABLE;\nCOMMIT;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// One CancelChanges must undo a posted comment edit, a delete, an insert and a description change
// together, returning to the last save.
TEST_F(ProjectTest, CachedEditInsertDeleteThenCancelRestoresEverything) {
    CreateAndOpen();
    for (int i = 0; i < 3; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i * 3600)));
    module_.SetProjectDescription("Серия 7");
    module_.PostChanges();
    module_.SaveChanges();
    EXPECT_FALSE(module_.IsModified());

    CachedDataSet& rows = module_.ResultDataSet();
    rows.First();
    module_.SetMeasureComment("изменено");
    EXPECT_TRUE(module_.IsModified());
    module_.PostChanges();
    rows.Next();
    rows.Delete();
    module_.InsertMeasure(SampleMeasure(9, SampleDate(99)));
    module_.SetProjectDescription("другое");
    module_.PostChanges();
    // One row deleted and one inserted leave the count at 3 before the cancel.
    EXPECT_EQ(module_.GetRecordCount(), 3);
    EXPECT_TRUE(module_.IsModified());

    module_.CancelChanges();
    EXPECT_FALSE(module_.IsModified());
    EXPECT_EQ(module_.GetRecordCount(), 3);
    EXPECT_EQ(module_.ProjectDescription(), "Серия 7");
    for (int row = 1; row <= 3; ++row) {
        rows.SetRecNo(row);
        EXPECT_EQ(AsInteger(rows.Value(MeasureNumberField)), row);
        EXPECT_EQ(module_.MeasureComment(), "");
    }
}

// IsModified also counts edits not yet posted: the result set's editor flag, or the description
// set in edit state.
TEST_F(ProjectTest, EditInProgressInBoundFieldCountsAsModified) {
    CreateAndOpen();
    module_.InsertMeasure(SampleMeasure(1, SampleDate(0)));
    module_.SaveChanges();
    ASSERT_FALSE(module_.IsModified());
    module_.ResultDataSet().SetEditorModified(true);
    EXPECT_TRUE(module_.IsModified());
    module_.ResultDataSet().SetEditorModified(false);
    module_.DescriptionDataSet().Edit();
    EXPECT_TRUE(module_.IsModified());
}

// DeleteAllRecords is cached like any other change, so the cancel brings back all 4 rows. After
// the save, isql sees an empty result table, while the description row remains.
TEST_F(ProjectTest, DeleteAllThenCancelOrSave) {
    CreateAndOpen();
    for (int i = 0; i < 4; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i)));
    module_.SaveChanges();
    module_.DeleteAllRecords();
    EXPECT_TRUE(module_.IsResultEmpty());
    module_.CancelChanges();
    EXPECT_EQ(module_.GetRecordCount(), 4);
    module_.DeleteAllRecords();
    module_.SaveChanges();
    module_.CloseProject();
    EXPECT_THAT(RunIsql(project_, "SELECT COUNT(*) FROM MEASURE_RESULT_TABLE;\n"),
                ::testing::ContainsRegex("COUNT\\s*=*\\s*0\\s"));
    Reopen();
    EXPECT_TRUE(module_.IsResultEmpty());
    EXPECT_EQ(module_.DescriptionDataSet().RecordCount(), 1);
}

TEST_F(ProjectTest, UnsavedChangesAreDroppedAtClose) {
    CreateAndOpen();
    module_.InsertMeasure(SampleMeasure(1, SampleDate(0)));
    module_.CloseProject();
    Reopen();
    EXPECT_TRUE(module_.IsResultEmpty());
}

// BeginBulkUpdate and EndBulkUpdate nest by count. OnShowResult stays silent until the outermost
// End, a scroll made while muted is not replayed, and an extra End leaves no debt behind.
TEST_F(ProjectTest, NestedBulkUpdatesNeedMatchingEnds) {
    CreateAndOpen();
    for (int i = 0; i < 3; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i)));
    int shown = 0;
    module_.OnShowResult = [&](CachedDataSet&, bool selectFirst) {
        EXPECT_TRUE(selectFirst);
        ++shown;
    };
    CachedDataSet& rows = module_.ResultDataSet();
    module_.BeginBulkUpdate();
    module_.BeginBulkUpdate();
    rows.First();
    rows.Next();
    module_.EndBulkUpdate();
    rows.Next();
    EXPECT_EQ(shown, 0);
    module_.EndBulkUpdate();
    EXPECT_EQ(shown, 0) << "re-attaching must not repeat a missed scroll";
    rows.Prior();
    EXPECT_EQ(shown, 1);
    module_.EndBulkUpdate();  // unmatched: changes nothing
    rows.Prior();
    EXPECT_EQ(shown, 2);
    module_.BeginBulkUpdate();
    rows.Next();
    // One Begin still mutes after the unmatched End, so the count did not go below zero.
    EXPECT_EQ(shown, 2);
    module_.EndBulkUpdate();
}

// SaveRecNo and RestoreRecNo bring the cursor back to row 3 after it moved to the first row.
TEST_F(ProjectTest, SaveRecNoRestoresRow) {
    CreateAndOpen();
    for (int i = 0; i < 5; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i)));
    module_.ResultDataSet().SetRecNo(3);
    module_.SaveRecNo();
    module_.ResultDataSet().First();
    module_.RestoreRecNo();
    EXPECT_EQ(module_.ResultDataSet().RecNo(), 3);
}

// Each Append draws a new key from the generator, and a Cancel does not give the key back.
TEST_F(ProjectTest, KeysComeFromGeneratorAndAreNotReusedAfterCancel) {
    CreateAndOpen();
    CachedDataSet& rows = module_.ResultDataSet();
    rows.Append();
    auto first = AsInteger(rows.Value(MeasureResultTablePk));
    rows.Cancel();
    rows.Append();
    EXPECT_EQ(AsInteger(rows.Value(MeasureResultTablePk)), first + 1);
    rows.Cancel();
    EXPECT_TRUE(module_.IsResultEmpty());
    // Drawn outside the project's transaction: spent even though nothing was saved.
    Reopen();
    module_.ResultDataSet().Append();
    EXPECT_EQ(AsInteger(module_.ResultDataSet().Value(MeasureResultTablePk)), first + 2);
    module_.ResultDataSet().Cancel();
}

// The child half of the durability test: saves and waits to be killed. Left
// out of CTest's list; only SaveSurvivesKill starts it.
TEST(SaveDurabilityChild, SaveAndWait) {
    // The parent passes the project path through this variable. Without it the test stops at once.
    const char* path = std::getenv("ZEMVALKORTA_DURABILITY_PROJECT");
    ASSERT_NE(path, nullptr) << "started by SaveSurvivesKill only";
    TMainDataModule module;
    ASSERT_TRUE(module.OpenProject(path));
    for (int i = 0; i < 3; ++i) module.InsertMeasure(SampleMeasure(i + 1, SampleDate(i)));
    module.SetProjectDescription("сохранено");
    module.PostChanges();
    module.SaveChanges();
    // This insert is never saved, so the parent must not find a fourth row.
    module.InsertMeasure(SampleMeasure(50, SampleDate(50)));  // never saved
    // The marker is written only after SaveChanges has returned, so the kill always comes after a
    // completed save.
    std::ofstream(std::string(path) + ".saved") << "1";
    for (;;) pause();
}

// The test forks, and the child replaces itself with this binary filtered to SaveDurabilityChild.
// The parent waits for the marker, expects its own open to be refused while the child is attached,
// kills the child with SIGKILL and reaps it. It then expects exactly the saved 3 rows and the
// saved description.
TEST_F(ProjectTest, SaveSurvivesKill) {
    ASSERT_TRUE(module_.CreateProject(project_.string()));
    auto marker = project_.string() + ".saved";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ZEMVALKORTA_DURABILITY_PROJECT", project_.c_str(), 1);
        execl("/proc/self/exe", "child", "--gtest_filter=SaveDurabilityChild.SaveAndWait", nullptr);
        // This runs only if execl fails. _exit skips the atexit handlers of the forked copy of the
        // test process.
        _exit(127);
    }
    // The wait is at most 600 × 50 ms, which is 30 s.
    for (int wait = 0; wait < 600 && !std::filesystem::exists(marker); ++wait) usleep(50'000);
    ASSERT_TRUE(std::filesystem::exists(marker));

    // While the child holds the file, this process is refused at once.
    EXPECT_FALSE(module_.OpenProject(project_.string()));
    EXPECT_FALSE(module_.LastError().empty());

    kill(child, SIGKILL);
    int status = 0;
    // Reaping the killed child before reopening ensures that its attachment is gone.
    waitpid(child, &status, 0);
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_EQ(module_.GetRecordCount(), 3);
    EXPECT_EQ(module_.ProjectDescription(), "сохранено");
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    // The first saved row must come back whole, with all 240 of its points.
    EXPECT_EQ(measure.PointCount, 240);
}

}  // namespace
}  // namespace zemvalkorta::testing
