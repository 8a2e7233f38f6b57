// The window program asked to end by a signal, as a session manager or a
// script does: the request is the operator's close, also after the database
// client has put in handlers of its own for SIGINT and SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool Handles(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Waits for the child to end; false when it is still running at the limit.
bool WaitForExit(pid_t child, int& status, std::chrono::seconds limit) {
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        if (waitpid(child, &status, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class GuiSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zemvalkorta-gui-signal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "run");
        chmod((folder_ / "run").c_str(), 0700);
        project_ = folder_ / "p.fdb";
        const std::string create = std::string(ZEMVALKORTA_CLI) + " create '" + project_.string() + "' >/dev/null";
        ASSERT_EQ(std::system(create.c_str()), 0);
    }
    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Starts the program on the project.
    void Start(const std::string& executable) {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen",
                                             "XDG_RUNTIME_DIR=" + (folder_ / "run").string(),
                                             "XDG_CACHE_HOME=" + (folder_ / "cache").string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("QT_QPA_PLATFORM=", 0) != 0 && text.rfind("XDG_RUNTIME_DIR=", 0) != 0 &&
                text.rfind("XDG_CACHE_HOME=", 0) != 0)
                environment.push_back(text);
        }
        std::vector<char*> envp;
        for (auto& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string program = executable, path = project_.string();
        char* argv[] = {program.data(), path.data(), nullptr};
        ASSERT_EQ(posix_spawn(&child_, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    }

    // Starts the window on the project and waits until it has attached it.
    void StartWindow() {
        ASSERT_NO_FATAL_FAILURE(Start(ZEMVALKORTA_GUI));
        const auto until = Clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (!Handles(child_, SIGTERM) && Clock::now() < until) {
            ASSERT_NE(waitpid(child_, &status, WNOHANG), child_) << "the window ended by itself";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Handles(child_, SIGTERM)) << "the window never attached its project";
    }

    // The window's child process (the check of the project), waited for; -1 if none came.
    pid_t WaitForChild() {
        const auto until = Clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (Clock::now() < until) {
            if (waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return -1;
            }
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream stat(entry.path() / "stat");
                std::string text;
                if (!std::getline(stat, text)) continue;
                // pid (name) state ppid ...: the name may hold blanks and parentheses.
                const auto close = text.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(text.substr(close + 1));
                char state = 0;
                pid_t parent = 0;
                rest >> state >> parent;
                if (parent == child_) return static_cast<pid_t>(std::stol(entry.path().filename().string()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    std::filesystem::path folder_;
    std::filesystem::path project_;
    pid_t child_ = -1;
};

TEST_F(GuiSignalTest, EachTerminationSignalClosesTheWindowWithNothingPending) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        StartWindow();
        // Right away: the window may still be opening the project.
        kill(child_, signal);
        int status = 0;
        ASSERT_TRUE(WaitForExit(child_, status, std::chrono::seconds(60))) << "the window kept running";
        child_ = -1;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself instead of closing";
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
    // The project still opens.
    const std::string info = std::string(ZEMVALKORTA_CLI) + " info '" + project_.string() + "' >/dev/null";
    EXPECT_EQ(std::system(info.c_str()), 0);
}

// A signal while the project named on the command line is still being
// checked, just as the check starts and once its progress window is up: the
// check stops and the program ends at once, so that a new start finds the
// project and the single-instance lock free.
TEST_F(GuiSignalTest, SignalDuringTheCheckOfTheProjectEndsTheProgram) {
    // A copy of the program beside a check that never finishes by itself.
    const auto bin = folder_ / "bin";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(ZEMVALKORTA_GUI, bin / "zemvalkorta");
    std::ofstream(bin / "zemvalkorta-probe") << "#!/bin/sh\nexec sleep 600\n";
    std::filesystem::permissions(bin / "zemvalkorta-probe", std::filesystem::perms::owner_all);
    for (const auto after : {std::chrono::milliseconds(0), std::chrono::milliseconds(1500)}) {
        SCOPED_TRACE("signal after " + std::to_string(after.count()) + " ms of the check");
        ASSERT_NO_FATAL_FAILURE(Start((bin / "zemvalkorta").string()));
        const pid_t check = WaitForChild();
        ASSERT_GT(check, 0) << "the window did not check its project";
        std::this_thread::sleep_for(after);
        kill(child_, SIGTERM);
        int status = 0;
        const bool ended = WaitForExit(child_, status, std::chrono::seconds(20));
        if (kill(check, 0) == 0) {
            kill(check, SIGKILL);
            ADD_FAILURE() << "the check outlived the window";
        }
        ASSERT_TRUE(ended) << "the window kept running";
        child_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace
