#include "encodedtext.h"
#include "engine/regexmatcher.h"
#include "engine/walksearch.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using Lines = std::vector<std::string>;

constexpr const char *kShrank = "the file shrank while it was read";

// Cuts every file mapped from now on to `size` bytes, until the end of the scope.
class CutWhenMapped
{
public:
    explicit CutWhenMapped(off_t size)
    {
        FileView::setMappedHook([size](const std::string &path) {
            ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
        });
    }
    ~CutWhenMapped() { FileView::setMappedHook({}); }
    CutWhenMapped(const CutWhenMapped &) = delete;
    CutWhenMapped &operator=(const CutWhenMapped &) = delete;
};

// Lines of `a` and `b` at random, some with a match of kExplosive: on such text the engine's
// state cache fills and must be reset again and again.
std::string randomAbLines(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string body;
    body.reserve(size + 100);
    while (body.size() < size) {
        for (int i = 0; i < 70; ++i)
            body += char('a' + random() % 2);
        if (random() % 8 == 0)
            body += "aaaaaaaaaaaaaaaaaaaaaac";
        body += '\n';
    }
    return body;
}
constexpr const char *kExplosive = "(a|b)*a(a|b){20}c";

struct CutCase
{
    const char *name;
    bool regex;
    const char *text;     // the search text or pattern
    const char *encoding; // "bytes" or "auto"
    bool big5;            // the file's lines are written in Big5
    bool atCheckpoint;    // cut in the middle of the scan rather than before it
};

// A file cut short while it is searched, in every way of reading it. Cut once it is mapped,
// the gone pages meet whatever reads first: the literal scan, the regular-expression engine
// over the whole buffer, the decoder of a Big5 file. Cut at the first check of the scan, they
// meet the rest of the scan. Each way ends with the file reported as changed and no block,
// and the next file is searched as usual through the same view and matcher.
TEST(FileCut, EveryWayOfReadingReportsTheFileAsChanged)
{
    const CutCase cases[] = {
        {"literal", false, "key", "bytes", false, false},
        {"literal mid-scan", false, "key", "bytes", false, true},
        {"regex with literal", true, "k[e]y", "bytes", false, false},
        {"regex whole buffer", true, "k.y", "bytes", false, false},
        {"regex whole buffer mid-scan", true, "k.y", "bytes", false, true},
        {"auto, Big5 decoded", false, "key", "auto", true, false},
        {"auto regex, Big5 decoded", true, "k.y", "auto", true, false},
        {"auto, UTF-8 as it is", false, "key", "auto", false, false},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = std::string(c.big5 ? "中文字 " : "some ") + "key in a log line\n";
        std::string body;
        while (body.size() < (size_t(8) << 20))
            body += line;
        if (c.big5)
            body = encodeText(body, "Big5");
        TempTree tree{{"log.txt", body}, {"next.txt", "key\n"}};

        std::unique_ptr<HitFinder> matcher;
        if (c.regex)
            matcher = std::make_unique<RegexMatcher>(c.text, true, false);
        else
            matcher = std::make_unique<TextMatcher>(c.text, true, false);
        vx::EncodingMode mode;
        mode.setting = c.encoding;
        const std::string searchText = std::string(c.text) + " ";

        FileView view;
        size_t hits = 7;
        std::string error;
        Lines block;
        if (c.atCheckpoint) {
            bool cut = false;
            const HitFinder::Checkpoint cutOnce = [&] {
                if (!cut)
                    cut = ::truncate(tree.path("log.txt").c_str(), 4096) == 0;
                return true;
            };
            block = TWalkThread::searchFileBlock(tree.path("log.txt"), view, *matcher, searchText,
                                                 cutOnce, &hits, &error, mode);
            EXPECT_TRUE(cut);
        } else {
            const CutWhenMapped cut(off_t(1) << 20);
            block = TWalkThread::searchFileBlock(tree.path("log.txt"), view, *matcher, searchText,
                                                 {}, &hits, &error, mode);
        }
        EXPECT_EQ(block, Lines{});
        EXPECT_EQ(hits, 0u);
        EXPECT_EQ(error, kShrank);

        error.clear();
        const Lines next = TWalkThread::searchFileBlock(tree.path("next.txt"), view, *matcher,
                                                        searchText, {}, &hits, &error, mode);
        EXPECT_EQ(hits, 1u);
        EXPECT_EQ(error, "");
    }
}

// A cut inside the file's last page leaves no page to fault on (the rest of the page reads as
// zeros): the file's size, looked at after the scan, still shows it.
TEST(FileCut, CutInsideTheLastPageIsSeenToo)
{
    std::string body;
    while (body.size() < (size_t(5) << 20))
        body += "some key in a log line\n";
    TempTree tree{{"log.txt", body}};
    const CutWhenMapped cut(off_t(body.size() - 10));
    FileView view;
    TextMatcher matcher("key", true, false);
    size_t hits = 0;
    std::string error;
    EXPECT_EQ(TWalkThread::searchFileBlock(tree.path("log.txt"), view, matcher, "key ", {}, &hits,
                                           &error),
              Lines{});
    EXPECT_EQ(error, kShrank);
}

// The regular-expression engine keeps a cache of states under a lock, shared by every search
// with the same pattern. A cut in the middle of its scan over a whole buffer (the first check
// comes after a mebibyte of matches) must leave that lock free: the next search, on text whose
// states fill the cache so it must be reset (which needs the lock to itself), must end.
TEST(FileCut, RegexSearchAfterACutStillResetsItsCache)
{
    std::string matches;
    while (matches.size() < (size_t(6) << 20))
        matches += "aaaaaaaaaaaaaaaaaaaaaac\n";
    TempTree tree{{"big.txt", matches}, {"next.txt", randomAbLines(size_t(256) << 10, 2)}};
    const auto matcher = std::make_shared<RegexMatcher>(kExplosive, true, false);
    ASSERT_TRUE(matcher->ok());
    FileView view;
    size_t hits = 0;
    std::string error;
    bool cut = false;
    const HitFinder::Checkpoint cutOnce = [&] {
        if (!cut)
            cut = ::truncate(tree.path("big.txt").c_str(), off_t(1) << 20) == 0;
        return true;
    };
    TWalkThread::searchFileBlock(tree.path("big.txt"), view, *matcher, "x ", cutOnce, &hits,
                                 &error);
    ASSERT_TRUE(cut);
    EXPECT_EQ(error, kShrank);

    // On a thread of its own, so a search that hangs fails the test instead of hanging it.
    auto next = std::async(std::launch::async, [matcher, path = tree.path("next.txt")] {
        FileView view;
        size_t hits = 0;
        TWalkThread::searchFileBlock(path, view, *matcher, "x ", {}, &hits);
        return hits;
    });
    if (next.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "the search after the cut hangs";
        std::_Exit(1); // the hung thread cannot be joined
    }
    EXPECT_GT(next.get(), 0u);
}

} // namespace
