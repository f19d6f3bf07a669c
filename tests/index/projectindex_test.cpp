/*
 * These tests write small trees of files into a temporary directory, index them with
 * ProjectIndexBuilder into index.vxk inside that tree, reopen the result with ProjectIndex::open
 * and check candidates() against a plain reference. The reference has two rules: a file that holds
 * the text is never ruled out, and a Listed file is marked exactly when it has every case-folded
 * trigram of the text. IndexFixture keeps the file contents, their paths and the index path in
 * matching order, and build() can be run again after files change. Later tests change header
 * fields at fixed offsets and reseal the checksum, rewrite an index into the first version's
 * layout, and step updateProjectIndex through changes to the files.
 */
#include "common/filewrite.h"
#include "encodedtext.h"
#include "index/projectindex.h"
#include "index/projectindexbuilder.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vx;

namespace {

// Lowers only ASCII A to Z and leaves every byte from 0x80 up as it is, so "CAF\xc3\x89" folds to
// "caf\xc3\x89" and still differs from "caf\xc3\xa9".
std::string folded(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The obvious reference: the text occurs in the file, ASCII letters in either case.
bool holds(const std::string &file, const std::string &text)
{
    // An empty text is found at position 0 of any string, so holds(file, "") is true for every
    // file, the empty one included.
    return folded(file).find(folded(text)) != std::string::npos;
}

std::set<std::string> trigramSet(const std::string &s)
{
    std::set<std::string> out;
    const std::string f = folded(s);
    // Writing the bound as i + 3 <= size keeps strings shorter than 3 from wrapping the unsigned
    // subtraction; they simply give an empty set, and "abcd" gives {"abc", "bcd"}.
    for (size_t i = 0; i + 3 <= f.size(); ++i)
        out.insert(f.substr(i, 3));
    return out;
}

// Every trigram of the text occurs in the file: what the lists of a listed file decide.
bool allTrigrams(const std::string &file, const std::string &text)
{
    // A text shorter than 3 has no trigrams, so the loop does nothing and the result is true,
    // which agrees with the size < 3 rule in expectCandidates.
    const auto have = trigramSet(file);
    for (const auto &t : trigramSet(text))
        if (!have.count(t))
            return false;
    return true;
}

// Draws each byte from the alphabet; a size of 0 gives an empty string.
std::string randomBytes(std::mt19937 &rng, size_t size, const std::string &alphabet)
{
    std::string s(size, ' ');
    for (char &c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

// A tree of files, indexed into tree/index.vxk.
class IndexFixture
{
public:
    // The tests use index numbers in the order the files are given here, for example file(1) for
    // the second entry, and RoundTripOfPathsSizesAndTimes checks that find(m_paths[i]) is i.
    explicit IndexFixture(std::vector<std::pair<std::string, std::string>> files)
        : m_files(std::move(files))
    {
        for (const auto &[name, bytes] : m_files) {
            m_tree.write(name, bytes);
            m_paths.push_back(m_tree.path(name));
        }
        // The index lives inside the tree but is not in m_paths, so it is never indexed itself.
        m_indexFile = m_tree.path("index.vxk");
        build();
    }

    void build()
    {
        ProjectIndexBuilder builder;
        // stop is never set, so a complete run is expected and addFiles should return true.
        const std::atomic<bool> stop{false};
        EXPECT_TRUE(builder.addFiles(m_paths, stop));
        // Replacing the file lets a second build() overwrite the index of an earlier one.
        EXPECT_TRUE(writeFileReplacing(m_indexFile, builder.bytes()));
    }

    std::unique_ptr<ProjectIndex> open() const
    {
        std::string problem;
        auto index = ProjectIndex::open(m_indexFile, problem);
        // A failure is only recorded here and a null pointer is returned, so each caller follows
        // with ASSERT_TRUE on the result.
        EXPECT_TRUE(index) << problem;
        return index;
    }

    TempTree m_tree;
    std::vector<std::pair<std::string, std::string>> m_files;
    std::vector<std::string> m_paths;
    std::string m_indexFile;
};

// Checks the candidates of text against the reference for every file of the fixture.
void expectCandidates(const IndexFixture &f, const ProjectIndex &index, const std::string &text)
{
    std::vector<bool> marks;
    std::string problem;
    // marks holds one entry per file number, so it is indexed by what find() returns and not by
    // the fixture's order.
    ASSERT_TRUE(index.candidates(text, marks, problem)) << problem;
    ASSERT_EQ(marks.size(), f.m_files.size());
    for (size_t i = 0; i < f.m_files.size(); ++i) {
        const std::string &bytes = f.m_files[i].second;
        const auto number = index.find(f.m_paths[i]);
        ASSERT_TRUE(number);
        // Never rules out a file that holds the text.
        if (holds(bytes, text)) {
            EXPECT_TRUE(marks[*number]) << "text \"" << text << "\" file " << f.m_files[i].first;
        }
        // A listed file is a candidate exactly when it has every trigram.
        if (index.file(*number).kind == ProjectIndex::Listed) {
            // A text shorter than 3 gives no trigrams to rule anything out, so every listed file
            // must be marked; "ab" marks even the empty file.
            EXPECT_EQ(marks[*number], text.size() < 3 || allTrigrams(bytes, text))
                << "text \"" << text << "\" file " << f.m_files[i].first;
        }
    }
}

} // namespace

TEST(ProjectIndexTest, CandidatesOfATableOfTexts)
{
    // The cases cover mixed case, a CRLF line end, an empty file, one shorter than a trigram, é in
    // both lower and upper case UTF-8, and a 40000-byte data file that is expected to get a
    // filter.
    IndexFixture f({{"a/main.c", "int main(void) { return GIT_ROOT_DIR; }\n"},
                    {"a/util.c", "static int Return_value;\r\nreturn 0;"},
                    {"b/readme.txt", "Nothing to see here.\n"},
                    {"b/empty.txt", ""},
                    {"b/two.txt", "ab"},
                    {"c/caf\xc3\xa9.txt", "caf\xc3\xa9 au lait, CAF\xc3\x89 NOIR"},
                    {"c/data.bin", dataBytes(7, 40000)},
                    {"c/mixed.txt", "RETURN retURN git_root_dir"}});
    const auto index = f.open();
    ASSERT_TRUE(index);
    // m_paths[6] is c/data.bin, the only file expected to be Filtered.
    EXPECT_EQ(index->file(*index->find(f.m_paths[6])).kind, ProjectIndex::Filtered);
    // The texts run from empty through one and two bytes to whole words, in both cases, non-ASCII
    // bytes that folding leaves alone, texts found nowhere, and a CRLF.
    for (const std::string text :
         {"", "a", "ab", "abc", "return", "RETURN", "GIT_ROOT_DIR", "git_root_dir", "int",
          "caf\xc3\xa9", "CAF\xc3\x89", "\xc3\xa9 au", "not in any file at all", "rn ", "0;",
          "return 0;", "xyzzy", "\r\nret"})
        expectCandidates(f, *index, text);
}

TEST(ProjectIndexTest, CandidatesOfRandomTreesAgainstTheReference)
{
    // The fixed seed makes every run draw the same trees and texts, so a failure can be repeated.
    std::mt19937 rng(20261216);
    // Upper and lower case letters test folding, while CR, LF and the bytes 0x80 and 0xFF test
    // control and high bytes.
    const std::string alphabet = "abcAB \n\r\x80\xff";
    for (int round = 0; round < 30; ++round) {
        std::vector<std::pair<std::string, std::string>> files;
        // Between 1 and 12 files; a size of rng() % 200 can be 0, so empty files occur as well.
        const int count = 1 + int(rng() % 12);
        for (int i = 0; i < count; ++i)
            files.emplace_back("d" + std::to_string(i % 3) + "/f" + std::to_string(i),
                               randomBytes(rng, rng() % 200, alphabet));
        // Rounds 0, 5, 10, 15, 20 and 25 add a data file, so six of the thirty trees also hold a
        // filtered file.
        if (round % 5 == 0)
            files.emplace_back("data.bin", dataBytes(unsigned(round), 8000 + rng() % 8000));
        IndexFixture f(files);
        const auto index = f.open();
        ASSERT_TRUE(index);
        for (int q = 0; q < 40; ++q) {
            std::string text;
            // Half of the texts are cut from a file, so many of them do occur.
            const std::string &source = files[rng() % files.size()].second;
            // A source of 0 or 1 bytes would give rng() % 0 or only a single byte, so these fall
            // through to a random text; substr stops at the file's end, so a cut near the end
            // comes out shorter.
            if (q % 2 == 0 && source.size() > 1) {
                const size_t at = rng() % source.size();
                text = source.substr(at, 1 + rng() % 6);
            } else {
                // These random texts of 1 to 5 bytes mostly do not occur, so they test ruling
                // files out.
                text = randomBytes(rng, 1 + rng() % 5, alphabet);
            }
            expectCandidates(f, *index, text);
        }
    }
}

// Files with more trigrams than are listed one by one while reading: a long text still lists
// every trigram, a long data file still gets a filter of all of them, and the files after them
// start from a clean slate.
TEST(ProjectIndexTest, FilesWithVeryManyTrigrams)
{
    std::mt19937 rng(7);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789_.,;:(){}[]<>";
    // 300000 bytes drawn from 49 characters give far more distinct trigrams than a small file,
    // which makes this a very long text file.
    const std::string longText = randomBytes(rng, 300000, letters);
    const std::string longData = dataBytes(9, 300000);
    IndexFixture f({{"a.txt", "return alpha;"},
                    {"long.txt", longText},
                    {"b.txt", "return beta;"},
                    {"long.bin", longData},
                    {"c.txt", "gamma(delta)"},
                    {"d.txt", longText.substr(5000, 300)}});
    const auto index = f.open();
    ASSERT_TRUE(index);
    // The long text stays listed despite its size, while the data file of the same length gets a
    // filter.
    EXPECT_EQ(index->file(1).kind, ProjectIndex::Listed);
    EXPECT_EQ(index->file(3).kind, ProjectIndex::Filtered);
    std::vector<std::string> texts = {"return", "alpha", "beta;", "gamma(", "(delta)", "zzzzzz"};
    for (int k = 0; k < 40; ++k) {
        // Odd k cuts from the text and even k from the data; a start below size - 8 leaves room
        // for the full 3 to 7 bytes.
        const std::string &source = k % 2 ? longText : longData;
        texts.push_back(source.substr(rng() % (source.size() - 8), 3 + rng() % 5));
        texts.push_back(randomBytes(rng, 3 + rng() % 3, letters));
    }
    std::vector<std::set<std::string>> have;
    for (const auto &file : f.m_files)
        have.push_back(trigramSet(file.second));
    std::vector<bool> marks;
    std::string problem;
    for (const std::string &text : texts) {
        ASSERT_TRUE(index->candidates(text, marks, problem)) << problem;
        const auto wanted = trigramSet(text);
        for (uint32_t i = 0; i < f.m_files.size(); ++i) {
            // For each file this computes whether it has every trigram of the text, from the
            // precomputed sets in have.
            const bool all = std::all_of(wanted.begin(), wanted.end(),
                                         [&](const std::string &t) { return have[i].count(t); });
            // Exact for listed files; a filter never rules out a file holding the text.
            if (index->file(i).kind == ProjectIndex::Listed) {
                EXPECT_EQ(marks[i], all) << text << " in " << f.m_files[i].first;
            } else if (holds(f.m_files[i].second, text)) {
                EXPECT_TRUE(marks[i]) << text << " in " << f.m_files[i].first;
            }
        }
    }
    // The data's filter still rules out most texts it does not hold.
    int ruledOut = 0;
    // Random 8-byte texts seldom occur in the data, so at least 180 of these 200 queries must
    // leave long.bin unmarked, which means the filter lets through at most 20, or 10 percent.
    for (int k = 0; k < 200; ++k) {
        ASSERT_TRUE(index->candidates(randomBytes(rng, 8, letters), marks, problem)) << problem;
        ruledOut += !marks[3];
    }
    EXPECT_GE(ruledOut, 180);
}

// Big files that get a filter, each followed by small text files that hold some of its
// trigrams: the files after it must start from a clean slate. One starts as text and has more
// distinct trigrams than are noted one by one, so its filter comes from the bits; the other is
// data from its first bytes on, so its filter is made straight from its trigrams.
TEST(ProjectIndexTest, FilesAfterABigDataFileStartClean)
{
    // textFirst starts as plain source text for at least 65536 bytes and then turns into data of
    // twice kLongList bytes.
    std::string textFirst;
    while (textFirst.size() < 65536)
        textFirst += "int main(void) { return 0; }\n";
    textFirst += dataBytes(11, 2 * ProjectIndexBuilder::kLongList);
    // dataFirst opens with the text of b.txt and c.txt, so their trigrams are also in the big
    // file.
    const std::string dataFirst = "return beta; gamma(delta)" + dataBytes(12, 200000);
    for (const std::string &data : {textFirst, dataFirst}) {
        IndexFixture f({{"a.txt", "return alpha;"},
                        {"big.bin", data},
                        {"b.txt", "return beta;"},
                        {"c.txt", "gamma(delta)"}});
        // One thread takes every file apart, so the files after the big one meet its leftovers.
        ProjectIndexBuilder builder;
        // Adding the files one at a time through addFile feeds all four to the same builder in
        // order.
        for (const std::string &path : f.m_paths)
            builder.addFile(path);
        ASSERT_TRUE(writeFileReplacing(f.m_indexFile, builder.bytes()));
        const auto index = f.open();
        ASSERT_TRUE(index);
        // Both kinds of big file have to end up Filtered.
        EXPECT_EQ(index->file(1).kind, ProjectIndex::Filtered);
        std::mt19937 rng(5);
        std::vector<std::string> texts
            = {"return", "alpha", "beta;", "gamma(", "(delta)", "zzzzzz"};
        for (int k = 0; k < 20; ++k)
            texts.push_back(data.substr(rng() % (data.size() - 8), 3 + rng() % 5));
        std::vector<bool> marks;
        std::string problem;
        for (const std::string &text : texts) {
            ASSERT_TRUE(index->candidates(text, marks, problem)) << problem;
            if (holds(data, text)) {
                EXPECT_TRUE(marks[1]) << text;
            }
            // The small files must be exact: if trigrams left over from big.bin were credited to
            // b.txt, a text like "gamma(" would mark it.
            for (const uint32_t i : {0u, 2u, 3u}) {
                EXPECT_EQ(marks[i], allTrigrams(f.m_files[i].second, text))
                    << text << " in " << f.m_files[i].first;
            }
        }
    }
}

// A make reads the files while the walk still finds them: paths handed over a directory at a
// time, from another thread, give the index of the whole list; a stop ends it early.
TEST(ProjectIndexTest, PathsFedWhileTheyAreFoundGiveTheSameIndex)
{
    std::vector<std::pair<std::string, std::string>> files;
    // 300 small C files spread over 17 directories, plus one data file, so the fed index holds
    // listed and filtered entries alike.
    for (int i = 0; i < 300; ++i)
        files.push_back(
            {"d" + std::to_string(i % 17) + "/f" + std::to_string(i) + ".c",
             "int f" + std::to_string(i) + "(void) { return " + std::to_string(i * 7) + "; }"});
    files.push_back({"data.bin", dataBytes(4, 100000)});
    IndexFixture f(files);
    // The index built by the fixture from the whole list up front is the reference for the fed
    // build.
    const std::string whole = readFileBytes(f.m_indexFile);
    for (const bool stopped : {false, true}) {
        ProjectIndexBuilder builder;
        ProjectIndexBuilder::PathFeed feed;
        std::atomic<bool> stop{false};
        // The walk runs on its own thread and hands over paths in batches while addFiles is
        // already reading; the lambda captures by reference, so join() has to come before these
        // locals go out of scope.
        std::thread walk([&] {
            std::vector<std::string> directory;
            for (size_t i = 0; i < f.m_paths.size(); ++i) {
                directory.push_back(f.m_paths[i]);
                // Batch ends at i % 7 == 3 or i % 11 == 0 give batches of uneven size.
                if (i % 7 == 3 || i % 11 == 0) {
                    feed.add(directory);
                    // add() is expected to take the batch's paths and leave the vector empty, so
                    // the next batch starts fresh.
                    EXPECT_TRUE(directory.empty());
                }
                // The stop comes while the walk keeps feeding paths, so addFiles has to end on
                // stop itself and report the index as incomplete.
                if (stopped && i == 100)
                    stop = true;
            }
            // The last partial batch goes in, and close() tells addFiles that no more paths will
            // follow.
            feed.add(directory);
            feed.close();
        });
        const bool complete = builder.addFiles(feed, stop);
        walk.join();
        // addFiles returns true only when it read everything, which here means exactly when no
        // stop was asked for.
        EXPECT_EQ(complete, !stopped);
        if (!stopped) {
            EXPECT_EQ(builder.fileCount(), f.m_paths.size());
            // Matching bytes show that the batching and the timing of the feed leave the index
            // unchanged.
            EXPECT_TRUE(builder.bytes() == whole);
        }
    }
}

TEST(ProjectIndexTest, RoundTripOfPathsSizesAndTimes)
{
    IndexFixture f({{"src/long/path/one.c", "one"},
                    {"src/long/path/two.c", "two two"},
                    {"src/other.h", ""},
                    {"x", "xyz"}});
    const auto index = f.open();
    ASSERT_TRUE(index);
    ASSERT_EQ(index->fileCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        struct stat st
        {};
        // The file's own stat is the reference for the size and times that were recorded.
        ASSERT_EQ(::stat(f.m_paths[i].c_str(), &st), 0);
        const auto &file = index->file(i);
        EXPECT_EQ(file.path, f.m_paths[i]);
        EXPECT_EQ(file.size, int64_t(st.st_size));
        // Times are compared in nanoseconds, tv_sec * 1000000000 + tv_nsec; for example 2 s and 5
        // ns give 2000000005.
        EXPECT_EQ(file.mtimeNs, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        EXPECT_EQ(file.ctimeNs, int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
        EXPECT_EQ(index->find(f.m_paths[i]), i);
    }
    // A path that was never indexed gives an empty optional.
    EXPECT_FALSE(index->find(f.m_tree.path("src/missing.c")));
}

TEST(ProjectIndexTest, AFileThatCannotBeReadIsAlwaysACandidate)
{
    IndexFixture f({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    ::unlink(f.m_paths[1].c_str());
    // b.txt stays in m_paths after it was unlinked, so the rebuild meets a path that cannot be
    // read.
    f.build();
    const auto index = f.open();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->file(0).kind, ProjectIndex::Listed);
    EXPECT_EQ(index->file(1).kind, ProjectIndex::NotIndexed);
    std::vector<bool> marks;
    std::string problem;
    ASSERT_TRUE(index->candidates("omega", marks, problem));
    // a.txt has no "ome" trigram and is ruled out, while the unreadable b.txt is marked anyway.
    EXPECT_EQ(marks, (std::vector<bool>{false, true}));
}

// A file too large to read whole beside the index is left unindexed: always searched.
TEST(ProjectIndexTest, AFileTooLargeToReadIsAlwaysACandidate)
{
    IndexFixture f({{"a.txt", "alpha"}, {"huge.bin", ""}});
    // Sparse: no disk taken, and nothing read when the size alone decides.
    ASSERT_EQ(::truncate(f.m_paths[1].c_str(), off_t(ProjectIndexBuilder::kLargestIndexed + 1)), 0);
    // The rebuild meets a file one byte over kLargestIndexed.
    f.build();
    const auto index = f.open();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->file(1).kind, ProjectIndex::NotIndexed);
    std::vector<bool> marks;
    std::string problem;
    ASSERT_TRUE(index->candidates("omega", marks, problem));
    EXPECT_EQ(marks, (std::vector<bool>{false, true}));
}

namespace {

std::string readBytes(const std::string &path)
{
    return readFileBytes(path);
}

// Reads 8 bytes at the offset in host byte order, the same order setU64 writes.
uint64_t u64At(const std::string &b, size_t at)
{
    uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

void setU64(std::string &b, size_t at, uint64_t v)
{
    std::memcpy(b.data() + at, &v, 8);
}

void setU32(std::string &b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

// Seals changed bytes with a correct checksum, so the other checks are reached.
void reseal(std::string &b)
{
    // Writes ProjectIndex::checksum of the changed bytes into the field at kChecksumAt, so open()
    // gets past the checksum test and reaches the check the case aims at.
    setU64(b, ProjectIndex::kChecksumAt, ProjectIndex::checksum(b));
}

} // namespace

TEST(ProjectIndexTest, DamagedIndexesAreRefused)
{
    IndexFixture f({{"a.c", "return alpha;"}, {"b.c", "return beta;"}, {"c.c", "gamma"}});
    const std::string good = readBytes(f.m_indexFile);
    // The cases below use header offset 32 as the start of the trigram table and 40 as the start
    // of the postings.
    const size_t table = u64At(good, 32);
    const size_t postings = u64At(good, 40);
    struct Case
    {
        const char *name;
        std::function<void(std::string &)> damage;
    };
    // Cases that do not reseal (cuts, an extra byte, flipped bits) have to be caught by the size
    // or the checksum; cases that reseal reach the one check each of them targets.
    const std::vector<Case> cases = {
        {"empty",
         [](std::string &b) {
             b.clear();
         }},
        {"header cut",
         [](std::string &b) {
             b.resize(40);
         }},
        {"last byte cut",
         [](std::string &b) {
             b.pop_back();
         }},
        {"one byte more",
         [](std::string &b) {
             b += 'x';
         }},
        {"other magic",
         [](std::string &b) {
             b[7] = '9';
             reseal(b);
         }},
        {"bit flipped in a list",
         [&](std::string &b) {
             b[postings + 1] ^= 1;
         }},
        {"bit flipped in a path",
         [&](std::string &b) {
             b[u64At(b, 16) + 3] ^= 4;
         }},
        {"files beyond the file",
         [](std::string &b) {
             setU64(b, 24, 1u << 30);
             reseal(b);
         }},
        {"postings beyond the file",
         [](std::string &b) {
             setU64(b, 48, u64At(b, 48) + 1000);
             reseal(b);
         }},
        {"table offset overflows",
         [](std::string &b) {
             setU64(b, 32, ~uint64_t(0) - 4);
             reseal(b);
         }},
        {"too many files",
         [](std::string &b) {
             setU32(b, 8, 1000000);
             reseal(b);
         }},
        {"too many trigrams",
         [](std::string &b) {
             setU32(b, 12, 0xFFFFFF);
             reseal(b);
         }},
        {"trigrams out of order",
         [&](std::string &b) {
             setU32(b, table + 8, 0);
             reseal(b);
         }},
        {"list offset beyond the postings",
         [&](std::string &b) {
             setU32(b, table + 12, 0x7FFFFFFF);
             reseal(b);
         }},
        {"a gap of zero in a list",
         [&](std::string &b) {
             b[postings] = 0;
             reseal(b);
         }},
        {"a number beyond the files",
         [&](std::string &b) {
             b[postings] = 100;
             reseal(b);
         }},
        {"a varint running past its list",
         [&](std::string &b) {
             b[postings] = char(0x81);
             reseal(b);
         }},
    };
    // Each case damages a fresh copy of the good bytes, so the cases do not pile up on each other.
    for (const Case &c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        ASSERT_TRUE(writeFileReplacing(f.m_indexFile, bytes));
        std::string problem;
        auto index = ProjectIndex::open(f.m_indexFile, problem);
        // A damage in a list shows when the list is decoded: by a query or a refresh.
        if (index) {
            std::vector<bool> marks;
            std::vector<std::vector<uint32_t>> perFile;
            EXPECT_FALSE(index->candidates("return", marks, problem)
                         && index->candidates("alpha", marks, problem)
                         && index->fileTrigrams(perFile, problem))
                << c.name;
        }
        // Whether open or a later call refused the index, some reason has to be reported.
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

// The builder hashes the index in the pieces it writes, the reader in one piece: the two must
// agree wherever the pieces break, the checksum's own bytes and the tail included.
TEST(ProjectIndexTest, TheChecksumOfPiecesIsTheChecksumOfTheWhole)
{
    std::mt19937 rng(3);
    // The sizes include 0 and lengths that are not multiples of 8.
    for (const size_t size : {size_t(0), size_t(5), size_t(87), size_t(96), size_t(301)}) {
        const std::string bytes = dataBytes(unsigned(size), size);
        const uint64_t whole = ProjectIndex::checksum(bytes);
        for (int round = 0; round < 50; ++round) {
            ProjectIndex::Checksum sum;
            for (size_t at = 0; at < size;) {
                // A piece can be 0 bytes when rng() % 40 is 0, so empty adds are covered as well;
                // min keeps the last piece inside the bytes.
                const size_t piece = std::min(size - at, size_t(rng() % 40));
                sum.add(std::string_view(bytes).substr(at, piece));
                at += piece;
            }
            ASSERT_EQ(sum.value(), whole) << size;
        }
    }
}

TEST(ProjectIndexTest, RandomDamageIsNeverTrusted)
{
    IndexFixture f({{"a.c", "return alpha;"}, {"b.c", dataBytes(3, 20000)}, {"c.c", "gamma"}});
    const std::string good = readBytes(f.m_indexFile);
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = good;
        // Odd rounds cut the index to a random shorter length, 0 included; even rounds XOR one
        // byte with 1 to 255, so the byte always changes. Nothing is resealed, so every round must
        // be refused.
        if (round % 2)
            bytes.resize(rng() % bytes.size());
        else
            bytes[rng() % bytes.size()] ^= char(1 + rng() % 255);
        ASSERT_TRUE(writeFileReplacing(f.m_indexFile, bytes));
        std::string problem;
        EXPECT_FALSE(ProjectIndex::open(f.m_indexFile, problem)) << "round " << round;
    }
}

TEST(ProjectIndexTest, UpdateReadsOnlyChangedFiles)
{
    TempTree tree({{"project/", ""},
                   {"src/a.c", "alpha"},
                   {"src/b.c", "beta"},
                   {"src/c.c", "gamma"},
                   {"src/d.bin", dataBytes(5, 30000)}});
    const std::string src = tree.path("src/");
    tree.write("project/demo.vxi", src + "*.*;\r\n" + src + "(0,24)\r\n");
    // Four files in this order, so index numbers 0 to 3 are a.c, b.c, c.c and d.bin.
    tree.write("project/demo.vxj", "a.c\r\nb.c\r\nc.c\r\nd.bin\r\n");
    const ProjectPaths paths{tree.path("project/demo.vxi"), tree.path("project/demo.vxj")};
    const std::string indexFile = tree.path("project/demo.vxk");

    struct Step
    {
        const char *name;
        std::function<void()> change;
        // How many files the update is expected to read again.
        int64_t reindexed;
        // How many files the update is expected to find gone.
        int64_t missing;
        // The exact message expected about the index found before the update, or empty when it was
        // usable.
        std::string oldProblem;
        bool bHolds; // b.c holds the text searched for
        bool cGone;
    };
    // The steps run in order and each one relies on the state the one before it left; "still gone"
    // expects nothing reindexed because the step before already recorded c.c as gone.
    const std::vector<Step> steps = {
        {"no index yet", [] {}, 4, 0, "does not exist", false, false},
        {"nothing changed", [] {}, 0, 0, "", false, false},
        {"one file rewritten", [&] { tree.write("src/b.c", "BETA beta"); }, 1, 0, "", true, false},
        {"one file gone", [&] { ::unlink(tree.path("src/c.c").c_str()); }, 0, 1, "", true, true},
        // Not read again on every update while it stays away.
        {"still gone", [] {}, 0, 1, "", true, true},
        {"index damaged", [&] { tree.write("project/demo.vxk", "VXINDEX1 and no more"); }, 3, 1,
         "is too short", true, true},
        {"back again", [&] { tree.write("src/c.c", "gamma"); }, 1, 0, "", true, false},
    };
    // In the "index damaged" step, a.c, b.c and d.bin are read again (3) while c.c stays missing
    // (1).
    for (const Step &step : steps) {
        step.change();
        const IndexUpdate update = updateProjectIndex(paths);
        ASSERT_TRUE(update.result) << step.name << ": " << update.result.message;
        EXPECT_EQ(update.files, 4) << step.name;
        EXPECT_EQ(update.reindexed, step.reindexed) << step.name;
        EXPECT_EQ(update.missing, step.missing) << step.name;
        EXPECT_EQ(update.oldProblem, step.oldProblem) << step.name;
        std::string problem;
        const auto index = ProjectIndex::open(indexFile, problem);
        ASSERT_TRUE(index) << step.name << ": " << problem;
        std::vector<bool> marks;
        // "BETA BETA" folds to "beta beta"; before the rewrite b.c holds only "beta" and lacks the
        // trigram "a b", and after it "BETA beta" folds to exactly the text.
        ASSERT_TRUE(index->candidates("BETA BETA", marks, problem));
        // The data file's filter may let it through; the listed ones are exact, a gone one is
        // always a candidate.
        EXPECT_EQ(marks[0], false) << step.name;
        // marks[3] goes unchecked because the filter of d.bin may let it through.
        EXPECT_EQ(marks[1], step.bHolds) << step.name;
        EXPECT_EQ(marks[2], step.cGone) << step.name;
        EXPECT_EQ(index->file(2).kind, step.cGone ? ProjectIndex::NotIndexed : ProjectIndex::Listed)
            << step.name;
        EXPECT_EQ(index->file(3).kind, ProjectIndex::Filtered) << step.name;
    }
}

namespace {

// Reads a varint of 7-bit groups, lowest first, where a set high bit means more bytes follow, and
// moves at past it; the bytes 0x81 0x01 give 1 + (1 << 7) = 129.
uint64_t varintAt(const std::string &b, size_t &at)
{
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(b[at++]);
        v |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return v;
    }
}

// The same index in the first version's layout: no reading in the file entries.
std::string firstVersionOf(const std::string &b)
{
    // Header offset 16 holds where the file entries start and offset 24 how many bytes they take.
    const size_t filesAt = u64At(b, 16);
    const size_t filesEnd = filesAt + u64At(b, 24);
    std::string files;
    size_t at = filesAt;
    while (at < filesEnd) {
        const size_t start = at;
        // The first varint and the run whose length the second varint gives are copied along,
        // unread.
        varintAt(b, at);
        at += varintAt(b, at);
        const uint64_t kind = varintAt(b, at);
        files += b.substr(start, at - start);
        // This is the one field that gets dropped from each entry.
        varintAt(b, at); // the reading
        const size_t rest = at;
        // A Filtered entry carries five more varints and the others three; all of them are kept.
        for (int k = 0; k < (kind == ProjectIndex::Filtered ? 5 : 3); ++k)
            varintAt(b, at);
        files += b.substr(rest, at - rest);
    }
    // How many bytes were removed from the file entries, the sum of every dropped reading.
    const uint64_t shrunk = (filesEnd - filesAt) - files.size();
    std::string out = b.substr(0, filesAt) + files + b.substr(filesEnd);
    std::memcpy(out.data(), ProjectIndex::kFirstMagic, 8);
    setU64(out, 24, files.size());
    // These header fields point past the file entries, so each one moves down by the bytes
    // removed; offset 16 stays, since the entries still start where they did.
    for (size_t field : {32, 40, 56})
        setU64(out, field, u64At(out, field) - shrunk);
    // Offset 72 holds the total size, which must match the shorter file.
    setU64(out, 72, out.size());
    reseal(out);
    return out;
}

} // namespace

// What "auto" makes of each file is recorded, so a decoding search knows which files it may rule
// out by their bytes; an index of the first version, without it, is still read and trusted
// only where the bytes are searched.
TEST(ProjectIndexTest, EachFileRecordsHowAutoReadsIt)
{
    IndexFixture f({{"utf8.txt", "caf\xc3\xa9 return"},
                    {"bom8.txt", "\xEF\xBB\xBFreturn"},
                    {"le.txt", "\xFF\xFE" + encodeText("return", "UTF-16LE")},
                    {"be.txt", "\xFE\xFF" + encodeText("return", "UTF-16BE")},
                    {"nomark.txt", encodeText("return", "UTF-16LE")},
                    {"latin.txt", encodeText("caf\xc3\xa9 return", "windows-1252")},
                    {"data.bin", dataBytes(4, 30000)},
                    {"gone.txt", "return"}});
    ::unlink(f.m_paths.back().c_str());
    // gone.txt is unlinked but still listed, so it becomes NotIndexed with an unknown reading.
    f.build();
    using P = ProjectIndex;
    const std::vector<P::Reading> readings
        = {P::ReadAsIs, P::ReadAsIs,   P::ReadUtf16, P::ReadUtf16,
           P::ReadAsIs, P::ReadLegacy, P::ReadAsIs,  P::UnknownReading};
    // The reading bits that an "auto" search for ASCII text must read anyway, the same set the
    // "auto, ASCII" case of readAnyway expects.
    const unsigned asciiAuto = P::bitOf(P::UnknownReading) | P::bitOf(P::ReadUtf16);
    // With asciiAuto, the two UTF-16 files and the gone file get marked; the UTF-16LE file without
    // a byte order mark is read as is, and its bytes lack "return".
    const std::vector<bool> returnInAuto = {true, true, true, true, false, true, false, true};
    // Searching bytes, the UTF-16 files do not hold "return" as ASCII bytes, the data file is
    // ruled out by its filter, and the gone file is always marked.
    const std::vector<bool> returnInBytes = {true, true, false, false, false, true, false, true};

    const std::string current = readBytes(f.m_indexFile);
    // The first version is opened first and the current bytes are then written back, so both
    // indexes of the same tree can be compared side by side.
    ASSERT_TRUE(writeFileReplacing(f.m_indexFile, firstVersionOf(current)));
    const auto first = f.open();
    ASSERT_TRUE(first);
    ASSERT_TRUE(writeFileReplacing(f.m_indexFile, current));
    const auto index = f.open();
    ASSERT_TRUE(index);
    std::vector<bool> marks, firstMarks;
    std::string problem;
    for (uint32_t i = 0; i < readings.size(); ++i) {
        EXPECT_EQ(index->file(i).reading, readings[i]) << f.m_files[i].first;
        EXPECT_EQ(first->file(i).reading, P::UnknownReading) << f.m_files[i].first;
        EXPECT_EQ(first->file(i).kind, index->file(i).kind) << f.m_files[i].first;
    }
    ASSERT_TRUE(index->candidates("return", marks, problem));
    EXPECT_EQ(marks, returnInBytes);
    ASSERT_TRUE(first->candidates("return", firstMarks, problem));
    EXPECT_EQ(firstMarks, returnInBytes);
    ASSERT_TRUE(index->candidates("return", marks, problem, asciiAuto));
    EXPECT_EQ(marks, returnInAuto);
    // The data file's filter decides for it; every other file of the old index is read.
    ASSERT_TRUE(first->candidates("return", firstMarks, problem, asciiAuto));
    // Stops before data.bin and gone.txt: every first-version file reads as UnknownReading, which
    // is in asciiAuto, so all six text files are marked.
    for (uint32_t i = 0; i + 2 < readings.size(); ++i)
        EXPECT_TRUE(firstMarks[i]) << f.m_files[i].first;
}

TEST(ProjectIndexTest, WhatASearchReadsWhateverTheTrigrams)
{
    using P = ProjectIndex;
    // One bit per reading, combined into the sets that readAnyway is expected to return.
    const unsigned unknown = P::bitOf(P::UnknownReading), utf16 = P::bitOf(P::ReadUtf16),
                   legacy = P::bitOf(P::ReadLegacy);
    struct Case
    {
        const char *name;
        std::string setting;
        std::string text;
        bool regex;
        // The expected result: a set of reading bits (0 for none) or no value at all, as each case
        // below gives it.
        std::optional<unsigned> read;
    };
    const std::vector<Case> cases = {
        {"bytes, ASCII", "bytes", "return", false, 0u},
        {"bytes, non-ASCII", "bytes", "caf\xc3\xa9", false, 0u},
        {"auto, ASCII", "auto", "return", false, unknown | utf16},
        {"auto, non-ASCII", "auto", "caf\xc3\xa9", false, unknown | utf16 | legacy},
        {"auto, regular expression's ASCII literal", "auto", "return", true,
         unknown | utf16 | legacy},
        {"bytes, regular expression", "bytes", "return", true, 0u},
        {"UTF-8, non-ASCII", "UTF-8", "caf\xc3\xa9", false, 0u},
        {"UTF-8 in lower case", "utf-8", "caf\xc3\xa9", false, 0u},
        {"single-byte legacy, ASCII", "windows-1252", "return", false, 0u},
        {"single-byte legacy, non-ASCII", "windows-1252", "caf\xc3\xa9", false, std::nullopt},
        {"double-byte legacy, ASCII", "GBK", "return", false, std::nullopt},
        {"UTF-16, ASCII", "UTF-16LE", "return", false, std::nullopt},
        {"EBCDIC, ASCII", "IBM037", "return", false, std::nullopt},
        {"single-byte legacy, regular expression", "windows-1252", "return", true, 0u},
        {"double-byte legacy, regular expression", "Shift_JIS", "return", true, std::nullopt},
    };
    for (const Case &c : cases) {
        EncodingMode mode;
        mode.setting = c.setting;
        EXPECT_EQ(P::readAnyway(mode, c.text, c.regex), c.read) << c.name;
    }
}
