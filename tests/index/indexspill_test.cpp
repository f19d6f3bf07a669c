#include "common/filewrite.h"
#include "index/projectgenerator.h"
#include "index/projectindex.h"
#include "index/projectindexbuilder.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

using namespace vx;

namespace {

// A batch's room made small for one test.
struct BatchBytes
{
    explicit BatchBytes(size_t bytes) { ProjectIndexBuilder::setBatchBytesForTests(bytes); }
    ~BatchBytes() { ProjectIndexBuilder::setBatchBytesForTests(0); }
};

// Text files sharing most trigrams, so a list runs through every batch and its file numbers
// pass 127 (a gap's second byte) and 16383 (its third) within a batch and across batches; data
// files with filters among them; empty files with nothing to list.
TempTree::Entries mixedTree()
{
    TempTree::Entries files{{"project/", ""}};
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        std::string text = "int common_" + std::to_string(i % 5) + "(void) { return " + n + "; }\n";
        if (i % 97 == 0)
            text += std::string(3000, char('a' + i % 26)) + " rare_word_" + n;
        files.push_back({"src/d" + std::to_string(i % 13) + "/f" + n + ".c", text});
        if (i % 50 == 7)
            files.push_back({"src/d" + std::to_string(i % 13) + "/data" + n + ".bin",
                             dataBytes(unsigned(i), 20000 + size_t(i) * 10)});
        if (i % 61 == 0)
            files.push_back({"src/empty" + n + ".c", ""});
    }
    return files;
}

std::set<std::string> namesIn(const std::string &folder)
{
    std::set<std::string> out;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        ::closedir(d);
    }
    return out;
}

} // namespace

// However small the batches, the lists set aside and merged make the index of one batch, byte
// for byte; made by a make, by an update, and by the builder alone.
TEST(IndexSpill, BatchesSetAsideGiveTheIndexOfOneBatch)
{
    const TempTree tree(mixedTree());
    const std::string projectDir = tree.path("project/");
    ProjectGenerator generator(projectDir);
    const ProjectSetup setup{"demo", tree.path("src"), "*.*", true, true};
    ASSERT_EQ(generator.generate(setup).status, ProjectGenerator::Status::Written);
    const std::string indexFile = projectDir + "demo.vxk";
    const std::string whole = readFileBytes(indexFile);
    const ProjectPaths paths{projectDir + "demo.vxi", projectDir + "demo.vxj"};
    const std::vector<std::string> listed = listedPaths(paths);
    ASSERT_GT(listed.size(), 400u);
    {
        ProjectIndexBuilder one;
        const std::atomic<bool> stop{false};
        ASSERT_TRUE(one.addFiles(listed, stop));
        ASSERT_EQ(one.bytes(), whole);
    }

    // 1: every file a batch of its own; 64 KiB: a data file fills a batch, text files share.
    for (const size_t batch : {size_t(1), size_t(700), size_t(64) << 10, size_t(1) << 30}) {
        SCOPED_TRACE(batch);
        const BatchBytes small(batch);
        ::unlink(indexFile.c_str());
        ASSERT_EQ(generator.generate(setup).status, ProjectGenerator::Status::Written);
        EXPECT_TRUE(readFileBytes(indexFile) == whole);

        ::unlink(indexFile.c_str());
        const IndexUpdate update = updateProjectIndex(paths);
        ASSERT_TRUE(update.result) << update.result.message;
        EXPECT_TRUE(readFileBytes(indexFile) == whole);

        ProjectIndexBuilder builder(false, projectDir);
        const std::atomic<bool> stop{false};
        ASSERT_TRUE(builder.addFiles(listed, stop));
        EXPECT_EQ(builder.spilled(), batch < (size_t(1) << 20));
        std::string temporary;
        const IoResult written = writeProjectIndexTemporary(indexFile, builder, temporary);
        ASSERT_TRUE(written) << written.message;
        EXPECT_TRUE(readFileBytes(temporary) == whole);
        ::unlink(temporary.c_str());

        std::string problem;
        const auto index = ProjectIndex::open(indexFile, problem);
        ASSERT_TRUE(index) << problem;
        std::vector<bool> marks;
        ASSERT_TRUE(index->candidates("rare_word_194", marks, problem)) << problem;
        const auto holder = index->find(tree.path("src/d12/f194.c"));
        const auto other = index->find(tree.path("src/d11/f193.c"));
        ASSERT_TRUE(holder && other);
        EXPECT_TRUE(marks[*holder]);
        EXPECT_FALSE(marks[*other]);
        // Nothing set aside stays in the project's folder.
        EXPECT_EQ(namesIn(projectDir), (std::set<std::string>{"demo.vxi", "demo.vxj", "demo.vxk"}));
    }
}

// An update takes over the unchanged files' lists from the old index a window of files at a
// time; however small the windows, it gives the index that reading every file gives, and reads
// only the files that changed and those listed out of the old order.
TEST(IndexSpill, AnUpdateTakesOverOldListsWindowByWindow)
{
    // 1: every listed file a window of its own.
    for (const uint64_t window : {uint64_t(1), uint64_t(3000), uint64_t(0)}) {
        SCOPED_TRACE(window);
        const TempTree tree(mixedTree());
        const std::string projectDir = tree.path("project/");
        ProjectGenerator generator(projectDir);
        const ProjectSetup setup{"demo", tree.path("src"), "*.*", true, true};
        ASSERT_EQ(generator.generate(setup).status, ProjectGenerator::Status::Written);
        const ProjectPaths paths{projectDir + "demo.vxi", projectDir + "demo.vxj"};

        tree.write("src/d5/f5.c", "int changed_five(void) { return 5; }\n");
        tree.write("src/d1/f300.c", std::string(5000, 'q') + " and more");
        ::unlink(tree.path("src/d10/f10.c").c_str());
        // Two names of one folder swapped, ten names apart: both are read again, not the ten.
        std::string names = readFileBytes(paths.namesFile);
        const size_t first = names.find("f13.c\r\n"), second = names.find("f26.c\r\n");
        ASSERT_TRUE(first != std::string::npos && second != std::string::npos);
        names.replace(first, 5, "f26.c");
        names.replace(second, 5, "f13.c");
        ASSERT_TRUE(writeFileReplacing(paths.namesFile, names));

        struct UpdateWindow
        {
            explicit UpdateWindow(uint64_t w) { setUpdateWindowForTests(w); }
            ~UpdateWindow() { setUpdateWindowForTests(0); }
        } const small(window);
        const IndexUpdate update = updateProjectIndex(paths);
        ASSERT_TRUE(update.result) << update.result.message;
        EXPECT_EQ(update.reindexed, 4);
        EXPECT_EQ(update.missing, 1);
        EXPECT_EQ(update.oldProblem, "");

        ProjectIndexBuilder fresh;
        const std::atomic<bool> stop{false};
        ASSERT_TRUE(fresh.addFiles(listedPaths(paths), stop));
        EXPECT_TRUE(readFileBytes(projectDir + "demo.vxk") == fresh.bytes());
    }
}

// A stop while batches are set aside, and a batch that cannot be written, leave the old files
// as they were and nothing beside them.
TEST(IndexSpill, StopAndFailureLeaveTheOldIndex)
{
    const TempTree tree(mixedTree());
    const std::string projectDir = tree.path("project/");
    ProjectGenerator generator(projectDir);
    const ProjectSetup setup{"demo", tree.path("src"), "*.*", true, true};
    ASSERT_EQ(generator.generate(setup).status, ProjectGenerator::Status::Written);
    const std::set<std::string> files = namesIn(projectDir);
    std::vector<std::string> old;
    for (const std::string &name : files)
        old.push_back(readFileBytes(projectDir + name));
    const auto unchanged = [&] {
        EXPECT_EQ(namesIn(projectDir), files);
        size_t k = 0;
        for (const std::string &name : files)
            EXPECT_TRUE(readFileBytes(projectDir + name) == old[k++]) << name;
    };
    tree.write("src/d0/f0.c", "changed");
    const BatchBytes small(4096);
    {
        int listed = 0;
        const auto outcome = generator.generate(setup, [&](const std::string &) {
            if (++listed == 300)
                generator.requestStop();
        });
        EXPECT_EQ(outcome.status, ProjectGenerator::Status::Stopped);
        unchanged();
    }
    {
        // Writes past 64 KiB fail as on a full disk; the batches set aside pass that first.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit limited = before;
        limited.rlim_cur = 64 << 10;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const auto outcome = generator.generate(setup);
        const IndexUpdate update
            = updateProjectIndex({projectDir + "demo.vxi", projectDir + "demo.vxj"});
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(outcome.status, ProjectGenerator::Status::WriteFailed);
        EXPECT_NE(outcome.writeResult.message.find("set aside"), std::string::npos)
            << outcome.writeResult.message;
        EXPECT_FALSE(update.result);
        EXPECT_NE(update.result.message.find("set aside"), std::string::npos)
            << update.result.message;
        unchanged();
    }
}
