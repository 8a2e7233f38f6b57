// The history through zemvalkorta-cli as a user runs it: every changing
// command records its operator, `history` prints what the project keeps, and
// `show --original` the first stored record, also after a deletion. A save
// killed while it runs leaves rows and history that agree.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ProjectFixture.h"
#include "core/MeasureImage.h"
#include "storage/FirebirdSession.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the command-line program through the shell with its error output discarded, and returns
// everything it wrote to standard output. Arguments go in unquoted, so callers quote values that
// contain spaces themselves. status receives the exit code, or -1 when the program ended by a
// signal. If popen fails, the output is empty and status keeps the caller's value.
std::string RunCli(const std::string& arguments, int* status = nullptr) {
    const std::string command = std::string(ZEMVALKORTA_CLI) + " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        const int result = pclose(pipe);
        if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    }
    return output;
}

// Each test works in its own temporary folder, with the project at p.fdb; TearDown removes the
// folder and everything the CLI wrote there.
class HistoryCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTemporaryFolder();
        project_ = (folder_ / "p.fdb").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // What the library reads from the file, for comparison with the printed form.
    std::vector<MeasureAmendment> Entries(std::optional<std::int64_t> pk) {
        // A library module of its own reads the file the CLI left, so the printed history can be
        // compared with the entries it parses. A failed open is recorded, but the call goes on.
        TMainDataModule module;
        EXPECT_TRUE(module.OpenProject(project_)) << module.LastError();
        return module.History().Entries(pk);
    }

    std::filesystem::path folder_;
    std::string project_;
    const std::string image_ = ZEMVALKORTA_DEMO_IMAGE;
};

// Five amendments in all: the insert, an edit of weight and comment, a geometry edit, a stretch
// edit without --operator, and the deletion.
TEST_F(HistoryCliTest, EditsAndADeletionShowWithTheirOperatorsAndTheOriginalStays) {
    int status = -1;
    RunCli("create " + project_, &status);
    ASSERT_EQ(status, 0);
    RunCli("add-image " + project_ + " " + image_ + " --operator 'Иванова А. С.'", &status);
    ASSERT_EQ(status, 0);
    // The first record as stored, before any edit; each later --original output must equal it byte
    // for byte.
    const std::string original = RunCli("show " + project_ + " 1 --json");
    ASSERT_THAT(original, StartsWith("{"));
    RunCli("set " + project_ + " 1 --channel 1 --primary 2450.5 --comment 'партия 12' --operator 'Иванова А. С.'",
           &status);
    ASSERT_EQ(status, 0);
    RunCli("set " + project_ + " 1 --geometry 1 --operator Петров", &status);
    ASSERT_EQ(status, 0);
    RunCli("set " + project_ + " 1 --stretch 3:up", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(RunCli("show " + project_ + " 1 --original --json"), original);
    RunCli("delete " + project_ + " 1 --operator Петров", &status);
    ASSERT_EQ(status, 0);

    const std::vector<MeasureAmendment> entries = Entries(1);
    ASSERT_EQ(entries.size(), 5u);
    const std::string json = RunCli("history " + project_ + " 1 --json", &status);
    EXPECT_EQ(status, 0);
    // history --json adds a newline after the library's JSON, while the plain form matches
    // AmendmentsToText exactly.
    EXPECT_EQ(json, AmendmentsToJson(entries) + "\n");
    EXPECT_EQ(RunCli("history " + project_ + " 1"), AmendmentsToText(entries));
    // Without a key, history lists the whole project, which here is this one measurement.
    EXPECT_EQ(RunCli("history " + project_ + " --json"), json);  // the only measurement

    // With --operator, an entry names the operator followed by the login in brackets; the stretch
    // edit, given no operator, carries the login alone.
    const std::string login = CurrentLoginName();
    EXPECT_THAT(json, HasSubstr("\"Operator\": \"Иванова А. С. (" + login + ")\", \"Action\": \"insert\""));
    EXPECT_THAT(json, HasSubstr("\"Operator\": \"Петров (" + login + ")\", \"Action\": \"edit\""));
    EXPECT_THAT(json, HasSubstr("\"Operator\": \"" + login + "\", \"Action\": \"edit\""));
    EXPECT_THAT(json, HasSubstr("\"Operator\": \"Петров (" + login + ")\", \"Action\": \"delete\""));
    EXPECT_THAT(json, HasSubstr("{\"Field\": \"PatternPrimaryWeight[1]\", \"Old\": 2391.5, \"New\": 2450.5}"));
    EXPECT_THAT(json, HasSubstr("{\"Field\": \"MEASURE_COMMENT\", \"Old\": null, \"New\": \"партия 12\"}"));
    // --geometry 1 resets the dimensions of every channel; channel 2 is checked as one of them.
    EXPECT_THAT(json,
                HasSubstr("{\"Field\": \"PatternDimensions[2]\", \"Old\": [100, 100, 100], \"New\": [70, 70, 70]}"));
    EXPECT_THAT(json, HasSubstr("{\"Field\": \"CurveStretch[3]\", \"Old\": 1, \"New\": 1.002}"));
    // The deletion entry lists the comment set earlier as its old value, with null as the new one.
    EXPECT_THAT(json, HasSubstr("{\"Field\": \"MEASURE_COMMENT\", \"Old\": \"партия 12\", \"New\": null}"));
    // Times are written in UTC with a trailing Z; the pattern checks only their shape.
    EXPECT_THAT(json, ::testing::ContainsRegex(
                          "\"Time\": \"20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-5][0-9]Z\""));

    // The deleted measurement's first record is still there.
    EXPECT_EQ(RunCli("show " + project_ + " 1 --original --json", &status), original);
    EXPECT_EQ(status, 0);
    // Once deleted, the measurement itself can no longer be shown.
    RunCli("show " + project_ + " 1 --json", &status);
    EXPECT_NE(status, 0);
    // A key that is not a number gives exit status 2.
    RunCli("history " + project_ + " x", &status);
    EXPECT_EQ(status, 2);
}

// Sixty images are saved in one run, which is killed with SIGKILL at different moments. After each
// kill the file must hold either none of them or all of them, each with one insert entry and a
// first record equal to its stored image.
TEST_F(HistoryCliTest, SaveKilledAtAnyMomentLeavesRowsAndHistoryThatAgree) {
    constexpr int Added = 60;
    int status = -1;
    RunCli("create " + project_, &status);
    ASSERT_EQ(status, 0);
    RunCli("add-image " + project_ + " " + image_, &status);
    ASSERT_EQ(status, 0);
    // The file with one measurement. It is written back before each killed run, so every run
    // starts from the same state.
    const std::string baseline = ReadFileBytes(project_);
    std::string command = std::string(ZEMVALKORTA_CLI) + " add-image " + project_;
    for (int index = 0; index < Added; ++index) {
        const auto image = folder_ / ("m" + std::to_string(index) + ".bin");
        // Distinct numbers and dates give sixty distinct rows: index 2, for example, gets number
        // 102 and SampleDate(3720).
        const ByteArray bytes = EncodeMeasure(SampleMeasure(100 + index, SampleDate(3600 + 60 * index), 2000));
        std::ofstream(image, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        command += " " + image.string();
    }
    auto spawn = [&] {
        const pid_t child = fork();
        if (child == 0) {
            // exec makes the shell replace itself with the CLI, so the returned pid is the program
            // that SIGKILL must reach; _exit(127) ends the child if execl fails.
            execl("/bin/sh", "sh", "-c", ("exec " + command + " >/dev/null 2>&1").c_str(), nullptr);
            _exit(127);
        }
        return child;
    };
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // One uncut run must succeed. It gives the whole duration that the kill times are scaled to,
    // and its file is overwritten before the first kill.
    const pid_t uncut = spawn();
    int result = 0;
    waitpid(uncut, &result, 0);
    ASSERT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    const auto whole = Clock::now() - started;

    // Kills spread over the whole run, then kills the moment the save has
    // made the file grow: on a fast machine the spread ones may all land
    // before the save or after it.
    constexpr int Kills = 6;
    constexpr int KillsOnGrowth = 3;
    int complete = 0, grown = 0;
    for (int kill = 1; kill <= Kills + KillsOnGrowth; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        std::ofstream(project_, std::ios::binary | std::ios::trunc) << baseline;
        const pid_t child = spawn();
        if (kill <= Kills) {
            // Kill k of the six spread kills lands at k/7 of the uncut run: kill 3, for example,
            // waits 3/7 of it.
            std::this_thread::sleep_for(whole * kill / (Kills + 1));
        } else {
            // Waits up to four uncut durations, polling without a pause until the file grows or
            // the child exits on its own.
            const auto deadline = Clock::now() + whole * 4;
            while (Clock::now() < deadline && waitpid(child, &result, WNOHANG) == 0) {
                std::error_code error;
                if (std::filesystem::file_size(project_, error) > baseline.size()) break;
            }
        }
        ::kill(child, SIGKILL);
        waitpid(child, &result, 0);
        // The save is the only step that makes the file grow.
        grown += std::filesystem::file_size(project_) > baseline.size();
        // The killed program's file-checking child lets go of the file a moment later.
        TMainDataModule module;
        bool opened = false;
        // Up to 200 tries 50 ms apart, about ten seconds, for the file to be let go.
        for (int attempt = 0; attempt < 200 && !opened; ++attempt) {
            opened = module.OpenProject(project_);
            if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(opened) << module.LastError();
        const int rows = module.GetRecordCount();
        // The save is all or nothing: the baseline row alone, or all 61.
        EXPECT_TRUE(rows == 1 || rows == 1 + Added) << rows;
        complete += rows == 1 + Added;
        const std::vector<MeasureAmendment> entries = module.History().Entries();
        // No edits were made, so every row has exactly its insert entry and the counts match.
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(rows));
        CachedDataSet& set = module.ResultDataSet();
        for (set.First(); !set.Eof(); set.Next()) {
            const std::int64_t pk = AsInteger(set.Value(MeasureResultTablePk));
            std::vector<MeasureAmendment> own = module.History().Entries(pk);
            ASSERT_EQ(own.size(), 1u) << pk;
            EXPECT_EQ(own[0].Action, AmendmentAction::Insert);
            ASSERT_TRUE(module.History().Original(pk).has_value()) << pk;
            ByteArray image = set.BlobBytes(MeasureDataField);
            // Never amended, the row is its own first stored record, so both images match.
            EXPECT_EQ(module.History().Original(pk)->Image, image) << pk;
        }
        // The chain of entries must also check out after every kill.
        EXPECT_TRUE(module.History().Verify().Intact());
    }
    // Printed for the log, since how many kills land in the save depends on the machine.
    std::printf("kills: %d of %d landed in the save, %d left the whole of it\n", grown, Kills + KillsOnGrowth,
                complete);
    // A kill has to land while the save was writing, or this test proved nothing.
    EXPECT_GT(grown, 0);
}

// What another program sends through the engine's client library.
void ChangeNumberBehindTheProgramsBack(const std::string& project, int number) {
    // A direct attachment as SYSDBA, outside the program, so no amendment is recorded for the
    // change.
    FirebirdSession session;
    session.Attach({project, "SYSDBA", ProjectPassword, "ASCII", 3});
    session.StartTransaction();
    // There is no WHERE clause, so every row changes; the project has one.
    session.Execute("UPDATE MEASURE_RESULT_TABLE SET MEASURE_NUMBER = " + std::to_string(number));
    session.Commit();
    session.Detach();
}

// verify as a script runs it: the exit status tells intact from changed, the
// finding names the measurement, and a digest a report printed is found again.
TEST_F(HistoryCliTest, VerifyTellsAChangeBehindTheProgramsBackAndFindsAPrintedDigest) {
    int status = -1;
    RunCli("create " + project_, &status);
    RunCli("add-image " + project_ + " " + image_, &status);
    ASSERT_EQ(status, 0);
    // Exit 0 and Intact true while the file matches its history.
    const std::string intact = RunCli("verify " + project_ + " --json", &status);
    EXPECT_EQ(status, 0);
    ASSERT_THAT(intact, HasSubstr("\"Intact\": true"));
    const auto at = intact.find("\"LastEntryDigest\": \"");
    ASSERT_NE(at, std::string::npos);
    // The key text is 20 characters long; the 16 characters after it are the digest as a report
    // prints it.
    const std::string printed = intact.substr(at + 20, 16);

    ChangeNumberBehindTheProgramsBack(project_, 999);
    // An unrecorded change gives exit status 4 and a line naming measurement #1.
    EXPECT_EQ(RunCli("verify " + project_, &status),
              "#1: the stored record differs from its last recorded amendment\n");
    EXPECT_EQ(status, 4);
    EXPECT_THAT(RunCli("verify " + project_ + " --json", &status),
                AllOf(HasSubstr("\"Intact\": false"), HasSubstr("\"MEASURE_RESULT_TABLE_PK\": 1")));
    EXPECT_EQ(status, 4);

    // A second outside change, then an edit through the CLI. verify --against finds the printed
    // digest at entry 1, lists the edit recorded since, and exits 0.
    ChangeNumberBehindTheProgramsBack(project_, 7);
    RunCli("set " + project_ + " 1 --comment 'после выдачи'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_THAT(RunCli("verify " + project_ + " --against " + printed, &status),
                AllOf(HasSubstr("the history held that state at entry 1; changed since:"), HasSubstr("edit  #1")));
    EXPECT_EQ(status, 0);
    // A digest absent from the chain gives exit status 4.
    EXPECT_THAT(RunCli("verify " + project_ + " --against 0123456789abcdef", &status),
                HasSubstr("not in this project's history"));
    EXPECT_EQ(status, 4);
}

}  // namespace
}  // namespace zemvalkorta::testing
