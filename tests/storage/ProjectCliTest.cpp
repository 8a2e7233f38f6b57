#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/JsonText.h"
#include "storage/MainDataModuleUnit.h"

#include "ProjectFixture.h"

namespace zemvalkorta::testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

struct CliResult {
    int Status = -1;
    std::string Output;  // stdout and stderr together
};

class ProjectCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTemporaryFolder();
        project_ = (folder_ / "p.fdb").string();
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        if (!tools_.empty()) std::filesystem::remove_all(tools_);
    }

    CliResult Run(const std::string& arguments, const std::string& prefix = {}) {
        std::string command = prefix + cli_ + " " + arguments + " 2>&1";
        CliResult result;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (std::size_t got = fread(buffer, 1, sizeof buffer, pipe)) result.Output.append(buffer, got);
            int status = pclose(pipe);
            result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return result;
    }

    // The command-line tool and its probe in a folder every user may enter,
    // for commands run as another user: the build tree may lie in a home
    // folder that only its owner can reach.
    void RunToolsFromSharedCopy() {
        tools_ = MakeTemporaryFolder();
        namespace fs = std::filesystem;
        fs::permissions(tools_,
                        fs::perms::others_exec | fs::perms::others_read | fs::perms::group_exec | fs::perms::group_read,
                        fs::perm_options::add);
        for (const fs::path& program : {fs::path(ZEMVALKORTA_CLI), fs::path(ZEMVALKORTA_PROBE)})
            fs::copy_file(program, tools_ / program.filename());
        cli_ = (tools_ / fs::path(ZEMVALKORTA_CLI).filename()).string();
    }

    std::filesystem::path folder_;
    std::filesystem::path tools_;
    std::string cli_ = ZEMVALKORTA_CLI;
    std::string project_;
    const std::string image_ = ZEMVALKORTA_DEMO_IMAGE;
};

// The comment is a member of the record's object like any other, on a line
// of its own (it was once spliced in before the closing brace).
TEST_F(ProjectCliTest, ShowWritesTheCommentAsTheRecordsLastMember) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    ASSERT_EQ(Run("set " + project_ + " 1 --comment 'a \"b\"'").Status, 0);
    EXPECT_THAT(Run("show " + project_ + " 1 --json").Output,
                EndsWith(",\n  \"MEASURE_COMMENT\": \"a \\\"b\\\"\"\n}\n"));
    EXPECT_THAT(Run("show " + project_ + " 1 --json --curves").Output,
                EndsWith("]\n  ],\n  \"MEASURE_COMMENT\": \"a \\\"b\\\"\"\n}\n"));
}

TEST_F(ProjectCliTest, DownloadEditExportAndDeleteThroughTheProject) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    EXPECT_THAT(Run("info " + project_ + " --json").Output,
                HasSubstr("\"DEVICE_NAME\": \"ZEMVALKORTA-1.0\", \"DEVICE_DATA_VERSION\": 65539"));
    CliResult added = Run("add-image " + project_ + " " + image_ + " " + image_);
    EXPECT_EQ(added.Status, 0);
    EXPECT_THAT(added.Output, HasSubstr("{\"Added\": 1}"));
    EXPECT_THAT(Run("add-image " + project_ + " " + image_).Output, HasSubstr("{\"Added\": 0}"));
    EXPECT_THAT(Run("list " + project_ + " --json").Output, HasSubstr("\"MEASURE_RESULT_TABLE_PK\": 1"));

    ASSERT_EQ(Run("set " + project_ + " 1 --geometry 1 --comment 'с трещиной'").Status, 0);
    std::string shown = Run("show " + project_ + " 1 --json").Output;
    EXPECT_THAT(shown, HasSubstr("\"PatternDimensions\": [[70, 70, 70], [70, 70, 70], [70, 70, 70]]"));
    EXPECT_THAT(shown, HasSubstr("\"PatternVolume\": [343, 343, 343]"));
    EXPECT_THAT(shown, HasSubstr("\"MEASURE_COMMENT\": \"с трещиной\""));

    // Channel 2 of the demo measurement holds the standard specimen.
    CliResult standard = Run("set " + project_ + " 1 --stretch 2:up");
    EXPECT_NE(standard.Status, 0);
    ASSERT_EQ(Run("set " + project_ + " 1 --stretch 1:up").Status, 0);
    EXPECT_THAT(Run("show " + project_ + " 1 --json").Output, HasSubstr("\"CurveStretch\": [1.002, 1, 1]"));

    std::string exported = (folder_ / "out.txt").string();
    ASSERT_EQ(Run("export " + project_ + " 1 " + exported).Status, 0);
    std::string text = ReadFileBytes(exported);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4320);
    EXPECT_TRUE(text.starts_with("0\t")) << text.substr(0, 40);

    ASSERT_EQ(Run("delete " + project_ + " 1").Status, 0);
    EXPECT_THAT(Run("info " + project_ + " --json").Output, HasSubstr("\"RowCount\": 0"));
    EXPECT_NE(Run("show " + project_ + " 1 --json").Status, 0);
}

// Folders and files named in Russian, with blanks and "№", in every locale a
// desktop or a script may run the commands in; each command opens the
// project through the check process, which inherits that locale.
TEST_F(ProjectCliTest, RussianFolderAndFileNamesWorkForEveryCommandInEveryLocale) {
    for (const std::string locale : {"C", "C.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string prefix = "env -u LANG -u LC_CTYPE LC_ALL=" + locale + " ";
        const std::filesystem::path folder = folder_ / ("Документы №1 " + locale);
        std::filesystem::create_directory(folder);
        const std::string project = "'" + (folder / "проба 1.fdb").string() + "'";
        CliResult created = Run("create " + project, prefix);
        ASSERT_EQ(created.Status, 0) << created.Output;
        ASSERT_EQ(Run("add-image " + project + " " + image_, prefix).Status, 0);
        ASSERT_EQ(Run("set " + project + " 1 --comment 'проба №1' --operator 'Иванов'", prefix).Status, 0);
        EXPECT_THAT(Run("info " + project + " --json", prefix).Output, HasSubstr("\"RowCount\": 1"));
        EXPECT_THAT(Run("history " + project + " 1 --json", prefix).Output, HasSubstr("Иванов"));

        const std::filesystem::path exported = folder / "экспорт №1.txt";
        ASSERT_EQ(Run("export " + project + " 1 '" + exported.string() + "'", prefix).Status, 0);
        EXPECT_GT(std::filesystem::file_size(exported), 0u);
        const std::filesystem::path report = folder / "отчёт №1.pdf";
        CliResult reported = Run("report " + project + " --all --pdf '" + report.string() + "'", prefix);
        EXPECT_EQ(reported.Status, 0) << reported.Output;
        EXPECT_TRUE(std::filesystem::exists(report));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
    }
}

// 1e200 mm edges give an infinite volume, and with it theta 0 and the best
// grade: refused with the reason, the row as it was.
TEST_F(ProjectCliTest, DimensionsNoSpecimenHasAreRefused) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    const std::string before = Run("show " + project_ + " 1 --json").Output;
    CliResult result = Run("set " + project_ + " 1 --channel 1 --dims 1e200,1e200,1e200");
    EXPECT_NE(result.Status, 0);
    EXPECT_THAT(result.Output, HasSubstr("Канал 1: объём образца по этим размерам равен inf"));
    EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << result.Output;
    EXPECT_EQ(Run("show " + project_ + " 1 --json").Output, before);
    // A mass is refused alike: the channel dialog takes no typed 0 either.
    CliResult unweighed = Run("set " + project_ + " 1 --channel 1 --saturated 0");
    EXPECT_NE(unweighed.Status, 0);
    EXPECT_THAT(unweighed.Output, HasSubstr("--saturated: "));
    EXPECT_EQ(Run("show " + project_ + " 1 --json").Output, before);
}

// Comments are stored in Windows-1251: what it lacks is refused, never
// turned into question marks.
TEST_F(ProjectCliTest, ACommentTheProjectCannotHoldIsRefused) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    CliResult result = Run("set " + project_ + " 1 --comment 'µ ✓ 日本 €'");
    EXPECT_NE(result.Status, 0);
    EXPECT_THAT(result.Output, HasSubstr("Комментарий не может содержать «✓», «日», «本»"));
    EXPECT_THAT(Run("show " + project_ + " 1 --json").Output, HasSubstr("\"MEASURE_COMMENT\": \"\""));
    ASSERT_EQ(Run("set " + project_ + " 1 --comment 'µ €'").Status, 0);
    EXPECT_THAT(Run("show " + project_ + " 1 --json").Output, HasSubstr("\"MEASURE_COMMENT\": \"µ €\""));
}

// A stored image whose fields no instrument sends (774,778,414 points, a
// date in 1899) is refused alike by every command that reads it, naming the row.
TEST_F(ProjectCliTest, AMangledStoredImageIsRefusedByShowReportAndExport) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    {
        TMainDataModule module;
        ASSERT_TRUE(module.OpenProject(project_)) << module.LastError();
        TMeasureResult measure;
        ASSERT_EQ(module.ReadMeasure(measure), 0);
        measure.PointCount = 774778414;
        measure.MeasureDate = 1.0;
        measure.Curves.clear();
        ASSERT_EQ(module.WriteMeasure(measure), 0);
        module.SaveChanges();
        module.CloseProject();
    }
    const std::string out = (folder_ / "out").string();
    for (const std::string& command : {"show " + project_ + " 1 --json", "export " + project_ + " 1 " + out + ".txt",
                                       "report " + project_ + " --all --pdf " + out + ".pdf"}) {
        CliResult result = Run(command);
        EXPECT_NE(result.Status, 0) << command;
        EXPECT_THAT(result.Output, HasSubstr("measurement 1 (No. 7)")) << command;
        EXPECT_THAT(result.Output, HasSubstr("point count 774778414")) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(out + ".txt"));
    EXPECT_FALSE(std::filesystem::exists(out + ".pdf"));
}

TEST_F(ProjectCliTest, EveryCommandRefusesAFileThatIsNotAProject) {
    std::string foreign = (folder_ / "notes.fdb").string();
    std::ofstream(foreign) << "just text";
    for (const std::string& command :
         {"info " + foreign, "list " + foreign, "show " + foreign + " 1", "add-image " + foreign + " " + image_,
          "set " + foreign + " 1 --concrete 1", "delete " + foreign + " 1", "export " + foreign + " 1 x.txt"}) {
        CliResult result = Run(command);
        EXPECT_NE(result.Status, 0) << command;
        EXPECT_THAT(result.Output,
                    HasSubstr("Не удалось открыть проект! Файл не является проектом этой программы или повреждён."))
            << command;
        EXPECT_EQ(std::count(result.Output.begin(), result.Output.end(), '\n'), 1) << command;
    }
    EXPECT_EQ(ReadFileBytes(foreign), "just text");
}

// A project file the user may only read: every command that would write it is
// refused with the engine's reason, and the file stays as it was. Root may
// write any file, so the commands then run as the unprivileged "nobody".
TEST_F(ProjectCliTest, ReadOnlyProjectFileIsRefusedAndLeftAsItWas) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    std::filesystem::permissions(project_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    std::string runAs;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(project_.c_str(), 65534, 65534), 0);
        std::filesystem::permissions(folder_, std::filesystem::perms::others_exec | std::filesystem::perms::group_exec,
                                     std::filesystem::perm_options::add);
        // The engine's lock folder is per user; ours would not be writable
        // for nobody. Leak checks of the command line run in the other tests.
        runAs = "env -u FIREBIRD_LOCK ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=65534 --regid=65534 --clear-groups ";
        RunToolsFromSharedCopy();
        ASSERT_EQ(std::system((runAs + "test -x " + cli_).c_str()), 0) << "nobody cannot run " << cli_;
    }
    const std::string before = ReadFileBytes(project_);
    for (const std::string& command : {"info " + project_, "add-image " + project_ + " " + image_,
                                       "set " + project_ + " 1 --comment x", "delete " + project_ + " 1"}) {
        CliResult result = Run(command, runAs);
        EXPECT_NE(result.Status, 0) << command;
        EXPECT_THAT(result.Output, HasSubstr("Не удалось открыть проект!")) << command;
        EXPECT_THAT(result.Output, HasSubstr("Нет права на запись в файл проекта или его папку.")) << command;
        EXPECT_THAT(result.Output, HasSubstr("read-write access")) << command;
    }
    EXPECT_EQ(ReadFileBytes(project_), before);
    // Writable again, the project opens with everything it held.
    std::filesystem::permissions(project_, std::filesystem::perms::owner_write | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    EXPECT_THAT(Run("info " + project_ + " --json", runAs).Output, HasSubstr("\"RowCount\": 1"));
}

// Three programs edit one project at once, as three operators' scripts may:
// each waits its turn, every edit it reports done is in the row's history
// once, the last one is the row's comment, and the engine's own validation
// finds the file sound. (Refused opens once wrote old pages over another
// program's save.)
TEST_F(ProjectCliTest, ConcurrentEditsFromThreeProgramsAreAllKept) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    ASSERT_EQ(Run("add-image " + project_ + " " + image_).Status, 0);
    constexpr int Programs = 3, Edits = 6;
    std::vector<FILE*> loops;
    for (int program = 0; program < Programs; ++program) {
        const std::string loop = "for i in $(seq " + std::to_string(Edits) + "); do " + cli_ + " set " + project_ +
                                 " 1 --wait 120 --comment p" + std::to_string(program) + "-$i && echo done p" +
                                 std::to_string(program) + "-$i; done 2>&1";
        loops.push_back(popen(loop.c_str(), "r"));
        ASSERT_NE(loops.back(), nullptr);
    }
    std::string reports;
    for (FILE* loop : loops) {
        char buffer[4096];
        while (std::size_t got = fread(buffer, 1, sizeof buffer, loop)) reports.append(buffer, got);
        pclose(loop);
    }
    std::vector<std::string> done;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("done ", 0) == 0) done.push_back(line.substr(5));
    EXPECT_EQ(done.size(), std::size_t{Programs * Edits}) << reports;

    const Json history = Json::parse(Run("history " + project_ + " 1 --json").Output);
    std::vector<std::string> recorded;
    for (const Json& entry : history)
        for (const Json& change : entry["Changes"])
            if (change["Field"] == "MEASURE_COMMENT") recorded.push_back(change["New"].get<std::string>());
    for (const std::string& comment : done)
        EXPECT_EQ(std::count(recorded.begin(), recorded.end(), comment), 1) << comment;
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(Json::parse(Run("show " + project_ + " 1 --json").Output)["MEASURE_COMMENT"], recorded.back());

    CliResult validation;
    // In our programs' lock folder for the engine, not the shared default that another user may own.
    validation.Status = std::system(("FIREBIRD_LOCK=${FIREBIRD_LOCK:-/tmp/firebird-$(id -u)} gfix -v -full -user "
                                     "SYSDBA -password x " +
                                     project_ + " > " + (folder_ / "gfix.txt").string() + " 2>&1")
                                        .c_str());
    EXPECT_EQ(validation.Status, 0) << ReadFileBytes(folder_ / "gfix.txt");
    EXPECT_EQ(ReadFileBytes(folder_ / "gfix.txt"), "");
}

// A program of ours that keeps the project open: the command line waits as
// long as asked, then says who holds it and leaves the file alone.
TEST_F(ProjectCliTest, CommandGivesUpOnAProjectHeldByAnotherProgramAndNamesIt) {
    ASSERT_EQ(Run("create " + project_).Status, 0);
    TMainDataModule holder;
    ASSERT_TRUE(holder.OpenProject(project_)) << holder.LastError();
    const CliResult refused = Run("info " + project_ + " --wait 1");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_THAT(refused.Output, HasSubstr("Проект открыт в другой программе: project_cli_tests (процесс " +
                                          std::to_string(getpid()) + ", пользователь "));
    EXPECT_THAT(refused.Output, HasSubstr("Закройте проект в той программе"));
    holder.CloseProject();
    EXPECT_EQ(Run("info " + project_ + " --wait 0").Status, 0);
}

}  // namespace
}  // namespace zemvalkorta::testing
