// A project the program may not write opens as a private copy: readable,
// never written back, gone when closed; and which projects count as such.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "ProjectFixture.h"
#include "storage/DatabaseError.h"
#include "storage/ProjectLock.h"
#include "storage/ReadOnlyProject.h"

namespace zemvalkorta::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms ReadOnlyMode = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST(ReadOnlyDecision, FileOrFolderThatRefusesWriting) {
    const fs::path folder = MakeTemporaryFolder();
    const fs::path file = folder / "archive.fdb";
    std::ofstream(file) << "x";
    const std::string fileName = file.string();
    const std::string folderName = folder.string();
    EXPECT_FALSE(IsReadOnlyProject(fileName, [](const std::string&) { return true; }));
    EXPECT_TRUE(IsReadOnlyProject(fileName, [&](const std::string& path) { return path != fileName; }));
    EXPECT_TRUE(IsReadOnlyProject(fileName, [&](const std::string& path) { return path != folderName; }));
    // Neither a missing file nor a server's project is ours to judge.
    EXPECT_FALSE(IsReadOnlyProject((folder / "missing.fdb").string(), [](const std::string&) { return false; }));
    EXPECT_FALSE(IsReadOnlyProject("labserver:/data/archive.fdb", [](const std::string&) { return false; }));
    fs::remove_all(folder);
}

// The permission bits as an ordinary user meets them: root writes any file,
// so the check then runs in a child that has become the unprivileged
// "nobody" (and a file the child may write shows that it is not refused for
// some other reason, such as a folder it cannot enter).
TEST(ReadOnlyDecision, FileOfMode0444AsAnOrdinaryUser) {
    const fs::path folder = MakeTemporaryFolder();
    fs::permissions(folder, fs::perms::all);
    const fs::path archive = folder / "archive.fdb";
    const fs::path writable = folder / "current.fdb";
    std::ofstream(archive) << "x";
    std::ofstream(writable) << "x";
    fs::permissions(archive, ReadOnlyMode);
    fs::permissions(writable, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        if (!IsReadOnlyProject(archive.string())) _exit(1);
        if (IsReadOnlyProject(writable.string())) _exit(2);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the 0444 file counted as writable; 2: the 0666 file as read-only; "
                                         "3: could not become nobody";
    fs::remove_all(folder);
}

class ReadOnlyProjectTest : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        // The private copies go to a folder of the test's own, to be counted.
        temporary_ = folder_ / "tmp";
        fs::create_directory(temporary_);
        const char* previous = std::getenv("TMPDIR");
        previousTemporary_ = previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        setenv("TMPDIR", temporary_.c_str(), 1);
    }
    void TearDown() override {
        if (previousTemporary_)
            setenv("TMPDIR", previousTemporary_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        ProjectTest::TearDown();
    }
    std::size_t CopiesLeft() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(temporary_), fs::directory_iterator()));
    }

    fs::path temporary_;
    std::optional<std::string> previousTemporary_;
};

TEST_F(ReadOnlyProjectTest, OpensAPrivateCopyThatIsNeverWrittenBack) {
    CreateAndOpen("archive.fdb");
    for (int i = 0; i < 2; ++i) module_.InsertMeasure(SampleMeasure(i + 1, SampleDate(i * 3600)));
    module_.SetMeasureComment("в архиве");
    module_.SaveChanges();
    module_.CloseProject();
    fs::permissions(project_, ReadOnlyMode);
    const std::string before = ReadFileBytes(project_);

    ASSERT_TRUE(module_.OpenProjectReadOnly(project_.string())) << module_.LastError();
    EXPECT_TRUE(module_.IsReadOnly());
    EXPECT_EQ(module_.GetRecordCount(), 2);
    EXPECT_EQ(CopiesLeft(), 1u);
    module_.ResultDataSet().Last();
    EXPECT_EQ(module_.MeasureComment(), "в архиве");
    TMeasureResult measure;
    ASSERT_EQ(module_.ReadMeasure(measure), 0);
    EXPECT_EQ(measure.MeasureNumber, 2);
    // A change cannot be saved: refused aloud, not kept in the copy.
    module_.SetMeasureComment("правка");
    try {
        module_.SaveChanges();
        ADD_FAILURE() << "a read-only project was saved";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.what(), std::string(ReadOnlySaveRefusal));
    }
    module_.CloseProject();
    EXPECT_FALSE(module_.IsReadOnly());
    EXPECT_EQ(CopiesLeft(), 0u);
    EXPECT_EQ(ReadFileBytes(project_), before);

    // A project another program of ours holds is not copied from under it.
    ProjectLock held = ProjectLock::Take(project_.string(), std::chrono::milliseconds::zero());
    ASSERT_TRUE(held.Held());
    module_.SetProjectLockWait(std::chrono::milliseconds::zero());
    EXPECT_FALSE(module_.OpenProjectReadOnly(project_.string()));
    EXPECT_EQ(module_.LastErrorKind(), DatabaseErrorKind::LockConflict);
    EXPECT_EQ(CopiesLeft(), 0u);
    held.Release();

    // Writable again, it opens as an ordinary project with what it held.
    fs::permissions(project_, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(module_.OpenProject(project_.string())) << module_.LastError();
    EXPECT_FALSE(module_.IsReadOnly());
    module_.ResultDataSet().Last();
    EXPECT_EQ(module_.MeasureComment(), "в архиве");
}

TEST_F(ReadOnlyProjectTest, RefusedCopyNamesTheChosenFileAndLeavesNothing) {
    const fs::path other = folder_ / "other.fdb";
    std::ofstream(other) << "not a database";
    fs::permissions(other, ReadOnlyMode);
    EXPECT_FALSE(module_.OpenProjectReadOnly(other.string()));
    EXPECT_NE(module_.LastError().find(other.string()), std::string::npos) << module_.LastError();
    EXPECT_EQ(module_.LastError().find(temporary_.string()), std::string::npos) << module_.LastError();
    EXPECT_EQ(CopiesLeft(), 0u);
}

}  // namespace
}  // namespace zemvalkorta::testing
