/*
 * Tests of the directory scanner TDirThread, mostly on temporary trees: each run starts a scanner
 * against a RecordingHost, waits for it, then compares the recorded result lines, notices and
 * counts. The helpers build a case-sensitive content request, run the scanner to completion, and
 * reduce result blocks to their path lines, so that walking order and file selection can be
 * checked apart from hit lines. The cases cover order, links, masks, display-level notices,
 * file-name search, date, size and name filters, unreadable or overlong paths, escaped names, the
 * descriptor limit and files beyond 2 GiB.
 */
#include "engine/dirsearch.h"
#include "engine/forwardinghost.h"
#include "recordinghost.h"
#include "temptree.h"
#include "testrequest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

SearchRequest contentRequest(const std::string &dir, const std::string &text,
                             const std::string &masks, bool subDirs = true)
{
    SearchRequest r = testRequest(dir, text, masks);
    // Exact-case matching by default; a test that needs folding clears the flag itself, as the
    // folded count test does.
    r.flags.CaseSenstive = 1;
    r.flags.SubDir = subDirs;
    return r;
}

void runScanner(RecordingHost &host, const SearchRequest &request)
{
    // WaitFor returns only after the scanner ends, so the host holds every call when the caller
    // reads it.
    TDirThread scanner(host, request);
    scanner.Start();
    scanner.WaitFor();
}

Lines search(const SearchRequest &request)
{
    RecordingHost host;
    runScanner(host, request);
    return host.results();
}

// Only the path lines of a content search's blocks.
Lines pathsOf(const Lines &results)
{
    Lines paths;
    for (size_t i = 0; i < results.size(); ++i) {
        // A block starts at the first line or right after a dashes line. For example {path, "
        // (1): key", "Found…", "-----…"} twice gives two paths.
        if (i == 0 || results[i - 1].starts_with("-----"))
            paths.push_back(results[i]);
    }
    return paths;
}

Lines names(const TempTree &tree, const Lines &relative)
{
    Lines out;
    for (const auto &r : relative)
        out.push_back(tree.path(r));
    return out;
}

TEST(DirSearch, WalksFilesBeforeSubDirectoriesInNameOrder)
{
    TempTree tree({{"b.c", "hit"},
                   {"A.c", "hit"},
                   {"a.c", "hit"},
                   {"_z.c", "hit"},
                   {"sub/x.c", "hit"},
                   {"sub/deeper/y.c", "hit"},
                   {"Sub2/z.c", "hit"},
                   {".hidden.c", "hit"},
                   {".svn/entries.c", "hit"},
                   {"other.txt", "hit"},
                   {"empty/", ""}});
    // "A.c" and "a.c" tie when folded; the raw bytes decide. "_" sorts after the letters.
    EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "hit", "*.c"))),
              names(tree, {"A.c", "a.c", "b.c", "_z.c", "sub/x.c", "sub/deeper/y.c", "Sub2/z.c"}));
    // Without SubDir only the top-level files remain, in the same order.
    EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "hit", "*.c", false))),
              names(tree, {"A.c", "a.c", "b.c", "_z.c"}));
}

TEST(DirSearch, DirectoryWithAndWithoutTrailingSlashGiveTheSamePaths)
{
    TempTree tree({{"main.c", "key"}});
    std::string noSlash = tree.root();
    // root() ends with '/', so dropping the last character gives the same directory without the
    // slash.
    noSlash.pop_back();
    EXPECT_EQ(search(contentRequest(noSlash, "key", "*.c")),
              search(contentRequest(tree.root(), "key", "*.c")));
    // The first result line is the path, so joining the path without a slash must neither drop nor
    // double the separator.
    EXPECT_EQ(search(contentRequest(noSlash, "key", "*.c")).front(), tree.path("main.c"));
}

TEST(DirSearch, LinksToFilesAreSearchedLinksToDirectoriesAreNotEntered)
{
    TempTree tree({{"real/file.c", "key"}, {"plain.c", "key"}});
    // These cover a link to a file, a link back to the root that would loop if entered, a dangling
    // link and a FIFO, all matching *.c. Only the file link and the regular files give results,
    // with files before the subdirectory.
    ASSERT_EQ(::symlink(tree.path("plain.c").c_str(), tree.path("link.c").c_str()), 0);
    ASSERT_EQ(::symlink(tree.root().c_str(), tree.path("loop").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x", tree.path("dangling.c").c_str()), 0);
    ASSERT_EQ(::mkfifo(tree.path("pipe.c").c_str(), 0600), 0);
    EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "key", "*.c"))),
              names(tree, {"link.c", "plain.c", "real/file.c"}));
}

TEST(DirSearch, MasksSelectFiles)
{
    TempTree tree({{"main.c", "k"},
                   {"main.h", "k"},
                   {"main.cpp", "k"},
                   {"README", "k"},
                   {"jquery.min.js", "k"}});
    // Masks are split on ';' and compared without case, so "*.C" finds main.c and "readme" finds
    // README. A trailing ';' adds nothing, and ";" alone selects nothing. "*.*" also takes README,
    // which has no dot.
    struct Case
    {
        const char *masks;
        Lines expected;
    } const cases[] = {
        {"*.c", {"main.c"}},
        {"*.c;*.h", {"main.c", "main.h"}},
        {"*.C;*.H;", {"main.c", "main.h"}},
        {"*.*", {"jquery.min.js", "main.c", "main.cpp", "main.h", "README"}},
        {"*.js", {"jquery.min.js"}},
        {"readme", {"README"}},
        {";", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.masks);
        EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "k", c.masks))),
                  names(tree, c.expected));
    }
}

TEST(DirSearch, ResultLinesOfAContentSearch)
{
    TempTree tree({{"a.txt", "one key\r\ntwo\r\n\tkey three key\n"}, {"b.txt", "nothing"}});
    RecordingHost host;
    runScanner(host, contentRequest(tree.root(), "  key\t", "*.txt"));
    EXPECT_EQ(host.results(),
              (Lines{tree.path("a.txt"), "   (1): one key", "   (3): key three key",
                     "   (3): key three key", "Found \"key \"  3  times.", std::string(40, '-')}));
    EXPECT_EQ(host.foundCount(), 3);
    EXPECT_EQ(host.endCount(), 1);
    // The end notice comes after every other call.
    EXPECT_EQ(host.calls().back(), "ended");
}

TEST(DirSearch, CaseFoldedCountLineShowsTheLowerCasedText)
{
    TempTree tree({{"a.txt", "Abc ABC abc"}});
    auto request = contentRequest(tree.root(), "ABC", "*.*");
    // With folding, the count line shows the lowered text. The 6 lines are the path, three hit
    // lines for one line holding three hits, the count line and the dashes.
    request.flags.CaseSenstive = 0;
    const Lines results = search(request);
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[4], "Found \"abc \"  3  times.");
}

// At display level 2 every notice is in order, so one comparison checks the whole sequence.
TEST(DirSearch, NoticesOfDisplayLevelTwo)
{
    TempTree tree({{"a.c", "x"}, {"b.c", "key"}});
    auto request = contentRequest(tree.root(), "key", "*.c");
    request.option.DisplayInfoLevel = 2;
    RecordingHost host;
    runScanner(host, request);
    const std::string a = tree.path("a.c"), b = tree.path("b.c");
    const Lines expected = {
        "status 0:         Reading Files into Buffers......",
        "label: Buffers: " + a,
        "status 3: Buffers: 1",
        "label: Buffers: " + b,
        "status 3: Buffers: 2",
        "label: Walking Buffers !",
        "status 0:         Walking Files from Buffers......",
    };
    // Calls are split by prefix into the scanner's buffering notices and the rest, so that each
    // group can be compared as one ordered sequence.
    Lines scannerCalls, workerCalls;
    for (const auto &call : host.calls()) {
        const bool fromScanner = call.starts_with("status 0") || call.starts_with("status 3")
                                 || call.starts_with("label");
        (fromScanner ? scannerCalls : workerCalls).push_back(call);
    }
    EXPECT_EQ(scannerCalls, expected);
    // a.c is walked and shown as "Go" but yields nothing. Only b.c emits a block, and then the
    // found counter and its "Found" view line follow.
    EXPECT_EQ(workerCalls,
              (Lines{"status 2: Walked: 1", "view: [Go   ] " + a, "status 2: Walked: 2",
                     "view: [Go   ] " + b, "line: " + b, "line:    (1): key",
                     "line: Found \"key \"  1  times.", "line: " + std::string(40, '-'),
                     "status 1: Found: 1/1", "view: [Found] " + b, "found count: 1", "ended"}));
}

TEST(DirSearch, DisplayLevelZeroPostsNoCountersOrViewLines)
{
    TempTree tree({{"a.c", "key"}});
    RecordingHost host;
    runScanner(host, contentRequest(tree.root(), "key", "*.c"));
    // Here the display level is left as testRequest sets it, so none of the counter, view or label
    // notices may appear.
    for (const auto &call : host.calls()) {
        EXPECT_FALSE(call.starts_with("status 1") || call.starts_with("status 2")
                     || call.starts_with("status 3") || call.starts_with("view")
                     || call.starts_with("label"))
            << call;
    }
}

TEST(DirSearch, FileNameSearch)
{
    TempTree tree({{"notes.txt", ""},
                   {"sub/more.TXT", ""},
                   {"my file.doc", ""},
                   {"my.doc", ""},
                   {"code.c", ""}});
    struct Case
    {
        const char *words;
        Lines expected;
    } const cases[] = {
        {"*.txt", {"notes.txt", "sub/more.TXT"}},
        {"my file*", {"my file.doc"}},
        {"*.c;*.doc", {"code.c", "my file.doc", "my.doc"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        auto request = contentRequest(tree.root(), c.words, "*.*");
        request.kind = SearchKind::FileNames;
        // Level 1 is enough for the "Found: n" status checked below.
        request.option.DisplayInfoLevel = 1;
        RecordingHost host;
        runScanner(host, request);
        EXPECT_EQ(host.results(), names(tree, c.expected));
        EXPECT_EQ(host.foundCount(), int64_t(c.expected.size()));
        // The found status is checked only when something was found.
        if (!c.expected.empty()) {
            EXPECT_EQ(host.lastStatus(1), "Found: " + std::to_string(c.expected.size()));
        }
    }
}

// mktime reads the fields as local time, and tm_isdst -1 lets it pick daylight saving. Access time
// and modification time are both set to that moment.
void setMtime(const std::string &path, int year, int month, int day, int hour)
{
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    const timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DirSearch, FileFilter)
{
    TempTree tree({{"d03.c", "k"},
                   {"d04.c", "k"},
                   {"d05.c", "k"},
                   {"d06.c", "k"},
                   {"s2048.c", std::string(2048, 'k')},
                   {"s2049.c", std::string(2049, 'k')},
                   {"main.obj", "k"}});
    // 23:00 on the 3rd and midnight on the 4th lie an hour apart but on different days, so the
    // date tests show that whole local days are compared.
    setMtime(tree.path("d03.c"), 2004, 3, 3, 23);
    setMtime(tree.path("d04.c"), 2004, 3, 4, 0);
    setMtime(tree.path("d05.c"), 2004, 3, 5, 12);
    setMtime(tree.path("d06.c"), 2004, 3, 6, 0);
    struct Case
    {
        const char *name;
        TOption3 filter;
        Lines expected;
    };
    // The cases show the kinds: 1 is after the day, 2 is on it, 3 is before it and 4 is between
    // two days. The second date defaults to "0000/00/00".
    auto dates = [](int kind, const char *d1, const char *d2 = "0000/00/00") {
        TOption3 f;
        f.FDate = kind;
        f.FDateStr1 = d1;
        f.FDateStr2 = d2;
        return f;
    };
    // Sizes are in KB: 2 means 2048 bytes. Kind 1 is larger, 2 is exact, 3 is smaller and 4 is
    // between, inclusive, so 2048 and 2049 both fall within 2–3 KB.
    auto sizes = [](int kind, float s1, float s2 = 0) {
        TOption3 f;
        f.FSize = kind;
        f.FSizeStr1 = s1;
        f.FSizeStr2 = s2;
        return f;
    };
    TOption3 exclude;
    exclude.OutFiles = 1;
    // "*.obj;s*" drops main.obj and both s-files, leaving the four dated files.
    exclude.OutFilesStr = "*.obj;s*";
    // The files left without a set date carry their creation time, so "after 2004/03/04" includes
    // them. d04 itself is excluded because after means a later day. "between" accepts swapped
    // dates and the unpadded "2004/3/4".
    const std::vector<Case> cases = {
        {"on a day", dates(2, "2004/03/05"), {"d05.c"}},
        {"after a day",
         dates(1, "2004/03/04"),
         {"d05.c", "d06.c", "main.obj", "s2048.c", "s2049.c"}},
        {"before a day", dates(3, "2004/03/05"), {"d03.c", "d04.c"}},
        {"between, either order", dates(4, "2004/03/05", "2004/3/4"), {"d04.c", "d05.c"}},
        {"empty date switches the test off",
         dates(1, "0000/00/00"),
         {"d03.c", "d04.c", "d05.c", "d06.c", "main.obj", "s2048.c", "s2049.c"}},
        {"unusable date switches the test off",
         dates(2, "2004/02/30"),
         {"d03.c", "d04.c", "d05.c", "d06.c", "main.obj", "s2048.c", "s2049.c"}},
        {"larger than 2 KB", sizes(1, 2), {"s2049.c"}},
        {"exactly 2 KB", sizes(2, 2), {"s2048.c"}},
        {"smaller than 2 KB", sizes(3, 2), {"d03.c", "d04.c", "d05.c", "d06.c", "main.obj"}},
        {"between 2 and 3 KB", sizes(4, 2, 3), {"s2048.c", "s2049.c"}},
        {"excluded names", exclude, {"d03.c", "d04.c", "d05.c", "d06.c"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto request = contentRequest(tree.root(), "k", "*.*");
        request.flags.UseFilter = 1;
        request.filter = c.filter;
        EXPECT_EQ(pathsOf(search(request)), names(tree, c.expected));
        // With UseFilter cleared, the same filter settings are ignored and all seven files appear.
        request.flags.UseFilter = 0;
        EXPECT_EQ(pathsOf(search(request)).size(), 7u);
    }
}

TEST(DirSearch, UnreadableFilesAndDirectoriesAreSkipped)
{
    // Permissions do not stop root, so the locked entries would still be read.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempTree tree({{"a.c", "key"}, {"locked.c", "key"}, {"closed/b.c", "key"}, {"z.c", "key"}});
    ::chmod(tree.path("locked.c").c_str(), 0);
    ::chmod(tree.path("closed").c_str(), 0);
    // The locked file and the closed directory vanish from the results. The directory's mode is
    // restored afterwards so that the tree can be removed.
    EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "key", "*.c"))),
              names(tree, {"a.c", "z.c"}));
    ::chmod(tree.path("closed").c_str(), 0700);
}

// Root reads every file, so the failures here are ones root meets too: a start directory that
// is a file, and a folder whose path is longer than the system allows.
TEST(DirSearch, FoldersThatCannotBeReadAreReported)
{
    TempTree tree({{"a.c", "key"}, {"file.c", "key"}});
    const std::string name(200, 'd');
    // Twenty-four nested levels of 200-character names push the full path past what the system
    // accepts, so opening the deepest levels fails with ENAMETOOLONG.
    tree.makeNested(name, 24);

    RecordingHost host;
    runScanner(host, contentRequest(tree.root(), "key", "*.c"));
    EXPECT_EQ(pathsOf(host.results()), names(tree, {"a.c", "file.c"}));
    const Lines notRead = host.notRead();
    ASSERT_EQ(notRead.size(), 1u);
    // There is exactly one report. It names a folder at least two levels deep and ends with "/: "
    // followed by the system's error text.
    EXPECT_TRUE(notRead[0].starts_with(tree.root() + name + "/" + name + "/")) << notRead[0];
    EXPECT_TRUE(notRead[0].ends_with("/: File name too long")) << notRead[0];

    RecordingHost fileHost;
    runScanner(fileHost, contentRequest(tree.path("file.c"), "key", "*.c"));
    // A start path that is a file is reported once, as "<path>/: Not a directory".
    EXPECT_EQ(fileHost.notRead(), Lines{tree.path("file.c") + "/: Not a directory"});
}

// A line break in a name would split its result line in two.
TEST(DirSearch, LineBreaksInNamesAreEscaped)
{
    // In such a name a backslash is doubled, so the line gives the name back.
    TempTree tree({{"a\nb.c", "key"}, {"c\rd.c", "key"}, {"e\\n\nf.c", "key"}});
    SearchRequest byName = contentRequest(tree.root(), "*.c", "*.*");
    byName.kind = SearchKind::FileNames;
    // Escaping writes a newline as \n and a CR as \r and doubles each backslash, so "e\\n\nf.c"
    // shows as e\\n\nf.c. Both kinds of search must give the same escaped paths.
    const Lines expected = {tree.path("a\\nb.c"), tree.path("c\\rd.c"), tree.path("e\\\\n\\nf.c")};
    EXPECT_EQ(search(byName), expected);
    EXPECT_EQ(pathsOf(search(contentRequest(tree.root(), "key", "*.c"))), expected);
}

// Each directory stays open while its files wait to be searched. A receiver slow to take the
// first block lets the scanner run far ahead: it must wait for directories to close instead of
// running out of descriptors, and every file is still searched.
TEST(DirSearch, DirectoriesKeptOpenStayWithinTheDescriptorLimit)
{
    TempTree tree;
    // Three hundred directories, three times the lowered descriptor limit, each hold one matching
    // file.
    for (int d = 0; d < 300; ++d)
        tree.write("d" + std::to_string(d) + "/f.c", "key\n");
    struct SlowFirstBlock final : ForwardingHost
    {
        using ForwardingHost::ForwardingHost;
        void appendResultLines(std::vector<std::string> lines) override
        {
            // exchange makes only the first block wait, even if blocks arrive from several
            // threads.
            if (first.exchange(false))
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ForwardingHost::appendResultLines(std::move(lines));
        }
        std::atomic<bool> first{true};
    };
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // The soft limit is lowered to at most 100 and restored only after the scanner leaves its
    // scope and is destroyed.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 100);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    RecordingHost recording;
    SlowFirstBlock host(recording);
    {
        TDirThread scanner(host, contentRequest(tree.root(), "key", "*.c"));
        scanner.Start();
        scanner.WaitFor();
    }
    ::setrlimit(RLIMIT_NOFILE, &old);
    // No directory may be reported unread, and all 300 files must still yield a block.
    EXPECT_EQ(recording.notRead(), Lines{});
    EXPECT_EQ(pathsOf(recording.results()).size(), 300u);
}

TEST(DirSearch, MissingStartDirectoryEndsWithNothing)
{
    RecordingHost host;
    // A missing start directory gives no results and no found count, but the end notice is still
    // sent once.
    runScanner(host, contentRequest("/nonexistent/vexlorin/dir", "key", "*.*"));
    EXPECT_TRUE(host.results().empty());
    EXPECT_EQ(host.foundCount(), 0);
    EXPECT_EQ(host.endCount(), 1);
}

TEST(DirSearch, FilesOfMoreThan2GiBAreSearchedAndSizedTruly)
{
    TempTree tree;
    const std::string big = tree.path("big.bin");
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const off_t hitAt = (off_t(1) << 31) + 10;
    ASSERT_EQ(::pwrite(fd, "\nneedle\n", 8, hitAt), 8);
    ::close(fd);
    auto request = contentRequest(tree.root(), "needle", "*.bin");
    request.flags.UseFilter = 1;
    request.filter.FSize = 1;
    // Kind 1 means larger than: the file passes only if its size is read as more than 2 GiB.
    request.filter.FSizeStr1 = 2 * 1024 * 1024; // 2 GiB in KB
    EXPECT_EQ(search(request),
              (Lines{big, "   (2): needle", "Found \"needle \"  1  times.", std::string(40, '-')}));
}

} // namespace
