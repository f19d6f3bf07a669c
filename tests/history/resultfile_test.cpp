/*
 * Tests the naming, reading and writing of result files in a history folder. A name is built from
 * a date, a cleaned word part and a sequence number of at least two digits, followed by ".vx".
 * nextResultFileName and claimResultFileName pick the first number not yet taken. TReadThread
 * hands the valid entries of a folder to a callback. TWriteThread writes lines ending in CRLF,
 * reports through a callback, and can finish a ResultStream started while the page was still
 * filling. FileSizeLimit makes writes fail on purpose, and two threads save at once to check that
 * names never collide.
 */
#include "common/programdir.h"
#include "history/readthread.h"
#include "history/resultfile.h"
#include "history/resultfilename.h"
#include "history/writethread.h"

#include "filesizelimit.h"
#include "temptree.h"

#include "common/filewrite.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>

#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>

#include <unistd.h>

using namespace vx;

// TZ is set to UTC for the whole process so that the local-time conversion gives fixed digits.
TEST(ResultFileName, DateIsEightDigits)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(resultFileDate(1078444800), "20040305"); // 2004-03-05 00:00 UTC
    EXPECT_EQ(resultFileDate(0), "19700101");
}

TEST(ResultFileName, WordPart)
{
    // Path separators, ':' and the wildcard and redirect characters become '_'. Quotes, commas,
    // dots and bytes above ASCII are kept. An empty word leaves only the date and the number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"open file", "20040305_open_file00.vx"},
        {"a:b/c", "20040305_a_b_c00.vx"},
        {"*?<>|\\", "20040305_______00.vx"},
        {"say \"hi\"", "20040305_say_\"hi\"00.vx"},
        {"", "20040305_00.vx"},
        {"a,b.c", "20040305_a,b.c00.vx"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "20040305_\xE4\xB8\xAD\xE6\x96\x87"
                                     "00.vx"},
    };
    for (const auto &[words, name] : cases)
        EXPECT_EQ(resultFileName("20040305", words, 0), name) << words;
}

TEST(ResultFileName, SequenceNumbers)
{
    // Numbers are padded to two digits, and 100 keeps its three.
    const std::vector<std::pair<int, std::string>> cases
        = {{0, "00"}, {1, "01"}, {9, "09"}, {10, "10"}, {99, "99"}, {100, "100"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(resultFileName("20040305", "w", n), "20040305_w" + text + ".vx");
}

TEST(ResultFileName, NextFreeNameCountsUp)
{
    TempTree tree;
    // Writing an empty file under each name takes that number, so the next call must return the
    // following one.
    for (int n = 0; n < 100; ++n) {
        const std::string name = nextResultFileName(tree.root(), "open file", "20040305");
        EXPECT_EQ(name, resultFileName("20040305", "open file", n));
        tree.write(name, "");
    }
    EXPECT_EQ(nextResultFileName(tree.root(), "open file", "20040305"), "20040305_open_file100.vx");
    // Each word keeps its own count.
    EXPECT_EQ(nextResultFileName(tree.root(), "other", "20040305"), "20040305_other00.vx");
}

// A name still being written is not on disk yet but is taken all the same; so is a dangling
// link.
TEST(ResultFileName, NextFreeNameSkipsNamesTakenByTheCaller)
{
    TempTree tree;
    tree.write("20040305_w00.vx", "");
    // A link to a missing target still takes w02, so the check must not follow links.
    ASSERT_EQ(::symlink("missing", (tree.root() + "20040305_w02.vx").c_str()), 0);
    std::vector<std::string> asked;
    const auto writing = [&](const std::string &path) {
        asked.push_back(path);
        return path == tree.root() + "20040305_w01.vx";
    };
    EXPECT_EQ(nextResultFileName(tree.root(), "w", "20040305", writing), "20040305_w03.vx");
    // The callback is asked only about names not already on disk: w01, which it claims, and w03.
    // It is never asked about w00 or w02.
    EXPECT_EQ(asked, (std::vector<std::string>{tree.root() + "20040305_w01.vx",
                                               tree.root() + "20040305_w03.vx"}));
}

TEST(ResultFileName, LongWordsAreCutToFitAtCharacterBoundary)
{
    // 255 minus 9 for the date and '_', minus 5 for "00.vx", leaves 241 characters of word, giving
    // exactly 255. With number 100, the word is cut by one so the name stays at 255.
    const std::string fits(255 - 9 - 5, 'a');
    EXPECT_EQ(resultFileName("20040305", fits, 0).size(), 255u);
    EXPECT_EQ(resultFileName("20040305", fits, 0), "20040305_" + fits + "00.vx");
    EXPECT_EQ(resultFileName("20040305", fits, 100).size(), 255u);

    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "\xE4\xB8\xAD"; // three bytes each
    // 300 bytes of word cannot fit, and the cut lands on a three-byte boundary, so the name ends
    // up between 253 and 255 bytes long.
    const std::string name = resultFileName("20040305", chinese, 0);
    EXPECT_LE(name.size(), 255u);
    EXPECT_GE(name.size(), 253u);
    const std::string word = wordPartOfName(name);
    EXPECT_EQ(word.size() % 3, 0u);
    EXPECT_EQ(word, chinese.substr(0, word.size()));

    // Such a name can be written.
    TempTree tree;
    // The 255-byte name must also be accepted by the file system.
    EXPECT_TRUE(TWriteThread::writeNow(tree.path(name), {"x"}).ok());
}

TEST(ResultFileName, WordPartBack)
{
    EXPECT_EQ(wordPartOfName("20040305_open_file00.vx"), "open_file");
    EXPECT_EQ(wordPartOfName("20040305_00.vx"), "");
    EXPECT_EQ(wordPartOfName("x.vx"), "");
}

TEST(ResultFile, SplitLines)
{
    // CRLF, a lone CR and a lone LF each end a line, while "\n\r" is two breaks and gives an empty
    // line. A NUL byte stays inside its line. A final break adds no empty line, and empty input
    // gives no lines.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", std::string("b\0c", 3), "d"}},
        {std::string("\0a", 2), {std::string("\0a", 2)}},
        {std::string("x\r\n\0\r\n", 6), {"x", std::string(1, '\0')}},
    };
    for (const auto &[bytes, lines] : cases)
        EXPECT_EQ(splitResultLines(bytes), lines) << testing::PrintToString(bytes);
}

TEST(ResultFile, HistoryEntries)
{
    const std::string name = "20040305_open_file00.vx";
    struct Case
    {
        const char *what;
        std::string fileName, head;
        std::optional<std::string> entry;
    };
    // An entry is the first nine characters of the name plus the first line, cut to 199
    // characters. The line must end with CR within the first 1024 bytes: CR at 1023 is accepted,
    // CR at 1024 is not. Files ending lines with LF only, empty files and names shorter than ten
    // characters give no entry.
    const std::vector<Case> cases = {
        {"normal", name, "open file in /src/*.c\r\nmore\r\n", "20040305_open file in /src/*.c"},
        {"long line", name, std::string(250, 'x') + "\r\n", "20040305_" + std::string(199, 'x')},
        {"lone CR", name, "abc\rdef", "20040305_abc"},
        {"LF only", name, "abc\ndef\n", std::nullopt},
        {"empty", name, "", std::nullopt},
        {"CR after 1024", name, std::string(1024, 'x') + "\r\n", std::nullopt},
        {"CR at 1023", name, std::string(1023, 'x') + "\r\n", "20040305_" + std::string(199, 'x')},
        {"short name", "x.vx", "abc\r\n", std::nullopt},
        {"ten characters", "20040305_a", "abc\r\n", "20040305_abc"},
        {"empty first line", name, "\r\nabc", "20040305_"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(historyEntryOf(c.fileName, c.head), c.entry) << c.what;
}

TEST(ResultFile, ReaderHandsOverEveryEntry)
{
    // Accepted: an upper-case .VX and a dot inside the word. Rejected: a short name, a file with
    // LF-only lines, a hidden file, a ".vxi" file and a folder named like a result file.
    TempTree tree({{"history/20040305_b00.vx", "b in /x/*.c\r\n"},
                   {"history/20040306_a00.VX", "a in /x/*.c\r\n"},
                   {"history/20040307_a.b00.vx", "a.b in /x/*.c\r\n"},
                   {"history/20040305_a00.vx", "a in /x/*.c\r\n"},
                   {"history/20040305_c00.vx", "c in /x/*.c\r\n"},
                   {"history/x.vx", "short\r\n"},
                   {"history/20040305_lf00.vx", "lf\n"},
                   {"history/.20040305_tmp00.vx", "hidden\r\n"},
                   {"history/20040305_c00.vxi", "other\r\n"},
                   {"history/sub.vx/", ""}});
    // Within a date, the file written last comes first.
    const auto setTime = [&](const char *name, time_t t) {
        // Sets both the access and the modification time.
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, tree.path(name).c_str(), times, 0), 0);
    };
    setTime("history/20040305_a00.vx", 1000);
    setTime("history/20040305_c00.vx", 2000);
    setTime("history/20040305_b00.vx", 3000);
    using Items = TReadThread::Items;
    // Newest date first, and within one date by modification time, latest first: b (3000), c
    // (2000), a (1000).
    const Items all = {
        {"20040307_a.b in /x/*.c", "20040307_a.b00.vx"},
        {"20040306_a in /x/*.c", "20040306_a00.VX"},
        {"20040305_b in /x/*.c", "20040305_b00.vx"},
        {"20040305_c in /x/*.c", "20040305_c00.vx"},
        {"20040305_a in /x/*.c", "20040305_a00.vx"},
    };
    // Builds a reader and blocks until its done callback runs. got collects each batch handed
    // over, and names in known are skipped.
    const auto run = [&](std::unordered_set<std::string> known) {
        std::vector<Items> got;
        std::promise<void> done;
        TReadThread reader(
            ProgramDir(tree.root()), [&](Items items) { got.push_back(std::move(items)); },
            [&] { done.set_value(); }, std::move(known));
        done.get_future().wait();
        return got;
    };
    EXPECT_EQ(run({}), std::vector<Items>{all});
    // Only what the list does not know yet, for results saved by other programs.
    EXPECT_EQ(run({"20040307_a.b00.vx", "20040305_b00.vx", "20040305_a00.vx"}),
              (std::vector<Items>{{all[1], all[3]}}));
    // When every name is already known, the items callback is never called.
    EXPECT_EQ(run({"20040307_a.b00.vx", "20040306_a00.VX", "20040305_b00.vx", "20040305_c00.vx",
                   "20040305_a00.vx"}),
              std::vector<Items>{});
}

TEST(ResultFile, WriterSavesLinesWithCrLf)
{
    TempTree tree(TempTree::Entries{{"history/", ""}});
    std::promise<IoResult> done;
    // Every line, the last one included, gets CRLF. The empty line is kept.
    TWriteThread writer(tree.path("history/r00.vx"), {"desc", "", "\xE4\xB8\xAD", "end"},
                        [&](const IoResult &r) { done.set_value(r); });
    EXPECT_TRUE(done.get_future().get().ok());
    writer.WaitFor();
    EXPECT_EQ(readFileBytes(tree.path("history/r00.vx")), "desc\r\n\r\n\xE4\xB8\xAD\r\nend\r\n");
    EXPECT_EQ(*readResultFile(tree.path("history/r00.vx")),
              (std::vector<std::string>{"desc", "", "\xE4\xB8\xAD", "end"}));
}

TEST(ResultFile, WriterReportsFailure)
{
    TempTree tree;
    std::promise<IoResult> done;
    // The history folder does not exist, so the write must fail.
    TWriteThread writer(tree.path("nohistory/r00.vx"), {"a"},
                        [&](const IoResult &r) { done.set_value(r); });
    const IoResult r = done.get_future().get();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.errorText().starts_with("Write ErrorCode: 0\r")) << r.errorText();
    // readResultFile gives no value for a missing file.
    EXPECT_FALSE(readResultFile(tree.path("nohistory/r00.vx")).has_value());
}

namespace {

// How a program saves a result file: the console writes it as a new file; the window claims
// the name first and fills it from its writer thread.
struct SaveWay
{
    const char *name;
    std::function<IoResult(const std::string &dir, const std::string &text, std::string &name)>
        save;
};

const std::vector<SaveWay> &saveWays()
{
    static const std::vector<SaveWay> ways = {
        {"as new",
         [](const std::string &dir, const std::string &text, std::string &name) {
             // This way gets CRLF appended here, while the writer of the "claimed" way appends it
             // itself. Both files hold text plus "\r\n".
             return saveNewResultFile(dir, "key", "20260101", text + "\r\n", name);
         }},
        {"claimed",
         [](const std::string &dir, const std::string &text, std::string &name) {
             // The claim reserves the name on disk before anything is written.
             const IoResult claimed = claimResultFileName(dir, "key", "20260101", name);
             if (!claimed)
                 return claimed;
             IoResult result;
             TWriteThread writer(dir + name, {text}, [&](const IoResult &r) { result = r; });
             // Waiting makes sure the callback has set result before it is returned.
             writer.WaitFor();
             return result;
         }},
    };
    return ways;
}

} // namespace

// Two programs saving at the same moment each keep every file they saved: a name taken by the
// other meanwhile is never replaced, the next number is taken.
TEST(ResultFileName, SavesAtTheSameMomentNeverReplaceEachOther)
{
    constexpr int kSaves = 50;
    // Every pair of ways runs, a way paired with itself included.
    for (const SaveWay &first : saveWays()) {
        for (const SaveWay &second : saveWays()) {
            const std::string what = std::string(first.name) + " and " + second.name;
            TempTree tree(TempTree::Entries{{"history/", ""}});
            const std::string dir = tree.path("history/");
            std::atomic<int> ready{0};
            std::vector<std::string> names[2];
            auto run = [&](const SaveWay &way, int writer) {
                // Each thread spins until both have started, so their saves overlap.
                ++ready;
                while (ready < 2) {
                }
                for (int i = 0; i < kSaves; ++i) {
                    std::string name;
                    // Each text is unique, so reading every file back proves that no save replaced
                    // another.
                    const std::string text = std::to_string(writer) + "/" + std::to_string(i);
                    EXPECT_TRUE(way.save(dir, text, name).ok()) << what;
                    names[writer].push_back(name);
                }
            };
            std::thread a(run, std::cref(first), 0);
            std::thread b(run, std::cref(second), 1);
            a.join();
            b.join();
            std::set<std::string> distinct;
            for (int writer = 0; writer < 2; ++writer) {
                for (int i = 0; i < kSaves; ++i) {
                    const std::string &name = names[writer][size_t(i)];
                    distinct.insert(name);
                    EXPECT_EQ(readFileBytes(dir + name),
                              std::to_string(writer) + "/" + std::to_string(i) + "\r\n")
                        << what << ": " << name;
                }
            }
            // 100 distinct names means that no name was handed out twice.
            EXPECT_EQ(distinct.size(), size_t(2 * kSaves)) << what;
        }
    }
}

// A claimed name whose save fails leaves no empty result file behind. The file-size limit
// makes the write fail for root too.
TEST(ResultFile, FailedSaveOfAClaimedNameRemovesTheClaim)
{
    TempTree tree(TempTree::Entries{{"history/", ""}});
    const std::string dir = tree.path("history/");
    std::string name;
    ASSERT_TRUE(claimResultFileName(dir, "key", "20260101", name).ok());
    EXPECT_EQ(name, "20260101_key00.vx");
    IoResult result;
    {
        // 100 bytes exceed the 16-byte limit, so the write fails. result is checked only after the
        // block has destroyed the writer and lifted the limit.
        const FileSizeLimit limit(16);
        TWriteThread writer(dir + name, {std::string(100, 'x')},
                            [&](const IoResult &r) { result = r; });
    }
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(fileExists(dir + name));
    // The name is free again.
    ASSERT_TRUE(claimResultFileName(dir, "key", "20260101", name).ok());
    // The failed save removed its claim, so the claim hands out 00 again.
    EXPECT_EQ(name, "20260101_key00.vx");
}

namespace {

// The names in a folder, hidden ones included.
std::set<std::string> namesIn(const std::string &dir)
{
    std::set<std::string> names;
    // The directory iterator skips "." and "..".
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// cuts must be ascending offsets within text, and the end is added as the last cut. For 300000
// bytes, {1000, 150000, 299999} gives pieces of 1000, 149000, 149999 and 1 bytes.
ResultBytes piecesOf(const std::shared_ptr<const std::string> &text, std::vector<size_t> cuts)
{
    ResultBytes bytes{{}, text};
    size_t from = 0;
    cuts.push_back(text->size());
    for (const size_t cut : cuts) {
        bytes.pieces.emplace_back(text->data() + from, cut - from);
        from = cut;
    }
    return bytes;
}

} // namespace

// A result file written while its page fills holds the same bytes, with the same mode, as one
// written at the end, and leaves nothing else in the folder: not when the pieces it was given
// turn out not to be the page's, not when it is dropped unsaved, not when the disk fills.
TEST(ResultFile, StreamedSaveIsTheWholeSave)
{
    struct Case
    {
        const char *name;
        size_t streamed;  // of the four pieces, how many went to the stream first
        bool samePlace;   // the stream was given the page's own pieces
        bool saved;       // the writer ends the stream
        size_t sizeLimit; // a file-size limit while saving, 0 for none
    };
    const Case cases[] = {
        {"three pieces streamed", 3, true, true, 0},
        {"one piece streamed", 1, true, true, 0},
        {"pieces of another page", 3, false, true, 0},
        {"dropped unsaved", 3, true, false, 0},
        {"disk full", 3, true, true, 1000},
    };
    auto text = std::make_shared<const std::string>(dataBytes(7, 300000));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree(TempTree::Entries{{"history/", ""}});
        const std::string dir = tree.path("history/");
        std::string name;
        ASSERT_TRUE(claimResultFileName(dir, "key", "20260101", name).ok());
        const ResultBytes page = piecesOf(text, {1000, 150000, 299999});
        auto stream = std::make_unique<ResultStream>(dir);
        // A copy in another place: the same bytes, but not the page's.
        auto other = std::make_shared<const std::string>(*text);
        // The copy has the same bytes but lives in a different string, so the stream's pieces do
        // not point into the page.
        const ResultBytes given = c.samePlace ? page : piecesOf(other, {1000, 150000, 299999});
        for (size_t i = 0; i < c.streamed; ++i)
            stream->append({{given.pieces[i]}, given.owner});
        if (!c.saved) {
            // Dropping the stream unsaved must leave only the claimed name and no temporary file.
            stream.reset();
            EXPECT_EQ(namesIn(dir), std::set<std::string>{name});
            continue;
        }
        IoResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            // The writer gets the whole page together with the stream it must finish.
            TWriteThread writer(dir + name, page, std::move(stream),
                                [&](const IoResult &r) { result = r; });
        }
        if (c.sizeLimit) {
            EXPECT_FALSE(result.ok());
            // The failed save leaves the folder empty, with no claimed name and no temporary file.
            EXPECT_TRUE(namesIn(dir).empty());
            continue;
        }
        EXPECT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(readFileBytes(dir + name), *text);
        EXPECT_EQ(namesIn(dir), std::set<std::string>{name});
        // The mode a save without the stream gives.
        std::string plainName;
        ASSERT_TRUE(claimResultFileName(dir, "plain", "20260101", plainName).ok());
        // A save of the same page without a stream, for comparison.
        TWriteThread(dir + plainName, page).WaitFor();
        struct stat streamed
        {};
        struct stat plain
        {};
        ASSERT_EQ(::stat((dir + name).c_str(), &streamed), 0);
        ASSERT_EQ(::stat((dir + plainName).c_str(), &plain), 0);
        // Checks that the streamed file got the same mode as the plain one.
        EXPECT_EQ(streamed.st_mode, plain.st_mode);
    }
}
