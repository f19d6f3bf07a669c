/*
 * Tests for turning search results into JSON-lines records, and for saving a results page as text
 * or as JSON lines. Small helpers run a hit finder over raw bytes, parse record strings into json
 * values, and feed page lines to jsonPageRecords through a row callback. Table-driven cases
 * compare the records built from page lines alone with expected JSON. A real directory search then
 * checks that the page's records agree with the records built from each file. Further tests put
 * 20000 hits on one line, stop a run through its callback, pick the save path and format from a
 * name, and check that a save replaces its target whole or leaves it untouched.
 */
#include "history/jsonrecords.h"
#include "history/pagesave.h"

#include "clicapture.h"
#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/resultlines.h"
#include "engine/encodedsearch.h"
#include "engine/hitfinderfactory.h"
#include "engine/hitmarker.h"
#include "filesizelimit.h"
#include "temptree.h"
#include "testrequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>

#include <memory>
#include <optional>

using nlohmann::json;

namespace {

using Lines = std::vector<std::string>;

// What a search of `request` finds in `bytes`, as the walk worker hands it to a host that
// takes records.
vx::FileHits fileHits(const std::string &path, std::string_view bytes, const SearchRequest &request)
{
    // collectFileHits scans the bytes with a finder built from the same request and decodes them
    // with the request's encoding, filling the path and hits of this FileHits.
    vx::FileHits file;
    file.path = path;
    collectFileHits(bytes, *makeHitFinder(request), request.encoding, true, file);
    return file;
}

// A std::string copy of the separator line, so it can sit in Lines vectors next to the other page
// lines.
const std::string kSeparator(vx::kSeparatorLine);

// json::parse throws on a malformed record, so a bad record fails the test with an exception
// rather than a quiet mismatch.
std::vector<json> parsed(const std::vector<std::string> &records)
{
    std::vector<json> out;
    for (const std::string &r : records)
        out.push_back(json::parse(r));
    return out;
}

// Rows are handed out by index as string_views into lines, so lines must outlive the call. A null
// marker is allowed and gives empty submatches.
std::vector<json> pageRecords(const Lines &lines, const HitMarker *marker)
{
    return parsed(jsonPageRecords([&](int row) { return std::string_view(lines[size_t(row)]); },
                                  int(lines.size()), marker));
}

// The fields go to the HitMarker constructor in this order. A case with no spec runs without a
// marker.
struct MarkerSpec
{
    std::string words;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regex = false;
};

struct PageCase
{
    const char *name;
    Lines lines;
    std::optional<MarkerSpec> marker;
    // Each entry is compared after parsing, so the line breaks and spaces inside the raw strings
    // below count for nothing.
    std::vector<const char *> expected; // one JSON record a line
};

} // namespace

// The records a page gives, built from its lines alone (no file is read).
TEST(JsonPageRecords, FromThePageLines)
{
    // Shared by several cases. Only the summary of a content page carries a count, and the time
    // line adds nothing to the records.
    const std::string summary = "Search complete: \"needle\"  4  times.";
    const std::string timeLine = "This search took 0.01 seconds.";
    // In the expectations below, a row repeated with the same number and text gives one match
    // record, while the same number with different text gives two but counts as one matched line.
    // Where a "Found" line carries a count, the file's matches equal it (3 for a.txt). Where it
    // carries none, they equal the number of hit rows: 2 in the long-line case, and 1 in the regex
    // case though it marks two hits. Names escaped with escapeLineBreaks come back with their real
    // break.
    const std::vector<PageCase> cases = {
        {"two files, one line with two hits",
         {"needle in /t/*.txt", "/t/a.txt", "   (2): a needle and a NEEDLE",
          "   (2): a needle and a NEEDLE", "   (5): needle", "Found \"needle\"  3  times.",
          kSeparator, "/t/b.txt", "   (1): Needle here", "Found \"needle\"  1  times.", kSeparator,
          summary, timeLine},
         MarkerSpec{"needle"},
         {R"({"type":"begin","data":{"path":{"text":"/t/a.txt"}}})",
          R"({"type":"match","data":{"path":{"text":"/t/a.txt"},
              "lines":{"text":"a needle and a NEEDLE"},"line_number":2,"absolute_offset":null,
              "submatches":[{"match":{"text":"needle"},"start":2,"end":8},
                            {"match":{"text":"NEEDLE"},"start":15,"end":21}]}})",
          R"({"type":"match","data":{"path":{"text":"/t/a.txt"},"lines":{"text":"needle"},
              "line_number":5,"absolute_offset":null,
              "submatches":[{"match":{"text":"needle"},"start":0,"end":6}]}})",
          R"({"type":"end","data":{"path":{"text":"/t/a.txt"},"binary_offset":null,
              "stats":{"matched_lines":2,"matches":3}}})",
          R"({"type":"begin","data":{"path":{"text":"/t/b.txt"}}})",
          R"({"type":"match","data":{"path":{"text":"/t/b.txt"},"lines":{"text":"Needle here"},
              "line_number":1,"absolute_offset":null,
              "submatches":[{"match":{"text":"Needle"},"start":0,"end":6}]}})",
          R"({"type":"end","data":{"path":{"text":"/t/b.txt"},"binary_offset":null,
              "stats":{"matched_lines":1,"matches":1}}})",
          R"({"type":"summary","data":{"stats":{"matched_lines":3,"matches":4,
              "searches_with_match":2}}})"}},
        {"a long line seen through two windows is one matched line",
         {"ab in /t/*.c", "/t/long.c", "   (7): x ab y", "   (7): y ab z", "Found", kSeparator},
         MarkerSpec{"ab", true},
         {R"({"type":"begin","data":{"path":{"text":"/t/long.c"}}})",
          R"({"type":"match","data":{"path":{"text":"/t/long.c"},"lines":{"text":"x ab y"},
              "line_number":7,"absolute_offset":null,
              "submatches":[{"match":{"text":"ab"},"start":2,"end":4}]}})",
          R"({"type":"match","data":{"path":{"text":"/t/long.c"},"lines":{"text":"y ab z"},
              "line_number":7,"absolute_offset":null,
              "submatches":[{"match":{"text":"ab"},"start":2,"end":4}]}})",
          R"({"type":"end","data":{"path":{"text":"/t/long.c"},"binary_offset":null,
              "stats":{"matched_lines":1,"matches":2}}})",
          R"({"type":"summary","data":{"stats":{"matched_lines":1,"matches":2,
              "searches_with_match":1}}})"}},
        {"bytes that are no UTF-8, a name with a line break, no marker",
         {"caf in /t/*", vx::escapeLineBreaks("/t/new\nline"), "   (3): caf\xe9 au lait", "Found",
          kSeparator},
         std::nullopt,
         {R"({"type":"begin","data":{"path":{"text":"/t/new\nline"}}})",
          R"({"type":"match","data":{"path":{"text":"/t/new\nline"},
              "lines":{"bytes":"Y2Fm6SBhdSBsYWl0"},"line_number":3,"absolute_offset":null,
              "submatches":[]}})",
          R"({"type":"end","data":{"path":{"text":"/t/new\nline"},"binary_offset":null,
              "stats":{"matched_lines":1,"matches":1}}})",
          R"({"type":"summary","data":{"stats":{"matched_lines":1,"matches":1,
              "searches_with_match":1}}})"}},
        {"a regular expression marks what it matches, whole words only",
         {"ne+dle in /t/*.txt  [regex]", "/t/r.txt", "   (4): neeedle nedle needles", "Found",
          kSeparator},
         MarkerSpec{"ne+dle", false, true, true},
         {R"({"type":"begin","data":{"path":{"text":"/t/r.txt"}}})",
          R"({"type":"match","data":{"path":{"text":"/t/r.txt"},
              "lines":{"text":"neeedle nedle needles"},"line_number":4,"absolute_offset":null,
              "submatches":[{"match":{"text":"neeedle"},"start":0,"end":7},
                            {"match":{"text":"nedle"},"start":8,"end":13}]}})",
          R"({"type":"end","data":{"path":{"text":"/t/r.txt"},"binary_offset":null,
              "stats":{"matched_lines":1,"matches":1}}})",
          R"({"type":"summary","data":{"stats":{"matched_lines":1,"matches":1,
              "searches_with_match":1}}})"}},
        {"a content search without hits gives the summary alone",
         {"needle in /t/*.txt", "Search complete: \"needle\" was not found.", timeLine,
          "1 files or folders could not be read:", "/t/locked.txt: Permission denied"},
         MarkerSpec{"needle"},
         {R"({"type":"summary","data":{"stats":{"matched_lines":0,"matches":0,
              "searches_with_match":0}}})"}},
        {"a file-name page lists its names",
         {"F1*.TXT in /t/F1*.TXT", "/t/d0/f1.txt", vx::escapeLineBreaks("/t/d1/f1\r.txt"),
          "Search complete: \"F1*.TXT\"  2  times.", timeLine},
         std::nullopt,
         {R"({"type":"name","data":{"path":{"text":"/t/d0/f1.txt"}}})",
          R"({"type":"name","data":{"path":{"text":"/t/d1/f1\r.txt"}}})",
          R"({"type":"summary","data":{"stats":{"names":2}}})"}},
        {"a file-name page of a regular expression",
         {"f[0-9] in /t/f[0-9]  [regex]", "/t/f1", "Search complete.", timeLine},
         std::nullopt,
         {R"({"type":"name","data":{"path":{"text":"/t/f1"}}})",
          R"({"type":"summary","data":{"stats":{"names":1}}})"}},
    };
    // SCOPED_TRACE puts the case name on any failure inside this iteration.
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr keeps the marker alive through pageRecords. A case without a spec passes
        // null.
        std::unique_ptr<HitMarker> marker;
        if (c.marker)
            marker = std::make_unique<HitMarker>(c.marker->words, c.marker->caseSensitive,
                                                 c.marker->wholeWord, c.marker->regex);
        std::vector<json> expected;
        for (const char *e : c.expected)
            expected.push_back(json::parse(e));
        // Vectors of json compare by value, so the key order of the expected strings does not
        // matter.
        EXPECT_EQ(pageRecords(c.lines, marker.get()), expected);
    }
}

// On lines short enough for the page to hold them whole, a page's records give what the
// console's records of the same files give: the same lines, numbers and hit offsets.
TEST(JsonPageRecords, AgreeWithTheFileRecordsOfTheSameSearch)
{
    struct Search
    {
        const char *name;
        std::string words;
        bool caseSensitive, wholeWord, regex;
    };
    // a.txt has a CRLF line holding two hits when case is ignored, and "needles" matches only when
    // whole words are not required. sub/c.txt has no hit, so it adds no records and no count.
    const TempTree tree({{"a.txt", "first\nint needle = Needle;\r\nnothing\nneedles\n"},
                         {"sub/b.txt", "needle\n\n\nx needle y needle z\n"},
                         {"sub/c.txt", "no hit here\n"}});
    for (const Search &s : {Search{"literal", "needle", false, false, false},
                            Search{"case and word", "needle", true, true, false},
                            Search{"regex", "ne+dle[sx]?", false, false, true}}) {
        SCOPED_TRACE(s.name);
        SearchRequest request = testRequest(tree.root(), s.words);
        // The same three switches drive the search, the marker and the file records, so all three
        // see the same hits.
        request.flags.CaseSenstive = s.caseSensitive;
        request.flags.Word = s.wholeWord;
        request.flags.Regex = s.regex;
        Lines page;
        // The captured console output is the page as a user would see it.
        const std::string out = runDirectorySearchCaptured(request).out;
        // Splits on '\n' only. With "a\nb\n", the pieces are "a" and "b", and start then equals
        // the size, so no empty last line is added. Without a final break, end is npos and substr
        // takes the rest.
        for (size_t start = 0; start < out.size();) {
            const size_t end = out.find('\n', start);
            page.push_back(out.substr(start, end - start));
            start = end == std::string::npos ? out.size() : end + 1;
        }
        const HitMarker marker(s.words, s.caseSensitive, s.wholeWord, s.regex);

        std::vector<json> fromFiles;
        JsonFileCounts totals;
        int64_t files = 0;
        for (const char *name : {"a.txt", "sub/b.txt", "sub/c.txt"}) {
            JsonFileCounts counts;
            // Each file is read and searched again outside the directory search. Its records come
            // straight from the bytes, with the full line and its file offset.
            for (json r : parsed(jsonFileRecords(
                     fileHits(tree.path(name), readFileBytes(tree.path(name)), request), counts))) {
                // The page holds each line trimmed, without its break or file offset.
                if (r["type"] == "match") {
                    // trimControl drops the line's break, such as the "\r\n" of a.txt's second
                    // line. The offset is set to null because the page has none.
                    r["data"]["lines"]["text"] = std::string(
                        vx::trimControl(r["data"]["lines"]["text"].get<std::string>()));
                    r["data"]["absolute_offset"] = nullptr;
                }
                fromFiles.push_back(r);
            }
            totals.matchedLines += counts.matchedLines;
            totals.matches += counts.matches;
            // A file counts toward searches_with_match only when it had at least one hit, so
            // sub/c.txt adds 0.
            files += counts.matches > 0;
        }
        // The page summary has no elapsed time, so that field is removed before comparing.
        json summary = json::parse(jsonSummaryRecord(totals, files, 0));
        summary["data"].erase("elapsed_total");
        fromFiles.push_back(summary);
        // Guards against the agreement holding only because both sides found nothing.
        EXPECT_GT(totals.matches, 2);
        EXPECT_EQ(pageRecords(page, &marker), fromFiles);
    }
}

// One line of many hits, literal and regular expression: one "match" record holding every hit
// in order, written as the JSON library writes it; a stop asked for gives no records at all.
TEST(JsonFileRecords, LongLineOfManyHitsAndAStop)
{
    // 'é' is two bytes in UTF-8, so each "abcdé" is 6 bytes and the line is 120000 bytes long.
    std::string line;
    for (int i = 0; i < 20000; ++i)
        line += "abcdé";
    // The line starts after "first\n", hence absolute_offset 6. Its "\r\n" stays in the record's
    // text.
    const std::string bytes = "first\n" + line + "\r\nlast e\n";
    for (const bool regex : {false, true}) {
        SCOPED_TRACE(regex ? "regex" : "literal");
        // Every 'd' in the line is followed by 'é', so the greedy optional group also matches "dé"
        // 20000 times. "first" and "last e" hold no 'd'.
        SearchRequest request = testRequest("/t/", regex ? "d(é)?" : "dé");
        request.flags.CaseSenstive = 1;
        request.flags.Regex = regex;
        JsonFileCounts counts;
        const vx::FileHits hits = fileHits("/t/x.txt", bytes, request);
        const Lines records = jsonFileRecords(hits, counts);
        // begin, match and end. jsonFileRecords writes no summary record.
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(counts.matchedLines, 1);
        EXPECT_EQ(counts.matches, 20000);
        const json match = json::parse(records[1]);
        // The default json type stores objects in a sorted std::map, and dump() writes compact
        // text. The record must therefore already have sorted keys and no spaces.
        EXPECT_EQ(records[1], match.dump());
        EXPECT_EQ(match["data"]["line_number"], 2);
        EXPECT_EQ(match["data"]["absolute_offset"], 6);
        EXPECT_EQ(match["data"]["lines"]["text"], line + "\r\n");
        const json &subs = match["data"]["submatches"];
        ASSERT_EQ(subs.size(), 20000u);
        // Samples i = 0, 4999, 9998, 14997 and 19996. For example, i = 4999 gives start 29997 and
        // end 30000.
        for (size_t i = 0; i < subs.size(); i += 4999) {
            EXPECT_EQ(subs[i]["start"], 6 * i + 3);
            EXPECT_EQ(subs[i]["end"], 6 * i + 6);
            EXPECT_EQ(subs[i]["match"]["text"], "dé");
        }

        int asked = 0;
        // The callback returns false on its first call and true after that, so the run is stopped
        // partway.
        const Lines stopped = jsonFileRecords(hits, counts, [&] { return ++asked > 1; });
        EXPECT_EQ(stopped, Lines{});
        // counts still held 20000 from the first call, so this 0 shows that a stopped call resets
        // it rather than leaving the old total.
        EXPECT_EQ(counts.matches, 0);
    }
}

// The name's extension decides the format; a name without one gets the chosen format's.
TEST(PageSave, FormatAndPathOfTheName)
{
    using vx::PageFormat;
    // Extensions match without regard to case, and both .json and .jsonl mean JSON lines. An
    // unknown extension such as .log is kept and takes the chosen format. A dot in the folder does
    // not count. A name starting with a dot, like ".hidden", counts as having no extension. A
    // trailing dot is kept unchanged.
    const struct
    {
        const char *path;
        PageFormat chosen;
        const char *saved;
        PageFormat format;
    } cases[] = {
        {"/d/page.txt", PageFormat::JsonLines, "/d/page.txt", PageFormat::Text},
        {"/d/page.TXT", PageFormat::JsonLines, "/d/page.TXT", PageFormat::Text},
        {"/d/page.jsonl", PageFormat::Text, "/d/page.jsonl", PageFormat::JsonLines},
        {"/d/page.Json", PageFormat::Text, "/d/page.Json", PageFormat::JsonLines},
        {"/d/page.log", PageFormat::Text, "/d/page.log", PageFormat::Text},
        {"/d/page.log", PageFormat::JsonLines, "/d/page.log", PageFormat::JsonLines},
        {"/d/page", PageFormat::Text, "/d/page.txt", PageFormat::Text},
        {"/d/page", PageFormat::JsonLines, "/d/page.jsonl", PageFormat::JsonLines},
        {"/d.json/page", PageFormat::Text, "/d.json/page.txt", PageFormat::Text},
        {"/d/.hidden", PageFormat::JsonLines, "/d/.hidden.jsonl", PageFormat::JsonLines},
        {"/d/page.", PageFormat::Text, "/d/page.", PageFormat::Text},
    };
    for (const auto &c : cases) {
        const std::string saved = vx::pageSavePath(c.path, c.chosen);
        EXPECT_EQ(saved, c.saved) << c.path;
        // The format is judged from the saved path, so an appended extension and the chosen format
        // always agree.
        EXPECT_EQ(vx::pageFormatOf(saved, c.chosen), c.format) << c.path;
    }
}

namespace {

// Lists the entries other than "." and "..". A folder that cannot be opened gives an empty list.
std::vector<std::string> folderNames(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

} // namespace

// Both formats replace the target whole; a failed save leaves the old file and no temporary.
TEST(PageSave, WritesWholeOrNothing)
{
    const Lines page = {"ab in /t/*", "/t/a", "   (1): ab", "Found", kSeparator, "done"};
    const auto lineAt = [&](int row) {
        return std::string_view(page[size_t(row)]);
    };
    const HitMarker marker("ab", false, false);
    // The text save gets the joined page as two pieces cut after 5 bytes. Both views point into
    // text, which the shared owner keeps alive.
    const auto text = std::make_shared<const std::string>(vx::joinCrLf(page));
    const ResultBytes bytes{
        {std::string_view(*text).substr(0, 5), std::string_view(*text).substr(5)}, text};
    // The expected JSON-lines file: each record followed by "\n".
    std::string json;
    for (const std::string &r : jsonPageRecords(lineAt, int(page.size()), &marker))
        json += r + "\n";

    const struct
    {
        const char *name;
        bool json;
        // A reference to text or json, both of which outlive the formats array.
        const std::string &expected;
    } formats[] = {{"text", false, *text}, {"JSON lines", true, json}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.name);
        // A fresh tree for each format, holding "old" at the target.
        const TempTree tree({{"out/page", "old"}});
        const std::string target = tree.path("out/page");
        const auto save = [&](const std::string &path) {
            return f.json ? vx::savePageJson(path, lineAt, int(page.size()), &marker)
                          : vx::savePageText(path, bytes);
        };
        ASSERT_TRUE(save(target).ok());
        EXPECT_EQ(readFileBytes(target), f.expected);

        // The target is reset to "old" so that the failed save below can be checked against it.
        tree.write("out/page", "old");
        {
            // Both outputs are longer than 8 bytes, so the write fails. The limit ends with this
            // block.
            const FileSizeLimit limit(8);
            const IoResult failed = save(target);
            EXPECT_FALSE(failed.ok());
            EXPECT_FALSE(failed.message.empty());
        }
        EXPECT_EQ(readFileBytes(target), "old");
        // Only the target is left in the folder, so the failed save removed any temporary file it
        // made.
        EXPECT_EQ(folderNames(tree.path("out")), Lines{"page"});

        // A missing parent folder makes the save fail, and the save does not create that folder.
        const IoResult missing = save(tree.path("gone/page"));
        EXPECT_FALSE(missing.ok());
        EXPECT_FALSE(vx::directoryExists(tree.path("gone")));
    }
}
