/*
 * Tests how a search request is named in its description line, and how that line is read back.
 * cases() builds each request from the plain default, changes some options, and pairs it with the
 * description it must get. The tests check each description's text and that no two are alike, that
 * filters with no effect add no mark, and that readDescriptionMarks recovers every mark and the
 * length of the base text. A final test saves one result file per case and checks that
 * HistoryList::FindSameHistory offers each request only its own file.
 */
#include "history/historylist.h"
#include "history/requestidentity.h"

#include "common/filewrite.h"
#include "temptree.h"
#include "testrequest.h"

#include <gtest/gtest.h>

#include <set>

using namespace vx;

namespace {

// A fresh window's request: the default of every option that changes a result.
SearchRequest plainRequest()
{
    SearchRequest r = testRequest("/src", "abc", "*.c");
    r.flags.SubDir = 0;
    r.encoding.setting = "auto";
    return r;
}

// Three conditions: excluded masks, a date after (FDate 1) and a size above (FSize 1). They read
// back as "not …, after …, > 100 KB".
TOption3 someFilter()
{
    TOption3 f;
    f.OutFiles = 1;
    f.OutFilesStr = "*.o;*.a";
    f.FDate = 1;
    f.FDateStr1 = "2024/01/01";
    f.FSize = 1;
    f.FSizeStr1 = 100;
    return f;
}

struct Case
{
    const char *name;
    SearchRequest request;
    std::string description;
};

std::vector<Case> cases()
{
    std::vector<Case> c;
    // Each change is applied to a fresh plain request, so a case differs from the default only by
    // what its lambda sets.
    const auto add = [&c](const char *name, auto change, std::string description) {
        SearchRequest r = plainRequest();
        change(r);
        c.push_back({name, r, std::move(description)});
    };
    add(
        "plain", [](SearchRequest &) {}, "abc in /src/*.c");
    add(
        "case", [](SearchRequest &r) { r.flags.CaseSenstive = 1; }, "abc in /src/*.c  [case]");
    add(
        "word", [](SearchRequest &r) { r.flags.Word = 1; }, "abc in /src/*.c  [word]");
    add(
        "sub-directories", [](SearchRequest &r) { r.flags.SubDir = 1; },
        "abc in /src/*.c  [subdirs]");
    add(
        "regex, as results always named it", [](SearchRequest &r) { r.flags.Regex = 1; },
        "abc in /src/*.c  [regex]");
    add(
        "bytes", [](SearchRequest &r) { r.encoding.setting = "bytes"; },
        "abc in /src/*.c  [encoding: bytes]");
    add(
        "fixed encoding", [](SearchRequest &r) { r.encoding.setting = "big5"; },
        "abc in /src/*.c  [encoding: big5]");
    add(
        "filter",
        [](SearchRequest &r) {
            r.flags.UseFilter = 1;
            r.filter = someFilter();
        },
        "abc in /src/*.c  [filter: not *.o;*.a, after 2024/01/01, > 100 KB]");
    // Mode 4 of the date and size conditions gives a range, "A to B", and the size 0.5f is written
    // as "0.5".
    add(
        "filter between",
        [](SearchRequest &r) {
            r.flags.UseFilter = 1;
            r.filter.FDate = 4;
            r.filter.FDateStr1 = "2024/01/01";
            r.filter.FDateStr2 = "2024/02/01";
            r.filter.FSize = 4;
            r.filter.FSizeStr1 = 0.5f;
            r.filter.FSizeStr2 = 2;
        },
        "abc in /src/*.c  [filter: 2024/01/01 to 2024/02/01, 0.5 to 2 KB]");
    // The mask text appears as written. MarksReadBack must still not take its "[case]" for a case
    // mark.
    add(
        "filter excluding a name with brackets",
        [](SearchRequest &r) {
            r.flags.UseFilter = 1;
            r.filter.OutFiles = 1;
            r.filter.OutFilesStr = "x] [case]";
        },
        "abc in /src/*.c  [filter: not x] [case]]");
    // The mark shows the project name without its ".vxi" extension.
    add(
        "project", [](SearchRequest &r) { r.option.ProjectName = "sys.vxi"; },
        "abc in /src/*.c  [project: sys]");
    add(
        "documents", [](SearchRequest &r) { r.readers.documents = true; },
        "abc in /src/*.c  [documents]");
    add(
        "documents and archives",
        [](SearchRequest &r) {
            r.readers = {true, true};
        },
        "abc in /src/*.c  [documents] [archives]");
    // A file-name search ignores the readers, so no document or archive marks appear.
    add(
        "names know no documents",
        [](SearchRequest &r) {
            r.kind = SearchKind::FileNames;
            r.option.SearchText = "*.zip";
            r.readers = {true, true};
        },
        "*.zip in /src/*.zip");
    // The expected text fixes the order of the marks, with regex always last.
    add(
        "everything",
        [](SearchRequest &r) {
            r.flags = {1, 1, 1, 1, 1};
            r.filter = someFilter();
            r.encoding.setting = "utf-16le";
            r.option.ProjectName = "sys.vxi";
            r.readers = {true, true};
        },
        "abc in /src/*.c  [case] [word] [subdirs] [encoding: utf-16le] [documents] [archives] "
        "[filter: not *.o;*.a, after 2024/01/01, > 100 KB] [project: sys] [regex]");
    // For a file-name search, the case, word and encoding settings add no marks, and the search
    // text also stands as the mask after the folder.
    add(
        "names: masks fold case and know no words or encodings",
        [](SearchRequest &r) {
            r.kind = SearchKind::FileNames;
            r.option.SearchText = "*.txt";
            r.flags.CaseSenstive = 1;
            r.flags.Word = 1;
            r.encoding.setting = "bytes";
        },
        "*.txt in /src/*.txt");
    // With a regular expression, a file-name search keeps its case mark.
    add(
        "names by an expression",
        [](SearchRequest &r) {
            r.kind = SearchKind::FileNames;
            r.option.SearchText = "a.*";
            r.flags.CaseSenstive = 1;
            r.flags.Regex = 1;
        },
        "a.* in /src/a.*  [case] [regex]");
    return c;
}

} // namespace

TEST(RequestIdentity, DescriptionNamesWhatChangesTheResult)
{
    // The set catches any two different requests that would share one description.
    std::set<std::string> seen;
    for (const Case &c : cases()) {
        EXPECT_EQ(requestDescription(c.request), c.description) << c.name;
        EXPECT_TRUE(seen.insert(c.description).second) << c.name;
    }
}

// What changes nothing adds no mark: a filter switched on without a condition, or with a date
// the search cannot use.
TEST(RequestIdentity, FilterWithoutEffectIsNotNamed)
{
    // UseFilter alone has no condition to name.
    SearchRequest r = plainRequest();
    r.flags.UseFilter = 1;
    EXPECT_EQ(requestDescription(r), "abc in /src/*.c");
    r.filter.FDate = 1;
    // Month 13 is not a usable date, so that condition is dropped. The OutFiles switch here has no
    // mask string set.
    r.filter.FDateStr1 = "2024/13/01";
    r.filter.OutFiles = 1;
    EXPECT_EQ(requestDescription(r), "abc in /src/*.c");
    r.flags.UseFilter = 0;
    // Conditions with UseFilter off are not named either. filterSummary with false gives "" for
    // the same reason.
    r.filter = someFilter();
    EXPECT_EQ(requestDescription(r), "abc in /src/*.c");
    EXPECT_EQ(filterSummary(someFilter()), "not *.o;*.a, after 2024/01/01, > 100 KB");
    EXPECT_EQ(filterSummary(someFilter(), false), "");
}

TEST(RequestIdentity, MarksReadBack)
{
    for (const Case &c : cases()) {
        const DescriptionMarks marks = readDescriptionMarks(c.description);
        // Case and word marks exist only for content searches or for regular expressions. Document
        // and archive marks exist only for content searches.
        const bool contentsOrRegex
            = c.request.kind == SearchKind::Contents || c.request.flags.Regex;
        EXPECT_EQ(marks.caseSensitive, contentsOrRegex && c.request.flags.CaseSenstive) << c.name;
        EXPECT_EQ(marks.word, contentsOrRegex && c.request.flags.Word) << c.name;
        EXPECT_EQ(marks.regex, c.request.flags.Regex != 0) << c.name;
        const bool contents = c.request.kind == SearchKind::Contents;
        EXPECT_EQ(marks.documents, contents && c.request.readers.documents) << c.name;
        EXPECT_EQ(marks.archives, contents && c.request.readers.archives) << c.name;
        EXPECT_EQ(marks.filter, filterSummary(c.request.filter, c.request.flags.UseFilter))
            << c.name;
        // baseSize is the length of the description before its marks, which must equal the line
        // built from the options alone.
        EXPECT_EQ(c.description.substr(0, marks.baseSize),
                  descriptionLine(c.request.option, c.request.kind))
            << c.name;
    }
    // Lines of older results, and masks that only look like marks.
    const std::vector<std::pair<std::string, size_t>> bases = {
        {"abc in /src/*.c", 15},    {"abc in /src/*.c  [regex]", 15}, {"abc in /src/*.[ch]", 18},
        {"abc in /src/a  [x]", 18}, {"abc in /src/a  [case", 20},     {"a  [case] in /src/*.c", 21},
    };
    for (const auto &[line, base] : bases)
        EXPECT_EQ(readDescriptionMarks(line).baseSize, base) << line;
    // The directory is the text after " in " up to and including its last '/'. A line without one
    // gives "".
    EXPECT_EQ(descriptionDirectory("abc in /src/*.c  [case]"), "/src/");
    EXPECT_EQ(descriptionDirectory("abc in ./*.*"), "./");
    EXPECT_EQ(descriptionDirectory("no directory"), "");
}

// "Look for an Earlier Result": each request is offered only results of the same request; a
// result written before the marks existed counts as a default request.
TEST(RequestIdentity, EarlierResultsOfTheSameRequestOnly)
{
    TempTree tree(TempTree::Entries{{"history/", ""}});
    const std::string historyDir = tree.path("history/");
    HistoryList list;
    int n = 0;
    for (const Case &c : cases()) {
        // Each file's first line is its case's description, written the way a result file stores
        // it, with CRLF.
        const std::string name = "20240101_r" + std::to_string(n++) + ".vx";
        ASSERT_TRUE(writeFileReplacing(historyDir + name, c.description + "\r\n"));
        list.AddHistoryItem("20240101 " + c.description, name);
    }
    const std::vector<Case> all = cases();
    for (size_t i = 0; i < all.size(); ++i) {
        const Case &c = all[i];
        // Looking up by the request's own description must find exactly the file written for that
        // case.
        EXPECT_EQ(list.FindSameHistory(requestDescription(c.request), historyDir),
                  std::vector<std::string>{"20240101_r" + std::to_string(i) + ".vx"})
            << c.name;
    }
}
