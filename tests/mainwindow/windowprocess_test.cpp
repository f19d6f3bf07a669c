// The window program as a script runs it: "vexlorin Q DIR WORDS MASKS" searches, saves its
// result file and quits on its own; its exit status says whether the result was saved.
#include "temptree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the window program with these arguments and VEXLORIN_HOME=home, headless; its exit
// status, or -1 when it did not exit normally.
int runWindow(const std::vector<std::string> &arguments, const std::string &home)
{
    std::vector<std::string> env = {"VEXLORIN_HOME=" + home, "QT_QPA_PLATFORM=offscreen",
                                    "XDG_RUNTIME_DIR=" + home + "runtime"};
    std::filesystem::create_directories(home + "runtime");
    std::filesystem::permissions(home + "runtime", std::filesystem::perms::owner_all);
    std::vector<char *> argv{const_cast<char *>(VX_WINDOW_PROGRAM)};
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(VX_WINDOW_PROGRAM, argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> resultFiles(const std::string &folder)
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(folder))
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".vx")
                files.push_back(entry.path().string());
    return files;
}

} // namespace

TEST(WindowProcess, AQuickSearchSavesItsResultBeforeItQuits)
{
    TempTree searched{{"a.txt", "first line\nthe needle is here\n"}, {"b.txt", "nothing\n"}};
    TempTree home{{"Vexseek.ini", "[Setup]\r\nSaveHistory=1\r\nBeepAfterEnd=0\r\n"}};
    ASSERT_EQ(runWindow({"Q", searched.root(), "needle", "*.*"}, home.root()), 0);
    const auto files = resultFiles(home.path("history"));
    ASSERT_EQ(files.size(), 1u);
    const std::string result = readFileBytes(files[0]);
    EXPECT_NE(result.find(searched.path("a.txt")), std::string::npos) << result;
    EXPECT_NE(result.find("the needle is here"), std::string::npos) << result;
    EXPECT_EQ(result.find(searched.path("b.txt")), std::string::npos) << result;
}

// The result file cannot be made (a plain file stands where its folder should be): the run
// says so in its exit status.
TEST(WindowProcess, AResultThatCannotBeSavedEndsInFailure)
{
    TempTree searched{{"a.txt", "the needle is here\n"}};
    TempTree home{{"Vexseek.ini", "[Setup]\r\nSaveHistory=1\r\nBeepAfterEnd=0\r\n"},
                  {"history", "not a folder"}};
    EXPECT_EQ(runWindow({"Q", searched.root(), "needle", "*.*"}, home.root()), 1);
    EXPECT_EQ(readFileBytes(home.path("history")), "not a folder");
}
