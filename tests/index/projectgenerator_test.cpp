/*
 * Tests ProjectGenerator, which walks a folder for files matching masks and writes a list file
 * (.vxi) and a names file (.vxj) into a project folder, and the helpers that name, split and list
 * those files. The list file's first line is the folder and masks, with "(s)" when sub-folders are
 * walked. Each folder holding matched names then gets a line giving its (offset,length) in the
 * names file, where each name ends in "\r\n". Further tests cover check(), a stop, the file limit
 * and a failed write.
 */
#include "common/filewrite.h"
#include "index/projectfiles.h"
#include "index/projectgenerator.h"

#include "temptree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vx;
using Status = ProjectGenerator::Status;
using Problem = ProjectGenerator::Problem;

namespace {

// Each test gets a project folder and a source tree of four files, one of them in a sub-folder.
class ProjectGeneratorTest : public ::testing::Test
{
protected:
    TempTree m_tree{TempTree::Entries{{"project/", ""},
                                      {"src/main.c", "int main;"},
                                      {"src/util.c", "x"},
                                      {"src/util.h", "x"},
                                      {"src/lib/a.c", "x"}}};
    std::string m_projectDir = m_tree.path("project/");
    ProjectGenerator m_generator{m_projectDir};
};

} // namespace

// Offsets follow from names with "\r\n": main.c, util.c and util.h take 8 bytes each, so (0,24),
// and "a.c\r\n" takes 5, so lib/ is (24,5). The callback sees each name in the order it is
// written.
TEST_F(ProjectGeneratorTest, WorkedExampleByteForByte)
{
    const std::string root = m_tree.path("src/");
    std::vector<std::string> shown;
    const auto outcome = m_generator.generate({"demo", m_tree.path("src"), "*.c;*.h", true},
                                              [&](const std::string &n) { shown.push_back(n); });
    ASSERT_EQ(outcome.status, Status::Written) << outcome.writeResult.message;
    EXPECT_EQ(outcome.fileCount, 4);
    EXPECT_EQ(shown, (std::vector<std::string>{"main.c", "util.c", "util.h", "a.c"}));
    EXPECT_EQ(outcome.paths.listFile, m_projectDir + "demo.vxi");
    EXPECT_EQ(readFileBytes(m_projectDir + "demo.vxi"),
              root + "*.c;*.h;(s)\r\n" + root + "(0,24)\r\n" + root + "lib/(24,5)\r\n");
    EXPECT_EQ(readFileBytes(m_projectDir + "demo.vxj"), "main.c\r\nutil.c\r\nutil.h\r\na.c\r\n");
}

// Without sub-folders lib/a.c is left out and util.h does not match, so two 8-byte names give
// (0,16). The one mask gets a trailing semicolon.
TEST_F(ProjectGeneratorTest, SingleMaskWithoutSubDirs)
{
    const std::string root = m_tree.path("src/");
    const auto outcome = m_generator.generate({"one", root, "*.c", false});
    ASSERT_EQ(outcome.status, Status::Written);
    EXPECT_TRUE(m_generator.singleMask());
    EXPECT_EQ(readFileBytes(m_projectDir + "one.vxi"), root + "*.c;\r\n" + root + "(0,16)\r\n");
    EXPECT_EQ(readFileBytes(m_projectDir + "one.vxj"), "main.c\r\nutil.c\r\n");
}

// The project name is lowercased for its files, while file names keep their case and still match
// lowercase masks. Names starting with a dot are left out. A folder with no match gets no line.
TEST_F(ProjectGeneratorTest, RealCaseAndEmptyDirectoriesAndHiddenOnes)
{
    TempTree tree({{"Src/MAIN.C", ""},
                   {"Src/empty/readme.txt", ""},
                   {"Src/Lib/B.H", ""},
                   {"Src/.git/x.c", ""},
                   {"Src/.hidden.c", ""}});
    const std::string root = tree.path("Src/");
    const auto outcome = m_generator.generate({"MyProj", root, "*.c;*.h;", true});
    ASSERT_EQ(outcome.status, Status::Written);
    EXPECT_EQ(outcome.paths.listFile, m_projectDir + "myproj.vxi");
    EXPECT_EQ(readFileBytes(m_projectDir + "myproj.vxi"),
              root + "*.c;*.h;(s)\r\n" + root + "(0,8)\r\n" + root + "Lib/(8,5)\r\n");
    EXPECT_EQ(readFileBytes(m_projectDir + "myproj.vxj"), "MAIN.C\r\nB.H\r\n");
}

// A name holding "\n" or "\r" is left out, and so is every name in a folder whose name holds one.
TEST_F(ProjectGeneratorTest, NamesWithLineBreaksAreLeftOut)
{
    TempTree tree({{"d/a.c", ""}, {"d/b\nc.c", ""}, {"d/x\ry/c.c", ""}});
    const auto outcome = m_generator.generate({"nl", tree.path("d"), "*.c", true});
    ASSERT_EQ(outcome.status, Status::Written);
    EXPECT_EQ(readFileBytes(m_projectDir + "nl.vxj"), "a.c\r\n");
}

// With an index, its files are being read while the walk goes on: the stop ends that too.
TEST_F(ProjectGeneratorTest, StopWritesNothing)
{
    // Run both without and with the index, and each time against an old list file that must
    // survive.
    for (const bool index : {false, true}) {
        m_tree.write("project/demo.vxi", "old");
        ::unlink((m_projectDir + "demo.vxj").c_str());
        ::unlink((m_projectDir + "demo.vxk").c_str());
        const auto outcome
            = m_generator.generate({"demo", m_tree.path("src"), "*.c", true, index},
                                   [&](const std::string &) { m_generator.requestStop(); });
        EXPECT_EQ(outcome.status, Status::Stopped);
        EXPECT_EQ(outcome.fileCount, 1);
        EXPECT_EQ(readFileBytes(m_projectDir + "demo.vxi"), "old");
        EXPECT_FALSE(fileExists(m_projectDir + "demo.vxj"));
        EXPECT_FALSE(fileExists(m_projectDir + "demo.vxk"));
        // The next run starts afresh.
        EXPECT_EQ(m_generator.generate({"demo", m_tree.path("src"), "*.c", true, index}).status,
                  Status::Written);
        EXPECT_EQ(fileExists(m_projectDir + "demo.vxk"), index);
    }
}

TEST_F(ProjectGeneratorTest, LimitStopsTheRun)
{
    TempTree big;
    big.write("many/", "");
    // One file more than kMaxFiles, so the walk passes the limit by one and nothing is written.
    for (int64_t i = 0; i <= ProjectGenerator::kMaxFiles; ++i) {
        const std::string p = big.path("many/" + std::to_string(i) + ".c");
        ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    const auto outcome = m_generator.generate({"big", big.path("many"), "*.c", false});
    EXPECT_EQ(outcome.status, Status::LimitReached);
    EXPECT_EQ(outcome.fileCount, ProjectGenerator::kMaxFiles + 1);
    EXPECT_FALSE(fileExists(m_projectDir + "big.vxi"));
    EXPECT_FALSE(fileExists(m_projectDir + "big.vxj"));
}

TEST_F(ProjectGeneratorTest, Checks)
{
    // An existing names file makes the name "Taken" clash, since names are lowercased.
    m_tree.write("project/taken.vxj", "");
    const std::string src = m_tree.path("src");
    struct Case
    {
        const char *what;
        ProjectSetup setup;
        bool modify;
        Problem problem;
        std::string file;
    };
    // A name with a slash, or "..", counts as EmptyName. With modify set, an existing project may
    // be written over.
    const std::vector<Case> cases = {
        {"fine", {"new", src, "*.c", true}, false, Problem::None, ""},
        {"empty name", {"", src, "*.c", true}, false, Problem::EmptyName, ""},
        {"name with slash", {"../x", src, "*.c", true}, false, Problem::EmptyName, ""},
        {"dot dot", {"..", src, "*.c", true}, false, Problem::EmptyName, ""},
        {"names file exists", {"Taken", src, "*.c", true}, false, Problem::FileExists, "taken.vxj"},
        {"modify overwrites", {"Taken.VXI", src, "*.c", true}, true, Problem::None, ""},
        {"empty dir", {"new", "", "*.c", true}, false, Problem::EmptyDir, ""},
        {"empty masks", {"new", src, "", true}, false, Problem::EmptyMasks, ""},
        {"missing dir", {"new", src + "/nope", "*.c", true}, false, Problem::MissingDir, ""},
    };
    for (const Case &c : cases) {
        const auto check = m_generator.check(c.setup, c.modify);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.problemFile, c.file) << c.what;
    }
}

TEST(ProjectFiles, PathsFromNames)
{
    // A missing ".vxi" is added, any case of it is lowercased, and the names file differs only in
    // its last letter.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MyProj", "/p/myproj.vxi"}, {"MyProj.VXI", "/p/myproj.vxi"}, {"demo.vxi", "/p/demo.vxi"}};
    for (const auto &[name, list] : cases) {
        const auto paths = projectPaths("/p/", name);
        ASSERT_TRUE(paths) << name;
        EXPECT_EQ(paths->listFile, list);
        EXPECT_EQ(paths->namesFile, list.substr(0, list.size() - 1) + "j");
    }
    EXPECT_FALSE(projectPaths("/p/", "a/b"));
    EXPECT_FALSE(projectPaths("/p/", "."));
}

TEST(ProjectFiles, SplitHeader)
{
    // The folder runs up to the last slash, and a trailing "(s)" sets subDirs and leaves the
    // masks.
    const auto a = splitProjectHeader("/src/*.cs;");
    EXPECT_EQ(a.dir, "/src/");
    EXPECT_EQ(a.masks, "*.cs;");
    EXPECT_FALSE(a.subDirs);
    const auto b = splitProjectHeader("/src/*.c;(s)");
    EXPECT_EQ(b.dir, "/src/");
    EXPECT_EQ(b.masks, "*.c;");
    EXPECT_TRUE(b.subDirs);
    const auto c = splitProjectHeader("*.c;");
    EXPECT_EQ(c.dir, "");
    EXPECT_EQ(c.masks, "*.c;");
}

TEST_F(ProjectGeneratorTest, HeaderAndProjectListing)
{
    ASSERT_EQ(m_generator.generate({"b", m_tree.path("src"), "*.c", true}).status, Status::Written);
    ASSERT_EQ(m_generator.generate({"a", m_tree.path("src"), "*.h", false}).status,
              Status::Written);
    // Projects are listed in name order, and a header is the list file's first line without its
    // line break.
    EXPECT_EQ(listProjects(m_projectDir), (std::vector<std::string>{"a.vxi", "b.vxi"}));
    EXPECT_EQ(readProjectHeader(m_projectDir + "a.vxi"), m_tree.path("src/") + "*.h;");
    EXPECT_EQ(readProjectHeader(m_projectDir + "none.vxi"), std::nullopt);
}

TEST_F(ProjectGeneratorTest, WriteFailureIsReportedAndLeavesNoFile)
{
    // The project folder does not exist, so the write fails, the message names the names file and
    // no list file is left.
    ProjectGenerator generator(m_tree.path("noproject/"));
    const auto outcome = generator.generate({"demo", m_tree.path("src"), "*.c", true});
    EXPECT_EQ(outcome.status, Status::WriteFailed);
    EXPECT_NE(outcome.writeResult.message.find("noproject/demo.vxj"), std::string::npos)
        << outcome.writeResult.message;
    EXPECT_FALSE(fileExists(m_tree.path("noproject/demo.vxi")));
}
