#include "encodedtext.h"
#include "engine/walksearch.h"
#include "recordinghost.h"
#include "temptree.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

// A recording host that can act when a given call comes in, on the calling thread.
class HookHost final : public SearchHost
{
public:
    std::function<void(const std::string &)> onStatus;
    std::function<void(const Lines &)> onLines;
    // Takes blocks as text, which the host's default turns back into lines.
    bool takesText = false;

    void setStatusText(int panel, const std::string &text) override
    {
        m_inner.setStatusText(panel, text);
        if (onStatus)
            onStatus(text);
    }
    void setFileLabel(const std::string &text) override { m_inner.setFileLabel(text); }
    void appendFileViewLines(Lines lines) override { m_inner.appendFileViewLines(lines); }
    void appendResultLines(Lines lines) override
    {
        if (onLines)
            onLines(lines);
        m_inner.appendResultLines(lines);
    }
    bool takesResultText() const override { return takesText; }
    void setFoundCount(int64_t count) override { m_inner.setFoundCount(count); }
    void fileNotRead(const std::string &path, const std::string &reason) override
    {
        m_inner.fileNotRead(path, reason);
    }
    void searchEnded() override { m_inner.searchEnded(); }

    Lines results() const { return m_inner.results(); }
    Lines notRead() const { return m_inner.notRead(); }
    int64_t foundCount() const { return m_inner.foundCount(); }

private:
    RecordingHost m_inner;
};

Lines blockOf(const std::string &path, const Lines &hits, const std::string &text)
{
    Lines block{path};
    block.insert(block.end(), hits.begin(), hits.end());
    block.push_back("Found \"" + text + " \"  " + std::to_string(hits.size()) + "  times.");
    block.push_back(std::string(40, '-'));
    return block;
}

TEST(WalkThread, BlocksArriveInQueueOrderWhateverTheFileSizes)
{
    TempTree tree;
    std::vector<std::string> paths;
    Lines expected;
    for (int i = 0; i < 300; ++i) {
        // Every seventh file is large, so helper threads finish later files first.
        const int lines = i % 7 == 0 ? 20000 : 1 + i % 5;
        std::string body;
        Lines hits;
        for (int l = 1; l <= lines; ++l) {
            body += "word " + std::to_string(l) + " key\n";
            hits.push_back("   (" + std::to_string(l) + "): word " + std::to_string(l) + " key");
        }
        const std::string rel = "f" + std::to_string(i) + ".txt";
        tree.write(rel, i % 11 == 0 ? "no hit here" : body);
        paths.push_back(tree.path(rel));
        if (i % 11 != 0) {
            const Lines block = blockOf(tree.path(rel), hits, "key");
            expected.insert(expected.end(), block.begin(), block.end());
        }
    }
    int64_t total = 0;
    for (const auto &line : expected)
        total += line.starts_with("   (");
    // Blocks handed over as lines, and as text to a host that takes it.
    for (const bool text : {false, true}) {
        HookHost host;
        host.takesText = text;
        TWalkThread worker(host, true, "key", 0, false);
        worker.AddFiles(paths);
        worker.Finish();
        worker.WaitFor();
        EXPECT_EQ(host.results(), expected) << text;
        EXPECT_EQ(host.foundCount(), total) << text;
        EXPECT_EQ(worker.hitTotal(), total) << text;
    }
}

// Far more files than the threads may finish ahead of the hand-over, with the first hand-over
// held back, some large files among them, and the files queued in groups as a scanner does:
// every block still arrives once, in queue order.
TEST(WalkThread, BlocksStayInQueueOrderFarPastWhatTheThreadsMayRunAhead)
{
    TempTree tree;
    std::vector<TWalkThread::File> files;
    Lines expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string rel = "f" + std::to_string(i) + ".txt";
        const bool hit = i % 3 != 1;
        std::string body = i % 50 == 0 ? std::string(200000, 'x') + "\n" : std::string();
        body += hit ? "key " + std::to_string(i) + "\n" : "none\n";
        tree.write(rel, body);
        files.push_back({tree.path(rel), nullptr});
        if (hit) {
            const std::string line = "key " + std::to_string(i);
            const Lines block
                = blockOf(tree.path(rel), {(i % 50 == 0 ? "   (2): " : "   (1): ") + line}, "key");
            expected.insert(expected.end(), block.begin(), block.end());
        }
    }
    HookHost host;
    std::atomic<bool> held{false};
    host.onLines = [&](const Lines &) {
        if (!held.exchange(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    TWalkThread worker(host, true, "key", 0, false);
    for (size_t from = 0; from < files.size(); from += 64) {
        std::vector<TWalkThread::File> group(files.begin() + from,
                                             files.begin() + std::min(files.size(), from + 64));
        worker.AddFiles(group);
        EXPECT_TRUE(group.empty());
    }
    worker.Finish();
    worker.WaitFor();
    EXPECT_EQ(host.results(), expected);
    EXPECT_EQ(host.foundCount(), 2000);
}

TEST(WalkThread, CountersEndAtTheTotalsWhateverTheThreads)
{
    TempTree tree;
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        tree.write("f" + std::to_string(i), i % 2 ? "key" : "none");
        paths.push_back(tree.path("f" + std::to_string(i)));
    }
    for (int round = 0; round < 5; ++round) {
        RecordingHost host;
        TWalkThread worker(host, true, "key", 1, false);
        worker.AddFiles(paths);
        worker.Finish();
        worker.WaitFor();
        EXPECT_EQ(host.lastStatus(SearchHost::WalkedPanel), "Walked: 400");
        EXPECT_EQ(host.lastStatus(SearchHost::FoundPanel), "Found: 200/200");
    }
}

TEST(WalkThread, FinishWithNothingQueuedEndsAtOnceWithCountZero)
{
    HookHost host;
    TWalkThread worker(host, true, "key", 1, false);
    worker.Finish();
    worker.WaitFor();
    EXPECT_TRUE(host.results().empty());
    EXPECT_EQ(host.foundCount(), 0);
}

TEST(WalkThread, StopAfterTheFifthFileLeavesTheRestUnsearched)
{
    TempTree tree;
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
        const std::string rel = "f" + std::to_string(100 + i) + ".txt";
        tree.write(rel, "key\n");
        paths.push_back(tree.path(rel));
    }
    HookHost host;
    TWalkThread worker(host, true, "key", 2, false); // level 2 searches with one thread
    host.onStatus = [&](const std::string &text) {
        if (text == "Walked: 5")
            worker.Stop();
    };
    worker.AddFiles(paths);
    worker.Wake();
    worker.WaitFor();
    Lines expected;
    for (int i = 0; i < 5; ++i) {
        const Lines block = blockOf(paths[i], {"   (1): key"}, "key");
        expected.insert(expected.end(), block.begin(), block.end());
    }
    EXPECT_EQ(host.results(), expected);
    EXPECT_EQ(host.foundCount(), 5);
}

TEST(WalkThread, StopInsideALargeFileStillClosesItsBlock)
{
    TempTree tree;
    std::string big;
    for (int i = 0; i < 400000; ++i)
        big += "a key line\n";
    tree.write("big.txt", big);
    tree.write("after.txt", "key");
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text);
        HookHost host;
        host.takesText = text;
        TWalkThread worker(host, true, "key", 2, false);
        host.onStatus = [&](const std::string &text) {
            if (text == "Walked: 1")
                worker.Stop(); // the file has just begun: its scan ends at the next checkpoint
        };
        worker.AddFiles({tree.path("big.txt"), tree.path("after.txt")});
        worker.Wake();
        worker.WaitFor();
        const Lines results = host.results();
        ASSERT_GE(results.size(), 3u);
        const size_t hits = results.size() - 3;
        EXPECT_GT(hits, 0u);
        EXPECT_LT(hits, 400000u);
        EXPECT_EQ(results.front(), tree.path("big.txt"));
        EXPECT_EQ(results[results.size() - 2],
                  "Found \"key \"  " + std::to_string(hits) + "  times.");
        EXPECT_EQ(results.back(), std::string(40, '-'));
    }
}

TEST(WalkThread, WakesAreNeverLost)
{
    TempTree tree({{"a.txt", "key"}});
    for (int round = 0; round < 200; ++round) {
        HookHost host;
        TWalkThread worker(host, true, "key", 0, false);
        std::thread feeder([&] {
            for (int i = 0; i < 3; ++i) {
                worker.AddFile(tree.path("a.txt"));
                worker.Wake();
            }
        });
        feeder.join();
        worker.Finish();
        worker.WaitFor();
        ASSERT_EQ(host.foundCount(), 3) << "round " << round;
    }
}

TEST(WalkThread, PausedWorkerHandsNothingOverUntilResumed)
{
    TempTree tree({{"a.txt", "key"}, {"b.txt", "key"}});
    HookHost host;
    TWalkThread worker(host, true, "key", 0, false);
    worker.Pause();
    worker.AddFiles({tree.path("a.txt"), tree.path("b.txt")});
    worker.Wake();
    EXPECT_FALSE(waitUntil([&] { return !host.results().empty(); }, std::chrono::milliseconds(50)));
    worker.Resume();
    worker.Finish();
    worker.WaitFor();
    EXPECT_EQ(host.foundCount(), 2);
}

TEST(WalkThread, SlowReceiverHoldsTheThreadsBackInsteadOfPilingUpLines)
{
    // 400 files of 1000 hit lines each: far fewer files than the threads may run ahead, far
    // more lines than they may hold while the receiver still has the first block.
    TempTree tree;
    const std::string text = [] {
        std::string t;
        for (int i = 0; i < 1000; ++i)
            t += "key\n";
        return t;
    }();
    std::vector<std::string> paths;
    for (int i = 0; i < 400; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        tree.write(name, text);
        paths.push_back(tree.path(name));
    }
    HookHost host;
    std::atomic<int> walked{0};
    std::atomic<bool> release{false};
    host.onStatus = [&](const std::string &status) {
        if (status.starts_with("Walked: "))
            walked = std::stoi(status.substr(8));
    };
    host.onLines = [&](const Lines &) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    TWalkThread worker(host, true, "key", 1, false);
    worker.AddFiles(paths);
    worker.Finish();
    ASSERT_TRUE(waitUntil([&] { return walked.load() > 0; }));
    EXPECT_FALSE(waitUntil([&] { return walked.load() >= 200; }, std::chrono::milliseconds(300)))
        << "walked " << walked.load() << " files while the first block was not taken";
    release = true;
    worker.WaitFor();
    EXPECT_EQ(host.foundCount(), 400 * 1000);
    EXPECT_EQ(host.results().size(), size_t(400 * (1000 + 3)));
}

TEST(WalkThread, SearchTextIsTrimmedAndFoldedOnce)
{
    TempTree tree({{"a.txt", "KEY key\n"}});
    HookHost host;
    TWalkThread worker(host, false, " \tKeY \r", 0, false);
    worker.AddFile(tree.path("a.txt"));
    worker.Finish();
    worker.WaitFor();
    EXPECT_EQ(host.results(),
              blockOf(tree.path("a.txt"), {"   (1): KEY key", "   (1): KEY key"}, "key"));
}

// A pattern that is plain text finds in encoded files what the literal search finds, in the
// same blocks, whether the mode decodes every file or reads each in one encoding.
TEST(WalkThread, RegexAndLiteralSearchesReadEncodedFilesAlike)
{
    const std::string text = "plain\nthe naïve one\r\nnaïve again “quoted”\n";
    TempTree tree({{"a.txt", text},
                   {"b.txt", "\xFF\xFE" + encodeText(text, "UTF-16LE")},
                   {"c.txt", "\xFE\xFF" + encodeText(text, "UTF-16BE")},
                   {"d.txt", encodeText(text, "windows-1252")}});
    const auto run = [&](bool regex, const vx::EncodingMode &mode, const char *file) {
        HookHost host;
        TWalkThread worker(host, true, "naïve", 0, false, regex, mode);
        worker.AddFile(tree.path(file));
        worker.Finish();
        worker.WaitFor();
        return host.results();
    };
    const Lines hits = {"   (2): the naïve one", "   (3): naïve again “quoted”"};
    for (const char *file : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        const Lines expected = blockOf(tree.path(file), hits, "naïve");
        const vx::EncodingMode mode{"auto", "windows-1252"};
        SCOPED_TRACE(file);
        EXPECT_EQ(run(false, mode, file), expected);
        EXPECT_EQ(run(true, mode, file), expected);
    }
    const vx::EncodingMode legacy{"windows-1252", "windows-1252"};
    EXPECT_EQ(run(true, legacy, "d.txt"), blockOf(tree.path("d.txt"), hits, "naïve"));
    // In "bytes" the legacy file's bytes are not the pattern's.
    EXPECT_EQ(run(true, {"bytes", "windows-1252"}, "d.txt"), Lines{});
}

TEST(WalkThread, ReadAndMappedFilesGiveTheSameLines)
{
    // Files above the read limit are mapped; the hit lines must not depend on it.
    TempTree tree;
    std::string line = "\tfront key middle KEY end\r\n";
    std::string small, large;
    while (small.size() < 100000)
        small += line;
    while (large.size() < (size_t(6) << 20))
        large += line;
    tree.write("small.txt", small);
    tree.write("large.txt", large);
    FileView view;
    TextMatcher matcher("key", false, false);
    size_t smallHits = 0, largeHits = 0;
    const Lines a = TWalkThread::searchFileBlock(tree.path("small.txt"), view, matcher, "key ", {},
                                                 &smallHits);
    const Lines b = TWalkThread::searchFileBlock(tree.path("large.txt"), view, matcher, "key ", {},
                                                 &largeHits);
    ASSERT_GT(largeHits, smallHits);
    // Same text, same line numbers: the small file's hit lines are the large file's first ones.
    EXPECT_TRUE(std::equal(a.begin() + 1, a.end() - 2, b.begin() + 1));
}

} // namespace

namespace {

TEST(WalkThread, LongQueueHoldsTheScannerBackAndStopReleasesIt)
{
    HookHost host;
    TWalkThread worker(host, true, "key", 0, false);
    worker.Pause();
    std::atomic<int> added{0};
    std::thread scanner([&] {
        for (int i = 0; i < 70000; ++i) {
            worker.AddFile("/nonexistent/" + std::to_string(i));
            ++added;
        }
    });
    // The scanner fills the queue, then waits: it never gets far past the limit.
    ASSERT_TRUE(waitUntil([&] { return added.load() >= 65536; }));
    EXPECT_FALSE(
        waitUntil([&] { return added.load() > 65536 + 8; }, std::chrono::milliseconds(100)));
    worker.Stop();
    scanner.join();
    worker.WaitFor();
    EXPECT_EQ(added.load(), 70000);
}

} // namespace

namespace {

// Sizes around the first read and the read limit, each with hits on its first and last bytes;
// then smaller files through the buffer grown for the large ones.
TEST(FileView, EveryByteIsSearchedWhateverTheSize)
{
    TempTree tree;
    FileView view;
    TextMatcher matcher("key", true, false);
    for (const size_t size :
         {size_t(3), size_t(256 << 10) - 1, size_t(256 << 10), size_t(256 << 10) + 1,
          size_t(4 << 20), size_t(4 << 20) + 1, size_t(600 << 10), size_t(7)}) {
        std::string body(size, 'x');
        body.replace(0, 3, "key");
        body.replace(size - 3, 3, "key");
        if (size > 3)
            body[size / 2] = '\n';
        tree.write("f.txt", body);
        size_t hits = 0;
        const Lines block
            = TWalkThread::searchFileBlock(tree.path("f.txt"), view, matcher, "key ", {}, &hits);
        EXPECT_EQ(hits, size == 3 ? 1u : 2u) << size;
        if (size > 3) {
            ASSERT_EQ(block.size(), 5u) << size;
            EXPECT_TRUE(block[2].starts_with("   (2): ")) << size;
        }
    }
}

} // namespace

namespace {

// A log truncated in place while it is searched: the mapped read past its new end must not
// kill the process. The file is reported and gives no block; the next file is searched as
// usual, through the same view.
TEST(FileView, FileCutShortWhileSearchedIsReportedAndTheSearchGoesOn)
{
    TempTree tree;
    std::string body;
    while (body.size() < (size_t(8) << 20))
        body += "some key in a long log line\n";
    tree.write("log.txt", body);
    tree.write("next.txt", "key\n");
    FileView view;
    TextMatcher matcher("key", true, false);
    for (const off_t cutTo : {off_t(0), off_t(4096), off_t(3) << 20}) {
        tree.write("log.txt", body);
        bool cut = false;
        // Checkpoints come every mebibyte: the first one cuts the file.
        const TextMatcher::Checkpoint cutOnce = [&] {
            if (!cut)
                cut = ::truncate(tree.path("log.txt").c_str(), cutTo) == 0;
            return true;
        };
        size_t hits = 7;
        std::string error;
        const Lines block = TWalkThread::searchFileBlock(tree.path("log.txt"), view, matcher,
                                                         "key ", cutOnce, &hits, &error);
        ASSERT_TRUE(cut) << cutTo;
        EXPECT_EQ(block, Lines{}) << cutTo;
        EXPECT_EQ(hits, 0u) << cutTo;
        EXPECT_EQ(error, "the file shrank while it was read") << cutTo;

        const Lines next = TWalkThread::searchFileBlock(tree.path("next.txt"), view, matcher,
                                                        "key ", {}, &hits, &error);
        EXPECT_EQ(hits, 1u) << cutTo;
    }
}

// Files that cannot be read are named with the reason, in queue order, and the others are
// searched; names holding a line break stay on one line.
TEST(WalkThread, UnreadableFilesAreReportedInQueueOrder)
{
    TempTree tree{{"a.txt", "key"}, {"plain", "x"}, {"line\nbreak.txt", "key"}};
    Lines expected = blockOf(tree.path("a.txt"), {"   (1): key"}, "key");
    const Lines second = blockOf(tree.path("line\\nbreak.txt"), {"   (1): key"}, "key");
    expected.insert(expected.end(), second.begin(), second.end());
    for (const bool text : {false, true}) {
        HookHost host;
        host.takesText = text;
        TWalkThread worker(host, true, "key", 0, false);
        worker.AddFiles({tree.path("gone.txt"), tree.path("a.txt"), tree.path("plain/below.txt"),
                         tree.path("line\nbreak.txt")});
        worker.Finish();
        worker.WaitFor();
        EXPECT_EQ(host.notRead(), (Lines{tree.path("gone.txt") + ": No such file or directory",
                                         tree.path("plain/below.txt") + ": Not a directory"}))
            << text;
        EXPECT_EQ(host.results(), expected) << text;
    }
}

} // namespace
