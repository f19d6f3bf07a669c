#include "cli/clioptions.h"
#include "cli/clirun.h"
#include "cli/consolehost.h"
#include "clicapture.h"
#include "common/bytes.h"
#include "encodedtext.h"
#include "engine/forwardinghost.h"
#include "engine/hitblock.h"
#include "engine/scannerfactory.h"
#include "history/jsonrecords.h"
#include "recordinghost.h"
#include "temptree.h"
#include "testrequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

struct CliRun
{
    int status;
    Lines out;
    std::string err;
};

std::string sample(const std::string &name)
{
    for (const auto &s : encodedSamples())
        if (s.name == name)
            return s.bytes;
    return {};
}

// The run with its standard output split into lines.
CliRun runCliLines(const Args &args)
{
    const CliResult r = runCliCaptured(args);
    CliRun run{r.status, lfLines(r.out), r.err};
    EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << "every line ends in LF";
    return run;
}

TEST(CliOptions, OptionsFillTheRequest)
{
    const CliOptions o = parseCliArguments(
        {"-i", "-w", "-r", "--level", "2", "--exclude", "*.o", "--between", "2024/01/02",
         "2023/12/31", "--size-between", "1.5", "20", "text", "dir", "*.c;*.h"});
    ASSERT_EQ(o.error, "");
    const SearchRequest &r = o.request;
    EXPECT_EQ(r.flags, (SearchFlags{0, 1, 1, 1}));
    EXPECT_EQ(r.option.DisplayInfoLevel, 2);
    EXPECT_EQ(r.option.SearchText, "text");
    EXPECT_EQ(r.option.SearchPath, "dir");
    EXPECT_EQ(r.option.SearchExt, "*.c;*.h");
    EXPECT_EQ(r.filter.OutFiles, 1);
    EXPECT_EQ(r.filter.OutFilesStr, "*.o");
    EXPECT_EQ(r.filter.FDate, 4);
    EXPECT_EQ(r.filter.FDateStr1, "2024/01/02");
    EXPECT_EQ(r.filter.FDateStr2, "2023/12/31");
    EXPECT_EQ(r.filter.FSize, 4);
    EXPECT_FLOAT_EQ(r.filter.FSizeStr1, 1.5f);
    EXPECT_FLOAT_EQ(r.filter.FSizeStr2, 20.0f);
}

TEST(CliOptions, Defaults)
{
    const CliOptions o = parseCliArguments({"  spaced text ", "dir"});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(o.request.option.SearchText, "  spaced text "); // taken as given
    EXPECT_EQ(o.request.option.SearchExt, "*.*");
    EXPECT_EQ(o.request.flags, (SearchFlags{1, 0, 0, 0}));
    EXPECT_EQ(o.request.option.DisplayInfoLevel, 0);
    EXPECT_EQ(o.request.kind, SearchKind::Contents);
    EXPECT_EQ(parseCliArguments({"--names", "*.txt", "d"}).request.kind, SearchKind::FileNames);
    EXPECT_EQ(parseCliArguments({"--", "-text", "d"}).request.option.SearchText, "-text");
    EXPECT_EQ(o.request.encoding.setting, "bytes");
    EXPECT_EQ(parseCliArguments({"--encoding", "auto", "t", "d"}).request.encoding.setting, "auto");
    EXPECT_EQ(parseCliArguments({"--encoding", "GBK", "t", "d"}).request.encoding.setting, "GBK");
}

TEST(CliOptions, Errors)
{
    struct Case
    {
        Args args;
        const char *error;
    } const cases[] = {
        {{}, "missing TEXT and DIR"},
        {{"text"}, "missing DIR"},
        {{"a", "b", "c", "d"}, "too many arguments: \"d\""},
        {{"--bogus", "a", "b"}, "unknown option --bogus"},
        {{"a", "b", "--level"}, "option --level needs a value"},
        {{"--level", "3", "a", "b"}, "option --level takes 0, 1 or 2"},
        {{"--between", "2024/01/01"}, "option --between needs two values"},
        {{"--make-project", "p", "/d"}, "option --make-project needs three values"},
        {{"--newer", "2024/13/01", "a", "b"},
         "option --newer: \"2024/13/01\" is not a date of the form YYYY/MM/DD"},
        {{"--larger", "ten", "a", "b"}, "option --larger: \"ten\" is not a size in kilobytes"},
        {{"--json", "--names", "a", "b"}, "option --json goes with a content search, not --names"},
        {{"--json", "--save", "a", "b"}, "option --json does not go with --save"},
        {{"--json", "-z", "a", "b"},
         "option --json does not go with --documents, --archives or -z"},
        {{"--encoding", "martian", "a", "b"},
         "option --encoding: \"martian\" is not auto, bytes or a known encoding"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCliArguments(c.args).error, c.error);
}

TEST(Cli, PrintsTheResultLinesAndExitsWithWhatItFound)
{
    TempTree tree({{"a.c", "int key;\n"}, {"sub/b.h", "\n\nkey key\n"}, {"c.txt", "key"}});
    const CliRun run = runCliLines({"-r", "key", tree.root(), "*.c;*.h"});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.out.size(), 12u);
    const Lines head(run.out.begin(), run.out.end() - 1);
    EXPECT_EQ(head, (Lines{"key in " + tree.root() + "*.c;*.h  [case] [subdirs] [encoding: bytes]",
                           tree.path("a.c"), "   (1): int key;", "Found \"key \"  1  times.",
                           std::string(40, '-'), tree.path("sub/b.h"), "   (3): key key",
                           "   (3): key key", "Found \"key \"  2  times.", std::string(40, '-'),
                           "搜尋完成，共找到 \"key\"  3  次。"}));
    EXPECT_TRUE(std::regex_match(run.out.back(), std::regex("本次搜尋花費 [0-9.]+ 秒。")))
        << run.out.back();
    EXPECT_EQ(run.err, "");
}

// The sample tree of every encoding: "auto" finds the UTF-8 text in the UTF-16 and legacy
// files and prints their lines as UTF-8; "bytes", the default, finds it in UTF-8 files only.
TEST(Cli, EncodingAutoFindsTheWordInEveryEncoding)
{
    TempTree tree;
    for (const auto &sample : encodedSamples())
        tree.write(sample.name, sample.bytes);
    const CliRun run = runCliLines({"--encoding", "auto", "-r", "中文", tree.root()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const Lines expected = {
        "中文 in " + tree.root() + "*.*  [case] [subdirs]",
        tree.path("big5.txt"),
        "   (1): needle 這是一個中文檔案",
        "   (2): 包含中文字，繁體中文測試。",
        "   (2): 包含中文字，繁體中文測試。",
        "Found \"中文 \"  3  times.",
        std::string(40, '-'),
        tree.path("data.bin"),
        "   (1): " + sample("data.bin"),
        "Found \"中文 \"  1  times.",
        std::string(40, '-'),
        tree.path("euckr.txt"),
        "   (2): 中文 한자가 포함된 문서입니다.",
        "Found \"中文 \"  1  times.",
        std::string(40, '-'),
        tree.path("gb18030.txt"),
        "   (1): needle 这是一个中文文件 😀",
        "   (2): 包含中文字，简体中文测试。",
        "   (2): 包含中文字，简体中文测试。",
        "Found \"中文 \"  3  times.",
        std::string(40, '-'),
        tree.path("gbk.txt"),
        "   (1): needle 这是一个中文文件",
        "   (2): 包含中文字，简体中文测试。",
        "   (2): 包含中文字，简体中文测试。",
        "Found \"中文 \"  3  times.",
        std::string(40, '-'),
        tree.path("sjis.txt"),
        "   (2): これは中文ではありません。日本語です。",
        "Found \"中文 \"  1  times.",
        std::string(40, '-'),
    };
    ASSERT_GE(run.out.size(), expected.size());
    EXPECT_EQ(Lines(run.out.begin(), run.out.begin() + long(expected.size())), expected);
    // The Unicode files follow in the listing's order, then the summary and time lines.
    const Lines rest(run.out.begin() + long(expected.size()), run.out.end() - 2);
    const Lines unicodeBlock
        = {"   (2): 中文 two", "Found \"中文 \"  1  times.", std::string(40, '-')};
    Lines expectedRest;
    for (const char *name : {"utf16be.txt", "utf16le.txt", "utf8.txt", "utf8bom.txt"}) {
        expectedRest.push_back(tree.path(name));
        expectedRest.insert(expectedRest.end(), unicodeBlock.begin(), unicodeBlock.end());
    }
    EXPECT_EQ(rest, expectedRest);

    const CliRun bytes = runCliLines({"-r", "中文", tree.root()});
    Lines files;
    for (const auto &line : bytes.out)
        if (line.starts_with(tree.root()))
            files.push_back(line.substr(tree.root().size()));
    EXPECT_EQ(files, (Lines{"data.bin", "utf8.txt", "utf8bom.txt"}));
}

TEST(Cli, NothingFoundExitsOne)
{
    TempTree tree({{"a.c", "text"}});
    const CliRun run = runCliLines({"absent", tree.root()});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.out.size(), 3u);
    EXPECT_EQ(run.out[1], "搜尋完成，沒找到符合的 \"absent\"。");
}

TEST(Cli, ProgressGoesToStandardErrorOnly)
{
    TempTree tree({{"a.c", "key"}});
    const CliRun quiet = runCliLines({"key", tree.root()});
    const CliRun loud = runCliLines({"--level", "2", "key", tree.root()});
    EXPECT_EQ(Lines(quiet.out.begin(), quiet.out.end() - 1),
              Lines(loud.out.begin(), loud.out.end() - 1));
    EXPECT_NE(loud.err.find("Found: 1/1"), std::string::npos);
    EXPECT_NE(loud.err.find("[Go   ] " + tree.path("a.c")), std::string::npos);
}

// Which files of a tree a mask list picks, seen from the front end.
TEST(Cli, MaskListsPickTheFilesTheirEntriesName)
{
    TempTree tree({{"a", "needle"}, {"b.c", "needle"}, {"st*r", "needle"}, {"sxr", "needle"}});
    struct Case
    {
        std::string masks;
        Lines files;
    } const cases[] = {
        {"B*.*;*.*", {"a", "b.c", "st*r", "sxr"}},
        {"*.c;B*.*;*.*", {"a", "b.c", "st*r", "sxr"}},
        {"*.*x", {}},
        {"*.*c", {"b.c"}},
        {"st*", {"st*r"}},
        {"s*r", {"st*r", "sxr"}},
    };
    for (const auto &c : cases) {
        const CliRun run = runCliLines({"needle", tree.root(), c.masks});
        Lines files;
        for (const std::string &line : run.out) {
            if (line.rfind(tree.root(), 0) == 0)
                files.push_back(line.substr(tree.root().size()));
        }
        EXPECT_EQ(files, c.files) << c.masks;
        EXPECT_EQ(run.status, c.files.empty() ? 1 : 0) << c.masks;
    }
    const CliRun names = runCliLines({"--names", "st*", tree.root()});
    EXPECT_EQ(names.status, 0);
    EXPECT_NE(std::find(names.out.begin(), names.out.end(), tree.path("st*r")), names.out.end())
        << "st* lists st*r";
}

TEST(Cli, RegularExpressionsGiveTheResultLinesOfTheirMatches)
{
    TempTree tree({{"a.c", "int x;\n  return value;\nreturn 1;\n"},
                   {"sub/b.h", "GIT_WORK_DIR\r\ngit_dir\r\n"},
                   {"c.txt", "size_t n; ssize_t m;"}});
    struct Case
    {
        Args args;
        Lines expected; // the lines between the description and the summary
    } const cases[] = {
        {{"-E", "return [a-z]+;"},
         {tree.path("a.c"), "   (2): return value;", "Found \"return [a-z]+; \"  1  times.",
          std::string(40, '-')}},
        {{"-E", "-i", "GIT_[A-Z]+_DIR"},
         {tree.path("sub/b.h"), "   (1): GIT_WORK_DIR", "Found \"GIT_[A-Z]+_DIR \"  1  times.",
          std::string(40, '-')}},
        {{"--regex", "-w", "\\w+_t"},
         {tree.path("c.txt"), "   (1): size_t n; ssize_t m;", "   (1): size_t n; ssize_t m;",
          "Found \"\\w+_t \"  2  times.", std::string(40, '-')}},
        // Without -E the same text is literal and finds nothing.
        {{"return [a-z]+;"}, {}},
    };
    for (const auto &c : cases) {
        Args args = c.args;
        args.insert(args.end(), {"-r", tree.root()});
        const CliRun run = runCliLines(args);
        ASSERT_GE(run.out.size(), 3u);
        EXPECT_EQ(Lines(run.out.begin() + 1, run.out.end() - 2), c.expected) << args[1];
        EXPECT_EQ(run.status, c.expected.empty() ? 1 : 0);
    }
    const CliRun run = runCliLines({"-E", "-r", "return", tree.root()});
    EXPECT_EQ(run.out[0],
              "return in " + tree.root() + "*.*  [case] [subdirs] [encoding: bytes] [regex]");
    const CliRun names = runCliLines({"-E", "-r", "--names", "^[ab]\\.", tree.root()});
    EXPECT_EQ(Lines(names.out.begin() + 1, names.out.end() - 2),
              (Lines{tree.path("a.c"), tree.path("sub/b.h")}));
}

// Patterns that match the empty string match every line (or, for "\\b", every line with a word
// character). Each such line is listed once, as ripgrep lists it; only non-empty matches add
// further hit lines. The expected lines are ripgrep's output for the same tree (rg -n -H -a).
TEST(Cli, EmptyMatchingPatternsListEachLineOnce)
{
    TempTree tree({{"a.txt", "xax\n\nabc\n  \nfoo bar\n!!!\naa\n"},
                   {"b.txt", "b\nxx\n\n"},
                   {"c.txt", "one\r\n\r\nax\r\n"},
                   {"d.txt", "last line a"}});
    const std::string every = "a.txt:1 a.txt:2 a.txt:3 a.txt:4 a.txt:5 a.txt:6 a.txt:7 b.txt:1 "
                              "b.txt:2 b.txt:3 c.txt:1 c.txt:2 c.txt:3 d.txt:1";
    struct Case
    {
        const char *pattern;
        std::string lines; // ripgrep's, as "file:line" in order
        int extraHitLines; // non-empty matches beyond the first of their line
    } const cases[] = {
        {"x*", every, 1},   // "xax": x, then x again
        {"a?", every, 2},   // "aa" and "last line a": two a each
        {"(|a)", every, 0}, // the empty branch is preferred everywhere
        {"\\b", "a.txt:1 a.txt:3 a.txt:5 a.txt:7 b.txt:1 b.txt:2 c.txt:1 c.txt:3 d.txt:1", 0},
        {"^", every, 0},
        {"$", every, 0},
    };
    for (const Case &c : cases) {
        const CliRun run = runCliLines({"-r", "-E", c.pattern, tree.root()});
        std::string lines;
        std::string file;
        size_t hitLines = 0;
        std::set<std::string> seen;
        for (const std::string &line : run.out) {
            if (line.starts_with(tree.root())) {
                file = line.substr(tree.root().size());
            } else if (line.starts_with("   (")) {
                ++hitLines;
                const std::string at = file + ":" + line.substr(4, line.find(')') - 4);
                if (seen.insert(at).second)
                    lines += (lines.empty() ? "" : " ") + at;
            }
        }
        EXPECT_EQ(lines, c.lines) << c.pattern;
        EXPECT_EQ(hitLines, seen.size() + size_t(c.extraHitLines)) << c.pattern;
        EXPECT_EQ(run.status, 0) << c.pattern;
    }
}

// Bytes of a {"text": ...} or {"bytes": base64} value.
std::string jsonBytes(const nlohmann::json &value)
{
    if (value.contains("text"))
        return value["text"].get<std::string>();
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : value["bytes"].get<std::string>()) {
        if (c == '=')
            break;
        bits = bits << 6 | uint32_t(digits.find(c));
        if ((count += 6) >= 8) {
            count -= 8;
            out += char(bits >> count & 0xFF);
        }
    }
    return out;
}

struct JsonHit
{
    std::string path;
    uint64_t line;
    std::string lineText;
    size_t start, end;
    std::string match;
    bool operator==(const JsonHit &) const = default;
};

void PrintTo(const JsonHit &h, std::ostream *os)
{
    *os << h.path << ":" << h.line << ":" << h.start << "-" << h.end << " " << h.match;
}

// The JSON records read back give the hits of the result page: the same files, lines and
// number of hits, with offsets that point at the matched bytes.
TEST(Cli, JsonRecordsHoldTheHitsOfTheResultLines)
{
    TempTree tree({{"a.c", "x\nreturn a; return bc;\r\nreturn 9;\n"},
                   {"b.c", "bad \xff byte: return q;"},
                   {"c.c", "nothing here\n"}});
    for (const bool regex : {true, false}) {
        SCOPED_TRACE(regex ? "regular expression" : "literal");
        const std::string text = regex ? "return [a-z]+;" : "return";
        Args args = {"--json", text, tree.root()};
        if (regex)
            args.insert(args.begin(), "-E");
        const CliRun json = runCliLines(args);
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(json.err, "");
        std::vector<JsonHit> hits;
        std::vector<std::string> types;
        int64_t total = -1;
        for (const std::string &line : json.out) {
            const auto record = nlohmann::json::parse(line);
            types.push_back(record["type"]);
            const auto &data = record["data"];
            if (record["type"] == "summary")
                total = data["stats"]["matches"];
            if (record["type"] != "match")
                continue;
            for (const auto &sub : data["submatches"])
                hits.push_back({jsonBytes(data["path"]), data["line_number"],
                                jsonBytes(data["lines"]), sub["start"], sub["end"],
                                jsonBytes(sub["match"])});
        }
        const std::string a = tree.path("a.c"), b = tree.path("b.c");
        const std::string line2 = "return a; return bc;\r\n";
        std::vector<JsonHit> expected = {{a, 2, line2, 0, 9, "return a;"},
                                         {a, 2, line2, 10, 20, "return bc;"},
                                         {b, 1, "bad \xff byte: return q;", 12, 21, "return q;"}};
        if (!regex) {
            expected = {{a, 2, line2, 0, 6, "return"},
                        {a, 2, line2, 10, 16, "return"},
                        {a, 3, "return 9;\n", 0, 6, "return"},
                        {b, 1, "bad \xff byte: return q;", 12, 18, "return"}};
        }
        EXPECT_EQ(hits, expected);
        for (const JsonHit &h : hits)
            EXPECT_EQ(h.lineText.substr(h.start, h.end - h.start), h.match);
        const std::vector<std::string> shape
            = {"begin", "match", regex ? "end" : "match", regex ? "begin" : "end"};
        EXPECT_EQ(Lines(types.begin(), types.begin() + 4), shape);
        EXPECT_EQ(types.back(), "summary");
        EXPECT_EQ(total, int64_t(expected.size()));

        // The page: one hit line per hit, with the same line numbers, file by file.
        args.erase(std::find(args.begin(), args.end(), "--json"));
        const CliRun page = runCliLines(args);
        std::vector<std::string> pageHits, jsonHits;
        std::string path;
        for (const std::string &line : page.out) {
            if (line.rfind(tree.root(), 0) == 0)
                path = line;
            else if (line.rfind("   (", 0) == 0)
                pageHits.push_back(path + line.substr(0, line.find(')') + 1));
        }
        for (const JsonHit &h : hits)
            jsonHits.push_back(h.path + "   (" + std::to_string(h.line) + ")");
        EXPECT_EQ(jsonHits, pageHits);
    }
}

// JSON of a search that decodes files: a UTF-16 LE and a Big5 file give their hits with the
// file's line numbers, the line decoded as UTF-8 and the match in it; the summary counts them,
// as the text output of the same search does.
TEST(Cli, JsonRecordsOfDecodedFilesReadAsTheTextOutput)
{
    const std::string utf16
        = "\xFF\xFE" + encodeText("first line\nthe 中文 word\r\n中文 again\n", "UTF-16LE");
    const std::string big5
        = encodeText("needle 這是一個檔案\n包含中文字，繁體中文測試。\n", "Big5");
    TempTree tree({{"utf16le.txt", utf16}, {"big5.txt", big5}});
    const Args args = {"--encoding", "auto", "中文", tree.root()};
    Args jsonArgs = args;
    jsonArgs.insert(jsonArgs.begin(), "--json");
    const CliRun json = runCliLines(jsonArgs);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    std::vector<JsonHit> hits;
    int64_t total = -1, lines = -1;
    for (const std::string &line : json.out) {
        const auto record = nlohmann::json::parse(line);
        const auto &data = record["data"];
        if (record["type"] == "summary") {
            total = data["stats"]["matches"];
            lines = data["stats"]["matched_lines"];
        }
        if (record["type"] != "match")
            continue;
        for (const auto &sub : data["submatches"])
            hits.push_back({jsonBytes(data["path"]), data["line_number"], jsonBytes(data["lines"]),
                            sub["start"], sub["end"], jsonBytes(sub["match"])});
    }
    const std::string b = tree.path("big5.txt"), u = tree.path("utf16le.txt");
    const std::string big5Line = "包含中文字，繁體中文測試。\n";
    const std::vector<JsonHit> expected = {{b, 2, big5Line, 6, 12, "中文"},
                                           {b, 2, big5Line, 24, 30, "中文"},
                                           {u, 2, "the 中文 word\r\n", 4, 10, "中文"},
                                           {u, 3, "中文 again\n", 0, 6, "中文"}};
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(total, 4);
    EXPECT_EQ(lines, 3);

    const CliRun text = runCliLines(args);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(Lines(text.out.begin() + 1, text.out.end() - 2),
              (Lines{b, "   (2): " + big5Line.substr(0, big5Line.size() - 1),
                     "   (2): " + big5Line.substr(0, big5Line.size() - 1),
                     "Found \"中文 \"  2  times.", std::string(40, '-'), u, "   (2): the 中文 word",
                     "   (3): 中文 again", "Found \"中文 \"  2  times.", std::string(40, '-')}));
}

// Takes each file's records, as the JSON host does, and makes both the result lines and the
// JSON records of them: the text and the JSON of one search.
class TextAndJsonHost final : public ForwardingHost
{
public:
    TextAndJsonHost(SearchHost &inner, std::string searchText)
        : ForwardingHost(inner)
        , m_searchText(std::move(searchText))
    {}

    bool takesHitRecords() const override { return true; }
    void appendFileHits(std::vector<vx::FileHits> files) override
    {
        for (const vx::FileHits &file : files) {
            appendHitBlock(file, m_searchText, text);
            JsonFileCounts counts;
            for (std::string &record : jsonFileRecords(file, counts))
                json.push_back(std::move(record));
            sizes.push_back(file.size);
            stamped = stamped && file.mtimeNs.has_value();
        }
    }

    Lines text, json;
    std::vector<uint64_t> sizes;
    bool stamped = true;

private:
    const std::string m_searchText;
};

// "PATH (N) TEXT" of each hit: from the result lines (TEXT the context) and from the JSON
// (TEXT the line, trimmed as a context is).
Lines hitsOfText(const Lines &text)
{
    Lines hits;
    std::string path;
    for (const std::string &line : text) {
        if (line.starts_with('/'))
            path = line;
        else if (line.starts_with("   ("))
            hits.push_back(path + " " + line.substr(3));
    }
    return hits;
}

Lines hitsOfJson(const Lines &json)
{
    Lines hits;
    for (const std::string &line : json) {
        const auto record = nlohmann::json::parse(line);
        if (record["type"] != "match")
            continue;
        const auto &data = record["data"];
        for (size_t i = 0; i < data["submatches"].size(); ++i)
            hits.push_back(jsonBytes(data["path"]) + " (" + std::to_string(int(data["line_number"]))
                           + "): " + std::string(vx::trimControl(jsonBytes(data["lines"]))));
    }
    return hits;
}

// A file changed between two searches: within each, the result lines and the JSON come from
// the same records, so they name the same hits, and each search the file as it then was.
TEST(Cli, TextAndJsonOfOneSearchAgreeWhenTheFileChangesBetweenSearches)
{
    TempTree tree({{"a.txt", "key one\nnothing\nkey two key\n"}});
    const SearchRequest request = testRequest(tree.root(), "key");
    const auto search = [&](const Lines &expected) {
        RecordingHost recording;
        TextAndJsonHost host(recording, "key ");
        const auto scanner = makeScanner(host, request, {});
        scanner->Start();
        scanner->WaitFor();
        EXPECT_EQ(hitsOfText(host.text), expected);
        EXPECT_EQ(hitsOfJson(host.json), expected);
        EXPECT_EQ(recording.results(), Lines{});
        EXPECT_EQ(host.sizes, std::vector<uint64_t>{readFileBytes(tree.path("a.txt")).size()});
        EXPECT_TRUE(host.stamped);
    };
    const std::string a = tree.path("a.txt");
    search({a + " (1): key one", a + " (3): key two key", a + " (3): key two key"});
    tree.write("a.txt", "a new first line\nkey one, changed\n");
    search({a + " (2): key one, changed"});
}

// "a\nb.txt" named with a backslash and an "n", beside "a<LF>b.txt": each is its own path
// line, and JSON names and finds each one.
TEST(Cli, NamesWithABackslashNAndWithALineBreakStayApart)
{
    TempTree tree({{"a\\nb.txt", "key one\n"}, {"a\nb.txt", "key two\n"}});
    const CliRun text = runCliLines({"key", tree.root()});
    EXPECT_EQ(text.status, 0) << text.err;
    const Lines paths = {vx::escapeLineBreaks(tree.path("a\nb.txt")),
                         vx::escapeLineBreaks(tree.path("a\\nb.txt"))};
    Lines printed;
    for (const std::string &line : text.out)
        if (line.starts_with(tree.root()))
            printed.push_back(line);
    EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()),
              std::set<std::string>(paths.begin(), paths.end()));

    const CliRun json = runCliLines({"--json", "key", tree.root()});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    std::set<std::pair<std::string, std::string>> found;
    for (const std::string &line : json.out) {
        const auto record = nlohmann::json::parse(line);
        if (record["type"] == "match")
            found.emplace(jsonBytes(record["data"]["path"]), jsonBytes(record["data"]["lines"]));
    }
    EXPECT_EQ(found,
              (std::set<std::pair<std::string, std::string>>{
                  {tree.path("a\\nb.txt"), "key one\n"}, {tree.path("a\nb.txt"), "key two\n"}}));
}

TEST(Cli, RefusesWhatTheWindowRefuses)
{
    TempTree tree;
    struct Case
    {
        Args args;
        std::string message;
    } const cases[] = {
        {{"", tree.root()}, "vexlorin-cli: the search text is empty\n"},
        {{" \t ", tree.root()}, "vexlorin-cli: the search text is empty\n"},
        {{"\x01\x1f ", tree.root()}, "vexlorin-cli: the search text is empty\n"},
        {{"two\nlines", tree.root()}, "vexlorin-cli: the search text must be one line\n"},
        {{"key", ""}, "vexlorin-cli: the directory is empty\n"},
        {{"key", tree.path("missing")},
         "vexlorin-cli: \"" + tree.path("missing") + "\" is not an existing directory\n"},
        {{"key", tree.root(), ""}, "vexlorin-cli: the file masks are empty\n"},
        {{"--frob", "key", tree.root()},
         "vexlorin-cli: unknown option --frob\nTry 'vexlorin-cli --help'.\n"},
        {{"-E", "ret(urn", tree.root()},
         "vexlorin-cli: bad regular expression: missing ): ret(urn (at character 1)\n"},
        {{"--regex", "  [a-", tree.root()},
         "vexlorin-cli: bad regular expression: missing ]: [a- (at character 1)\n"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCliLines(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(run.err, c.message);
    }
}

// Folders that cannot be read are named on standard error and make the exit status 2, as
// grep does; what could be read is still searched and printed.
TEST(Cli, UnreadableFoldersAreReportedAndExitTwo)
{
    TempTree tree({{"a.c", "key"}});
    const std::string name(200, 'd');
    tree.makeNested(name, 24);
    const CliRun run = runCliLines({"-r", "key", tree.root()});
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.out.size(), 7u);
    EXPECT_EQ(run.out[1], tree.path("a.c"));
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("vexlorin-cli: " + tree.root() + "(d+/)+: File name too long\n")))
        << run.err;
}

// Output nobody takes: the search stops at the first failed write (here the description line)
// instead of reading the tree, and exits 2. A closed pipe is quiet; another failure says why.
TEST(Cli, FirstFailedWriteStopsTheSearch)
{
    TempTree tree;
    for (int i = 0; i < 400; ++i)
        tree.write("f" + std::to_string(i) + ".c", "key\n");
    struct Case
    {
        const char *what;
        std::function<std::FILE *()> open;
        std::string err;
    };
    int pipeEnds[2] = {-1, -1};
    const auto oldSignal = std::signal(SIGPIPE, SIG_IGN);
    const std::vector<Case> cases = {
        {"full device", [] { return std::fopen("/dev/full", "w"); },
         "vexlorin-cli: cannot write the result: No space left on device\n"},
        {"closed pipe",
         [&] {
             EXPECT_EQ(::pipe(pipeEnds), 0);
             ::close(pipeEnds[0]);
             return ::fdopen(pipeEnds[1], "w");
         },
         ""},
    };
    for (const Case &c : cases) {
        std::FILE *out = c.open();
        ASSERT_NE(out, nullptr) << c.what;
        std::FILE *err = std::tmpfile();
        // Unbuffered: every block is one write, so the first one fails.
        std::setvbuf(out, nullptr, _IONBF, 0);
        SearchRequest request = testRequest(tree.root(), "key", "*.c");
        request.flags.SubDir = 0;
        request.flags.CaseSenstive = 1;
        request.option.DisplayInfoLevel = 1;
        EXPECT_EQ(runDirectorySearch(request, out, err, tree.path("project/")), 2) << c.what;
        std::fclose(out);
        // Level 1 posts a "Walked:" count for every file searched.
        EXPECT_EQ(drainFile(err), c.err) << c.what;
    }
    std::signal(SIGPIPE, oldSignal);
}

// A reader that takes the first line and closes the pipe (as `head -1` does), with SIGPIPE
// ignored as many parents leave it: every output form ends soon after, with status 2 and no
// message, however much work was left. Long lines of many hits make each form's work after the
// first line large (the JSON records of one such line took minutes).
TEST(Cli, EveryOutputFormEndsWhenItsReaderCloses)
{
    TempTree tree;
    std::string line;
    while (line.size() < (size_t(1) << 20))
        line += "abcde";
    for (int i = 0; i < 6; ++i)
        tree.write("long" + std::to_string(i) + ".txt", line + "\n");
    // Names enough to fill the pipe, so the names search must write after the reader closed.
    for (int i = 0; i < 3000; ++i)
        tree.write("names/" + std::to_string(i) + std::string(60, 'n') + ".txt", "x");
    const auto oldSignal = std::signal(SIGPIPE, SIG_IGN);
    struct Case
    {
        const char *name;
        std::function<void(SearchRequest &)> set;
        bool json;
    };
    const std::vector<Case> cases = {
        {"text", [](SearchRequest &) {}, false},
        {"json", [](SearchRequest &) {}, true},
        {"names", [](SearchRequest &r) { r.kind = SearchKind::FileNames; }, false},
        {"encoding auto", [](SearchRequest &r) { r.encoding.setting = "auto"; }, false},
    };
    for (const Case &c : cases) {
        SearchRequest request = testRequest(tree.root(), "e", "*.txt");
        if (c.set)
            c.set(request);
        if (request.kind == SearchKind::FileNames)
            request.option.SearchText = "*";
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::thread reader([fd = ends[0]] {
            char c = 0;
            while (::read(fd, &c, 1) == 1 && c != '\n') {
            }
            ::close(fd);
        });
        std::FILE *out = ::fdopen(ends[1], "w");
        std::FILE *err = std::tmpfile();
        auto run = std::async(std::launch::async, [&] {
            return runDirectorySearch(request, out, err, tree.path("project/"), nullptr, c.json);
        });
        if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << " goes on after its reader closed";
            std::_Exit(1); // the search cannot be joined
        }
        reader.join();
        EXPECT_EQ(run.get(), 2) << c.name;
        std::fclose(out);
        EXPECT_EQ(drainFile(err), "") << c.name;
    }
    std::signal(SIGPIPE, oldSignal);
}

// Result text to a file waits in memory for one large write; whatever goes to standard error
// meanwhile must not overtake it when both streams are one file, and nothing may stay behind.
TEST(ConsoleHost, ResultsAndMessagesKeepTheirOrderInOneStream)
{
    std::FILE *both = std::tmpfile();
    ASSERT_NE(both, nullptr);
    const std::string longLine(70000, 'x'); // more than one write's worth
    {
        ConsoleHost host(both, both, 1);
        host.appendResultLines({"a1", "a2"});
        host.fileNotRead("/t/p", "Permission denied");
        host.appendResultLines({"b"});
        host.setStatusText(SearchHost::FoundPanel, "Found: 1/1");
        host.appendResultLines({longLine});
        host.appendResultLines({"c"});
        host.notice("a notice");
        host.appendResultLines({"d"});
        host.writeLine("summary");
        host.appendResultLines({"e"});
        host.flush();
        EXPECT_FALSE(host.writeFailed());
    }
    EXPECT_EQ(drainFile(both), "a1\na2\nvexlorin-cli: /t/p: Permission denied\nb\nFound: 1/1\n"
                                   + longLine + "\nc\nvexlorin-cli: a notice\nd\nsummary\ne\n");
}

} // namespace
