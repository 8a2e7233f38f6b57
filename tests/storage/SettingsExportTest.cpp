/*
 * Tests for the settings file, the recent-projects list and text export, each run in a fresh
 * temporary folder that SetUp makes and TearDown deletes. The settings tests load and save
 * MainSettings through the INI file. They check defaults, lenient parsing, keeping foreign
 * content, replacing the file by a rename, syncing its folder, symbolic links and writers working
 * at once. The path tests check where the settings file and the projects folder go, steered by
 * XDG_CONFIG_HOME and XDG_DATA_HOME when the program's folder cannot be written. TextExportTest
 * reuses the same fixture to check the tab-separated, CRLF-terminated export of a measurement and
 * its refusal of short curves.
 */
#include <gmock/gmock.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "FolderSyncs.h"
#include "ProjectFixture.h"
#include "storage/IniFile.h"
#include "storage/RecentProjects.h"
#include "storage/Settings.h"
#include "storage/TextExport.h"

namespace zemvalkorta::testing {
namespace {

// Fixture giving each test its own empty folder and the path of a settings file inside it; the
// file does not exist until a test writes it.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = MakeTemporaryFolder();
        file_ = folder_ / "zemvalkorta.ini";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // Writes raw bytes in binary mode so the test controls line endings exactly; each call
    // replaces the whole file.
    void Write(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(SettingsTest, MissingFileGivesDefaultsAndSaveWritesCompleteFileInOrder) {
    MainSettings settings = LoadSettings(file_);
    EXPECT_EQ(settings.FrostGraphicType, 0);
    EXPECT_TRUE(settings.ShowStandartPattern);
    EXPECT_EQ(settings.StandartSeriesColor, 0);
    // The defaults in decimal are 0xFF0000 = 16711680, 0x0000FF = 255 and 0xFF00FF = 16711935, the
    // numbers the saved file is expected to hold.
    EXPECT_THAT(settings.SeriesColor, ::testing::ElementsAre(0xFF0000, 0x0000FF, 0xFF00FF));
    EXPECT_EQ(settings.PenColor, 0);
    EXPECT_EQ(settings.BackgroundColor, 0xFFFFFF);
    SaveSettings(file_, settings);
    // The saved form uses CRLF line ends, 1 for a true boolean, decimal integers for colours and a
    // blank line between sections, and it writes NewProcessing=1.
    EXPECT_EQ(ReadFileBytes(file_),
              "[Graphics]\r\nFrostGraphicType=0\r\nShowStandartPattern=1\r\nStandartSeriesColor=0\r\n"
              "SeriesColor0=16711680\r\nSeriesColor1=255\r\nSeriesColor2=16711935\r\n\r\n"
              "[DeviceScreenShot]\r\nPenColor=0\r\nBackgroundColor=16777215\r\n\r\n"
              "[DataProcessing]\r\nNewProcessing=1\r\n");
}

// One save replaces the file once, by a rename: it is never written in place,
// so a reader of the old file never sees it half rewritten.
// Newest first, each path once, five at most; kept in the settings file
// beside the other keys, Russian names and spaces included.
TEST_F(SettingsTest, RecentProjectsNewestFirstFiveAtMostKeptInTheFile) {
    std::vector<std::string> list;
    // Six paths are added oldest first, and the first one is pushed out because the list keeps
    // five.
    for (const char* path : {"/a/1.fdb", "/a/2.fdb", "/a/3.fdb", "/a/4.fdb", "/a/5.fdb", "/a/6.fdb"})
        list = WithRecentProject(list, path);
    EXPECT_THAT(list, ::testing::ElementsAre("/a/6.fdb", "/a/5.fdb", "/a/4.fdb", "/a/3.fdb", "/a/2.fdb"));
    // Adding a path already present moves it to the front instead of duplicating it.
    list = WithRecentProject(list, "/a/3.fdb");
    EXPECT_THAT(list, ::testing::ElementsAre("/a/3.fdb", "/a/6.fdb", "/a/5.fdb", "/a/4.fdb", "/a/2.fdb"));
    list = WithRecentProject(list, "/home/лаборант/Документы/проба №1.fdb");
    // A path containing a line break is never added, however often it is offered, and it pushes
    // nothing out; in the expected list the Cyrillic path is first and /a/2.fdb has been dropped
    // by it.
    list = WithRecentProject(list, "/a/line\nbreak.fdb");
    list = WithRecentProject(list, "/a/line\nbreak.fdb");
    list = WithRecentProject(list, "/a/line\nbreak.fdb");
    EXPECT_THAT(list, ::testing::ElementsAre("/home/лаборант/Документы/проба №1.fdb", "/a/3.fdb", "/a/6.fdb",
                                             "/a/5.fdb", "/a/4.fdb"));
    list = WithoutRecentProject(list, "/a/6.fdb");
    // A foreign key is written first, so the check after the save shows that SaveRecentProjects
    // leaves the rest of the file intact.
    Write("[Graphics]\r\nFrostGraphicType=3\r\n");
    SaveRecentProjects(file_, list);
    EXPECT_EQ(LoadRecentProjects(file_), list);
    EXPECT_EQ(LoadSettings(file_).FrostGraphicType, 3);
    // Fewer entries than before leave no stale ones behind.
    SaveRecentProjects(file_, {"/a/3.fdb"});
    EXPECT_THAT(LoadRecentProjects(file_), ::testing::ElementsAre("/a/3.fdb"));
    // A missing file yields an empty list rather than an error.
    EXPECT_TRUE(LoadRecentProjects(folder_ / "missing.ini").empty());
}

// inotify watches the folder during the second save: a write to the settings file itself would
// show as IN_MODIFY or IN_CLOSE_WRITE on its name, while a rename onto it shows as IN_MOVED_TO.
TEST_F(SettingsTest, SaveReplacesTheFileOnceByARename) {
    MainSettings settings;
    SaveSettings(file_, settings);
    const std::string before = ReadFileBytes(file_);
    // Opened before the save; after the rename it still reads the replaced file's bytes, which the
    // comparison further down checks.
    std::ifstream oldReader(file_, std::ios::binary);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY), 0);
    settings.PenColor = 0x123456;
    settings.SeriesColor[2] = 7;
    SaveSettings(file_, settings);
    int modified = 0, renamedOnto = 0, otherFilesClosed = 0;
    // Aligned for inotify_event so that events in the buffer can be read through the cast below.
    alignas(inotify_event) char buffer[16384];
    // The descriptor is non-blocking, so read returns -1 once the queue is drained and the loop
    // ends after consuming every event the save queued.
    for (ssize_t length; (length = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name == file_.filename().string()) {
                if (event->mask & (IN_MODIFY | IN_CLOSE_WRITE)) ++modified;
                if (event->mask & IN_MOVED_TO) ++renamedOnto;
            } else if (event->mask & IN_CLOSE_WRITE) {
                ++otherFilesClosed;
            }
            // Each event is followed by its name field of len bytes, padding included, so the next
            // event starts that far on.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(renamedOnto, 1);
    EXPECT_EQ(otherFilesClosed, 1);  // the one temporary file
    std::ostringstream old;
    old << oldReader.rdbuf();
    EXPECT_EQ(old.str(), before);
    EXPECT_EQ(LoadSettings(file_).PenColor, 0x123456);
    EXPECT_EQ(LoadSettings(file_).SeriesColor[2], 7);
    // Only the settings file remains, so the temporary file was renamed away and not left beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

// A single key written outside a save reaches the file at once, as before.
TEST_F(SettingsTest, SingleKeyWriteReachesTheFileAtOnce) {
    Write("[Window]\r\nLeft=3\r\n");
    IniFile ini(file_);
    // Without deferral a single write rewrites the file at once, appending the new key at the end
    // of its section.
    ini.WriteInteger("Window", "Top", 9);
    EXPECT_EQ(ReadFileBytes(file_), "[Window]\r\nLeft=3\r\nTop=9\r\n");
    ini.DeferWrites();
    ini.WriteInteger("Window", "Width", 640);
    // A fresh reader sees the default -1, because the deferred value stays in memory until Flush.
    EXPECT_EQ(IniFile(file_).ReadInteger("Window", "Width", -1), -1);
    ini.Flush();
    EXPECT_EQ(IniFile(file_).ReadInteger("Window", "Width", -1), 640);
}

// The rename only survives a crash once the folder holding the name is on disk.
TEST_F(SettingsTest, SaveSyncsTheFolderOfTheRenamedFile) {
    // Clears the record of synced folders so that the check below sees only this save's sync.
    ForgetFolderSyncs();
    SaveSettings(file_, MainSettings{});
    EXPECT_TRUE(FolderWasSynced(folder_));
}

// A settings file kept elsewhere and linked into place (dotfiles managed in
// one folder) stays linked: its target gets the settings, also when it does
// not exist yet.
TEST_F(SettingsTest, SymbolicLinkStaysAndItsTargetIsWritten) {
    const std::filesystem::path kept = folder_ / "kept";
    std::filesystem::create_directory(kept);
    std::ofstream(kept / "zemvalkorta.ini", std::ios::binary) << "[Other]\r\nA=1\r\n";
    // The link target is relative, so it resolves against folder_, the folder holding the link.
    std::filesystem::create_symlink("kept/zemvalkorta.ini", file_);
    MainSettings settings;
    settings.PenColor = 0x123456;
    SaveSettings(file_, settings);
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    EXPECT_EQ(LoadSettings(kept / "zemvalkorta.ini").PenColor, 0x123456);
    // The key in [Other] survives, so the save merged into the target and did not replace it with
    // the settings alone.
    EXPECT_EQ(IniFile(kept / "zemvalkorta.ini").ReadString("Other", "A", ""), "1");
    ForgetFolderSyncs();
    const std::filesystem::path dangling = folder_ / "linked-ahead.ini";
    std::filesystem::create_symlink(kept / "new.ini", dangling);
    // The link points at a file that does not exist yet; writing through it creates the target in
    // kept, and that folder is the one expected to be synced.
    IniFile(dangling).WriteInteger("Window", "Left", 5);
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(IniFile(kept / "new.ini").ReadInteger("Window", "Left", -1), 5);
    EXPECT_TRUE(FolderWasSynced(kept));
    // No temporary file is left behind in either folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept), std::filesystem::directory_iterator()), 2);
    // folder_ holds exactly three entries: the folder kept and the two links.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 3);
}

// Two windows writing the file at once: each write reads the file afresh
// under the file's lock, so neither loses the other's keys.
TEST_F(SettingsTest, WritersAtOnceKeepEachOthersKeys) {
    // 3 writers of 40 keys each give 120 keys, and every one must be found afterwards.
    constexpr int Writers = 3;
    constexpr int KeysEach = 40;
    std::vector<std::thread> writers;
    for (int writer = 0; writer < Writers; ++writer)
        writers.emplace_back([this, writer] {
            // Each write builds a new IniFile, so every write starts from whatever the file holds
            // at that moment.
            for (int key = 0; key < KeysEach; ++key)
                IniFile(file_).WriteInteger("Writer" + std::to_string(writer), "Key" + std::to_string(key), key);
        });
    for (std::thread& writer : writers) writer.join();
    const IniFile written(file_);
    int lost = 0;
    for (int writer = 0; writer < Writers; ++writer)
        for (int key = 0; key < KeysEach; ++key)
            if (written.ReadInteger("Writer" + std::to_string(writer), "Key" + std::to_string(key), -1) != key) ++lost;
    EXPECT_EQ(lost, 0);
    // A writer that read the file before another one wrote keeps the other's keys too.
    IniFile early(file_);
    // This write lands after early was constructed, and early's later write must not overwrite it
    // with its older view.
    IniFile(file_).WriteString("Operator", "Name", "Ivanova");
    early.WriteInteger("Window", "Top", 9);
    EXPECT_EQ(IniFile(file_).ReadString("Operator", "Name", ""), "Ivanova");
    EXPECT_EQ(IniFile(file_).ReadInteger("Window", "Top", -1), 9);
}

TEST_F(SettingsTest, HexadecimalBooleansAndByteReduction) {
    // The section name is lower case and lines end in LF only; the values include hex with 0x and
    // with $, a word, a bare 0x, an empty value, a padded value and values out of byte range.
    Write(
        "[graphics]\nSeriesColor1=0xFF00\nSeriesColor0=$FF00\nSeriesColor2=green\nShowStandartPattern=2\n"
        "FrostGraphicType=259\nStandartSeriesColor=0x\n[DeviceScreenShot]\nPenColor=\nBackgroundColor= 12 \n"
        "[DataProcessing]\nNewProcessing=0\n");
    MainSettings settings = LoadSettings(file_);
    EXPECT_EQ(settings.SeriesColor[1], 65280);
    EXPECT_EQ(settings.SeriesColor[0], 65280);
    // green is not a number, so the default 16711935 stays.
    EXPECT_EQ(settings.SeriesColor[2], 16711935);
    EXPECT_TRUE(settings.ShowStandartPattern);
    // 259 is reduced to a byte: 259 - 256 = 3.
    EXPECT_EQ(settings.FrostGraphicType, 3);
    // 0x with no digits gives 0.
    EXPECT_EQ(settings.StandartSeriesColor, 0);
    // An empty value gives 0, and the spaces around BackgroundColor's value are trimmed so that it
    // reads 12.
    EXPECT_EQ(settings.PenColor, 0);
    EXPECT_EQ(settings.BackgroundColor, 12);
    // NewProcessing reads true even though the file says 0.
    EXPECT_TRUE(settings.NewProcessing);

    Write("[Graphics]\nShowStandartPattern=0\nFrostGraphicType=99999999999\n");
    settings = LoadSettings(file_);
    EXPECT_FALSE(settings.ShowStandartPattern);
    // A value too large for the field falls back to 0 instead of being reduced to a byte.
    EXPECT_EQ(settings.FrostGraphicType, 0);
}

TEST_F(SettingsTest, SavingKeepsForeignKeysSectionsAndPlaces) {
    // The file holds a comment line, a foreign section, a foreign key inside [Graphics] and a
    // SeriesColor2 that differs from the saved value.
    Write("; comment\n[Other]\nA=1\n\n[Graphics]\nSeriesColor2=5\nUnknown=x\n\n[DataProcessing]\nNewProcessing=0\n");
    MainSettings settings;
    settings.FrostGraphicType = 4;
    SaveSettings(file_, settings);
    // Existing lines keep their places and the known key is updated in place. The missing
    // [Graphics] keys are appended after Unknown=x, the absent [DeviceScreenShot] section goes at
    // the end, and every line ending becomes CRLF.
    EXPECT_EQ(ReadFileBytes(file_),
              "; comment\r\n[Other]\r\nA=1\r\n\r\n[Graphics]\r\nSeriesColor2=16711935\r\nUnknown=x\r\n"
              "FrostGraphicType=4\r\nShowStandartPattern=1\r\nStandartSeriesColor=0\r\nSeriesColor0=16711680\r\n"
              "SeriesColor1=255\r\n\r\n[DataProcessing]\r\nNewProcessing=1\r\n\r\n[DeviceScreenShot]\r\n"
              "PenColor=0\r\nBackgroundColor=16777215\r\n");
}

TEST_F(SettingsTest, UnwritableFileIsReportedWithItsName) {
    // The folder missing does not exist, so the file cannot be created; FAIL is reached only if no
    // SettingsError is thrown.
    std::filesystem::path blocked = folder_ / "missing" / "x.ini";
    try {
        SaveSettings(blocked, MainSettings{});
        FAIL();
    } catch (const SettingsError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr(blocked.string()));
    }
}

TEST_F(SettingsTest, FilesLiveBesideProgramOrInUserFolder) {
    std::filesystem::path program = folder_ / "zemvalkorta";
    // The program's folder is writable here, so the settings file sits beside the program with
    // .ini added, and the projects folder is created there as well.
    EXPECT_EQ(SettingsFilePath(program), folder_ / "zemvalkorta.ini");
    EXPECT_EQ(CreateProjectsDirectory(program), folder_ / "projects");
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "projects"));
}

TEST_F(SettingsTest, InstalledProgramUsesUserConfigurationFolder) {
    // Root writes anywhere, so only a non-root run can see the fallback.
    if (geteuid() == 0) GTEST_SKIP() << "read-only folder not enforceable as root";
    std::filesystem::path installed = folder_ / "bin";
    std::filesystem::create_directory(installed);
    // Removing owner write from bin makes the program's folder unwritable, which sends both paths
    // to the XDG folders.
    std::filesystem::permissions(installed, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    // The settings path is built under XDG_CONFIG_HOME and the projects folder under
    // XDG_DATA_HOME, each inside a zemvalkorta subfolder.
    EXPECT_EQ(SettingsFilePath(installed / "zemvalkorta"), folder_ / "config" / "zemvalkorta" / "zemvalkorta.ini");
    EXPECT_EQ(CreateProjectsDirectory(installed / "zemvalkorta"), folder_ / "data" / "zemvalkorta" / "projects");
    // Gives write permission back to bin.
    std::filesystem::permissions(installed, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST_F(SettingsTest, InstalledProgramMakesItsSettingsAndProjectsFoldersInTheUsersHome) {
    // A program whose folder cannot be written (it is not there at all, so
    // this holds for root too) writes nothing beside itself.
    const std::filesystem::path program = folder_ / "absent" / "zemvalkorta";
    setenv("XDG_CONFIG_HOME", (folder_ / "home" / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "home" / "data").c_str(), 1);
    const auto settings = SettingsFilePath(program);
    EXPECT_EQ(settings, folder_ / "home" / "config" / "zemvalkorta" / "zemvalkorta.ini");
    // SettingsFilePath has already created the folder that will hold the file.
    EXPECT_TRUE(std::filesystem::is_directory(settings.parent_path()));
    SaveSettings(settings, MainSettings{});
    EXPECT_TRUE(std::filesystem::is_regular_file(settings));
    // ProjectsFolderPath only names the folder, while CreateProjectsDirectory returns the same
    // path and creates the folder.
    EXPECT_EQ(ProjectsFolderPath(program), folder_ / "home" / "data" / "zemvalkorta" / "projects");
    EXPECT_EQ(CreateProjectsDirectory(program), folder_ / "home" / "data" / "zemvalkorta" / "projects");
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "home" / "data" / "zemvalkorta" / "projects"));
    // Nothing was created at the program's own location.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "absent"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
}

// Reuses SettingsTest's temporary folder and file path as the export target.
class TextExportTest : public SettingsTest {};

TEST_F(TextExportTest, WritesUsedChannelsWithLocaleSeparatorAndCrLf) {
    TMeasureResult measure = SampleMeasure(1, SampleDate(0), 3, 5, 1);  // channels 1 (standard) and 3
    measure.Curves[0] = {1.0f, 2.0006f, -0.25f};
    measure.Curves[1] = {-5.25f, 0.0f, 12.345f};
    measure.Curves[2] = {3.0f, 4.0f, 5.0f};
    measure.Curves[3] = {-1.0f, -2.0f, -3.0f};
    FormatSettings comma;
    comma.DecimalSeparator = ",";
    ExportMeasureText(measure, file_, comma);
    // Each row is the point index followed by four values. The values from Curves[0] and Curves[2]
    // get three decimals and those from Curves[1] and Curves[3] get two, so 2.0006 becomes 2,001
    // and 12.345 becomes 12,35. The decimal separator is the comma from FormatSettings.
    EXPECT_EQ(ReadFileBytes(file_),
              "0\t1,000\t-5,25\t3,000\t-1,00\r\n1\t2,001\t0,00\t4,000\t-2,00\r\n"
              "2\t-0,250\t12,35\t5,000\t-3,00\r\n");
}

TEST_F(TextExportTest, OnlyChannelTwoAndZeroPoints) {
    TMeasureResult measure = SampleMeasure(1, SampleDate(0), 2, 2, 32);
    FormatSettings point;
    ExportMeasureText(measure, file_, point);
    std::string text = ReadFileBytes(file_);
    // Two lines of three tab-separated fields, the point index and two values, make 4 tabs in all.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 4);
    // The default FormatSettings uses a point as the decimal separator.
    EXPECT_TRUE(text.starts_with("0\t0.200\t19.00\r\n")) << text;
    measure.PointCount = 0;
    ExportMeasureText(measure, file_, point);
    // Zero points still writes the file, leaving it empty.
    EXPECT_EQ(ReadFileBytes(file_), "");
}

TEST_F(TextExportTest, ShortCurvesAreRefusedAndLeaveEarlierFile) {
    Write("earlier");
    TMeasureResult measure = SampleMeasure(1, SampleDate(0), 10);
    // One point short of the 10 that PointCount declares.
    measure.Curves[4].resize(9);  // channel 2's volume
    try {
        ExportMeasureText(measure, file_);
        FAIL();
    } catch (const ExportError& error) {
        // The message names channel 2.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("2"));
    }
    // The earlier file is untouched, and the folder holds one entry, so no temporary file is left
    // behind.
    EXPECT_EQ(ReadFileBytes(file_), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
    // A missing target folder is also reported as an ExportError.
    EXPECT_THROW(ExportMeasureText(measure, folder_ / "missing" / "x.txt"), ExportError);
}

}  // namespace
}  // namespace zemvalkorta::testing
