/*
 * Exercises readParts, which turns one file's bytes into the parts a search reads: the file
 * itself, a document's extracted text, or each archive member named outer//member. Each file or
 * member it does not read is reported through a second callback with a reason. readAll gathers
 * both streams into a Read so each test compares whole lists. The tests cover each format, the
 * documents and archives switches, PDF page numbering, member masks, limits and faults, stopping
 * midway, the name helpers, and randomly damaged inputs.
 */
#include "documentfixtures.h"
#include "readers/archivereader.h"
#include "readers/documenttext.h"
#include "readers/partreader.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <random>

using namespace vx::readers;

namespace {

// What one readParts call produced. parts and pages run in step, one entry per part, and notRead
// keeps each skipped name with its reason in the order reported.
struct Read
{
    std::vector<std::pair<std::string, std::string>> parts; // name, bytes
    std::vector<std::vector<uint64_t>> pages;
    std::vector<std::pair<std::string, std::string>> notRead;
};

// Collects every part and every not-read report from one readParts call. The part callback copies
// name, bytes and page starts and returns true each time.
Read readAll(const std::string &name, const std::string &bytes, ReadOptions options = {})
{
    Read r;
    readParts(
        name, bytes, options,
        [&](const Part &p) {
            r.parts.emplace_back(std::string(p.name), std::string(p.bytes));
            r.pages.push_back(p.pageLines);
            return true;
        },
        [&](const std::string &n, const std::string &why) { r.notRead.emplace_back(n, why); });
    return r;
}

// Options with both documents and archives opened; everything else keeps the ReadOptions defaults.
ReadOptions both()
{
    ReadOptions o;
    o.documents = o.archives = true;
    return o;
}

using Parts = std::vector<std::pair<std::string, std::string>>;

} // namespace

// Every kind of file the reader knows, with the parts it gives.
TEST(PartReader, FilesGiveTheirParts)
{
    const fixtures::Members text{{"a.txt", "alpha needle\n"}, {"dir/b.txt", "beta\n"}};
    struct Case
    {
        const char *label;
        std::string name;
        std::string bytes;
        Parts parts;
    };
    // Archive members are named outer//member with the member's path, and each nested archive adds
    // another //. A document inside an archive gives its text rather than its bytes.
    const Case cases[] = {
        {"plain file", "/d/x.txt", "just bytes\n", {{"/d/x.txt", "just bytes\n"}}},
        {"docx",
         "/d/r.docx",
         fixtures::docx({"First paragraph", "the needle here"}),
         {{"/d/r.docx", "First paragraph\nthe needle here\n"}}},
        {"odt",
         "/d/r.odt",
         fixtures::odt({"Title", "two  blanks and needle"}),
         {{"/d/r.odt", "Title\ntwo  blanks and needle\n"}}},
        {"epub in spine order",
         "/d/b.epub",
         fixtures::epub({{"one", "two"}, {"three needle"}}),
         {{"/d/b.epub", "one\ntwo\nthree needle\n"}}},
        {"zip",
         "/d/t.zip",
         fixtures::archive("zip", text),
         {{"/d/t.zip//a.txt", "alpha needle\n"}, {"/d/t.zip//dir/b.txt", "beta\n"}}},
        {"tar.gz",
         "/d/t.tar.gz",
         fixtures::archive("tar.gz", text),
         {{"/d/t.tar.gz//a.txt", "alpha needle\n"}, {"/d/t.tar.gz//dir/b.txt", "beta\n"}}},
        {"tar.zst",
         "/d/t.tar.zst",
         fixtures::archive("tar.zst", text),
         {{"/d/t.tar.zst//a.txt", "alpha needle\n"}, {"/d/t.tar.zst//dir/b.txt", "beta\n"}}},
        {"7z",
         "/d/t.7z",
         fixtures::archive("7z", text),
         {{"/d/t.7z//a.txt", "alpha needle\n"}, {"/d/t.7z//dir/b.txt", "beta\n"}}},
        {"gzip of one file",
         "/d/notes.txt.gz",
         fixtures::compressed("gzip", "gz needle\n"),
         {{"/d/notes.txt.gz//notes.txt", "gz needle\n"}}},
        {"zip in a zip",
         "/d/outer.zip",
         fixtures::archive(
             "zip", {{"top.txt", "top\n"}, {"in/inner.zip", fixtures::archive("zip", text)}}),
         {{"/d/outer.zip//top.txt", "top\n"},
          {"/d/outer.zip//in/inner.zip//a.txt", "alpha needle\n"},
          {"/d/outer.zip//in/inner.zip//dir/b.txt", "beta\n"}}},
        {"document in an archive",
         "/d/docs.tar",
         fixtures::archive("tar", {{"r.docx", fixtures::docx({"in a tar"})}}),
         {{"/d/docs.tar//r.docx", "in a tar\n"}}},
        {"member path cleaned",
         "/d/c.tar",
         fixtures::archive("tar", {{"./x//y/./z.txt", "z\n"}}),
         {{"/d/c.tar//x/y/z.txt", "z\n"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Read r = readAll(c.name, c.bytes, both());
        EXPECT_EQ(r.parts, c.parts);
        // gtest evaluates the streamed message only when the check fails, that is when notRead
        // holds an entry, so front() is never called on an empty list.
        EXPECT_TRUE(r.notRead.empty())
            << r.notRead.front().first << ": " << r.notRead.front().second;
    }
}

// Each switch alone: the other kind of file is one part of its own bytes.
TEST(PartReader, SwitchesAreSeparate)
{
    // With documents alone the zip is one part of its raw bytes. With archives alone the docx is
    // not opened and stays one raw part.
    const std::string zip = fixtures::archive("zip", {{"a.txt", "a\n"}});
    const std::string doc = fixtures::docx({"words"});
    ReadOptions documents;
    documents.documents = true;
    ReadOptions archives;
    archives.archives = true;
    EXPECT_EQ(readAll("/t.zip", zip, documents).parts, (Parts{{"/t.zip", zip}}));
    EXPECT_EQ(readAll("/t.docx", doc, documents).parts, (Parts{{"/t.docx", "words\n"}}));
    EXPECT_EQ(readAll("/t.zip", zip, archives).parts, (Parts{{"/t.zip//a.txt", "a\n"}}));
    EXPECT_EQ(readAll("/t.docx", doc, archives).parts, (Parts{{"/t.docx", doc}}));
}

TEST(PartReader, PdfPagesAreSeparatedByFormFeedsAndNumbered)
{
    // Three pages give one part whose text holds two form feeds, and pageLines holds the first
    // line number of each page.
    const std::string pdf = fixtures::pdf(
        {{"Page one", "more of one"}, {"Page two with the needle"}, {"Page three"}});
    const Read r = readAll("/d/p.pdf", pdf, both());
    ASSERT_EQ(r.parts.size(), 1u);
    const std::string &text = r.parts[0].second;
    EXPECT_NE(text.find("Page one"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
    ASSERT_EQ(r.pages[0].size(), 3u);
    // Each page begins on the line after a form feed's own line.
    uint64_t line = 1;
    std::vector<uint64_t> starts{1};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line;
        if (text[i] == '\f')
            starts.push_back(line + 1);
    }
    EXPECT_EQ(r.pages[0], starts);
    const size_t needle = text.find("needle");
    const uint64_t needleLine = 1 + std::count(text.begin(), text.begin() + long(needle), '\n');
    EXPECT_EQ(pageOfLine(r.pages[0], needleLine), 2);
    EXPECT_EQ(pageOfLine(r.pages[0], 1), 1);
}

// Masks pick members by their bare names; archives inside are always opened for theirs.
TEST(PartReader, MembersArePickedByName)
{
    // b.c and e.h fail the mask and give nothing, and the expected parts follow the order in which
    // the members were added.
    const std::string zip = fixtures::archive(
        "zip", {{"a.txt", "a\n"},
                {"b.c", "b\n"},
                {"sub/c.TXT", "c\n"},
                {"inner.tar", fixtures::archive("tar", {{"d.txt", "d\n"}, {"e.h", "e\n"}})}});
    ReadOptions o = both();
    o.memberAccepted = [](std::string_view name) {
        return name.size() > 4 && (name.ends_with(".txt") || name.ends_with(".TXT"));
    };
    EXPECT_EQ(readAll("/z.zip", zip, o).parts, (Parts{{"/z.zip//a.txt", "a\n"},
                                                      {"/z.zip//sub/c.TXT", "c\n"},
                                                      {"/z.zip//inner.tar//d.txt", "d\n"}}));
}

// What is not read is named with the reason, and the rest is still read.
TEST(PartReader, LimitsAndFaultsAreListedAsNotRead)
{
    // Eight MiB of zeros is eight times memberBytes (1 MiB). With members at 3, a five-member zip
    // gives its first three parts and then one report for the archive itself.
    const std::string zeros(8 << 20, '\0');
    Limits small;
    small.memberBytes = 1 << 20;
    small.ratio = 100;
    small.smallArchiveBytes = 64 << 10;
    small.members = 3;
    struct Case
    {
        const char *label;
        std::string name;
        std::string bytes;
        Parts parts;
        std::vector<std::pair<std::string, std::string>> notRead; // name, start of the reason
    };
    // deep holds l1.zip, which holds l2.zip. ok.txt inside l1.zip is read, while l2.zip would be a
    // second level of nesting and is reported instead.
    const std::string deep = fixtures::archive(
        "zip", {{"l1.zip",
                 fixtures::archive("zip", {{"l2.zip", fixtures::archive("zip", {{"x.txt", "x"}})},
                                           {"ok.txt", "ok"}})}});
    const std::string pdf = fixtures::pdf({{"text"}});
    // Reasons are matched by their start only. The damaged zip's empty start accepts any reason,
    // and the check below still requires that reason to be non-empty.
    const Case cases[] = {
        {"zip bomb: the size it declares",
         "/b.zip",
         fixtures::archive("zip", {{"zeros.bin", zeros}, {"after.txt", "after"}}),
         {{"/b.zip//after.txt", "after"}},
         {{"/b.zip//zeros.bin", "expands beyond"}}},
        {"gzip bomb: the bytes it gives",
         "/b.bin.gz",
         fixtures::compressed("gzip", zeros),
         {},
         {{"/b.bin.gz//b.bin", "expands beyond"}}},
        // Four members of 40 KB that compress to almost nothing: the archive's bound is the
        // floor of 64 KB, which the first member leaves too little of for the second; the rest
        // of one compressed stream is not expanded to get past it.
        {"members together beyond the archive's bound",
         "/m.tar.gz",
         fixtures::archive("tar.gz", {{"1", std::string(40 << 10, 'a')},
                                      {"2", std::string(40 << 10, 'b')},
                                      {"3", std::string(40 << 10, 'c')},
                                      {"4", "d"}}),
         {{"/m.tar.gz//1", std::string(40 << 10, 'a')}},
         {{"/m.tar.gz//2", "expands beyond"}}},
        {"too many members",
         "/n.zip",
         fixtures::archive("zip", {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}}),
         {{"/n.zip//1", "1"}, {"/n.zip//2", "2"}, {"/n.zip//3", "3"}},
         {{"/n.zip", "more than 3 members"}}},
        {"encrypted member",
         "/e.zip",
         fixtures::archive("zip-encrypted", {{"secret.txt", "hidden needle"}}),
         {},
         {{"/e.zip//secret.txt", "encrypted"}}},
        {"nested two deep",
         "/deep.zip",
         deep,
         {{"/deep.zip//l1.zip//ok.txt", "ok"}},
         {{"/deep.zip//l1.zip//l2.zip", "an archive nested more than 1 deep"}}},
        {"damaged zip",
         "/cut.zip",
         fixtures::archive("zip", {{"a.txt", "aaaa"}}).substr(0, 20),
         {},
         {{"/cut.zip", ""}}},
        {"not a document",
         "/x.docx",
         "plain text, no zip",
         {},
         {{"/x.docx", "not a readable document"}}},
        {"damaged PDF", "/x.pdf", pdf.substr(0, 30), {}, {{"/x.pdf", "not a readable PDF"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ReadOptions o = both();
        o.limits = small;
        const Read r = readAll(c.name, c.bytes, o);
        // Comparing with == prints only the part count on failure, not the 40 KB member contents.
        EXPECT_TRUE(r.parts == c.parts) << r.parts.size() << " parts";
        // ASSERT_EQ leaves the whole test when the counts differ, so the loop below never indexes
        // past the end of r.notRead.
        ASSERT_EQ(r.notRead.size(), c.notRead.size())
            << (r.notRead.empty() ? "" : r.notRead[0].second);
        for (size_t i = 0; i < c.notRead.size(); ++i) {
            EXPECT_EQ(r.notRead[i].first, c.notRead[i].first);
            EXPECT_TRUE(r.notRead[i].second.starts_with(c.notRead[i].second))
                << r.notRead[i].second;
            EXPECT_FALSE(r.notRead[i].second.empty());
        }
    }
}

TEST(PartReader, StopEndsTheReading)
{
    const std::string zip = fixtures::archive("zip", {{"a", "a"}, {"b", "b"}, {"c", "c"}});
    ReadOptions o = both();
    int parts = 0;
    // keepGoing turns false once two parts have come, so exactly two parts are read and readParts
    // returns false for the unfinished read.
    o.keepGoing = [&] {
        return parts < 2;
    };
    // The part callback's comma expression counts the part and then returns true.
    const bool whole = readParts(
        "/s.zip", zip, o, [&](const Part &) { return ++parts, true; },
        [](const std::string &, const std::string &) {});
    EXPECT_FALSE(whole);
    EXPECT_EQ(parts, 2);
}

TEST(PartReader, NamesOfParts)
{
    // Only a.zip, a.pdf and d/b.zip exist, and the cases show that containerOf depends on this. It
    // cuts at the first // whose prefix is an existing file, so neither the folder d nor the
    // missing gone.zip is taken as a container.
    const TempTree tree({{"a.zip", "z"}, {"a.pdf", "p"}, {"d/b.zip", "z"}});
    const std::string d = tree.root(); // ends in "/", so d + "/x" holds a "//" of its own
    const struct
    {
        std::string name, container;
    } cases[] = {
        {d + "a.zip//x/y.txt", d + "a.zip"},
        {d + "a.zip//in.zip//y.txt", d + "a.zip"},
        {d + "a.pdf", d + "a.pdf"},
        {d + "/a.pdf", d + "/a.pdf"},
        {d + "/d//b.zip//y.txt", d + "/d//b.zip"},
        {d + "gone.zip//y.txt", d + "gone.zip//y.txt"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(containerOf(c.name), c.container) << c.name;
        // isMemberName is true exactly when a name has a container other than itself.
        EXPECT_EQ(isMemberName(c.name), c.name != c.container) << c.name;
    }
    // readsAsParts takes the name, then the documents switch, then the archives switch. Extensions
    // match in any case, and notes.txt is not read as parts even with both switches on.
    EXPECT_TRUE(readsAsParts("A.TAR.GZ", false, true));
    EXPECT_FALSE(readsAsParts("a.tar.gz", true, false));
    EXPECT_TRUE(readsAsParts("Report.PDF", true, false));
    EXPECT_FALSE(readsAsParts("notes.txt", true, true));
}

// Hundreds of archives and documents with bytes flipped or cut short: the reader never
// crashes or reads out of bounds (the address sanitizer build runs this too), and each either
// gives parts or says why not.
TEST(PartReader, MutatedInputsAreReadSafely)
{
    const fixtures::Members members{{"a.txt", std::string(3000, 'a') + "needle"},
                                    {"dir/b.txt", "beta"},
                                    {"c.docx", fixtures::docx({"nested doc"})}};
    const std::vector<std::pair<std::string, std::string>> seeds{
        {"/f.zip", fixtures::archive("zip", members)},
        {"/f.tar.gz", fixtures::archive("tar.gz", members)},
        {"/f.tar.zst", fixtures::archive("tar.zst", members)},
        {"/f.7z", fixtures::archive("7z", members)},
        {"/f.txt.xz", fixtures::compressed("xz", std::string(5000, 'x'))},
        {"/f.docx", fixtures::docx({"one", "two", "three"})},
        {"/f.odt", fixtures::odt({"one", "two"})},
        {"/f.epub", fixtures::epub({{"one"}, {"two"}})},
        {"/f.pdf", fixtures::pdf({{"one"}, {"two"}, {"three"}})},
    };
    // A fixed seed makes the 360 damaged inputs, 40 for each of the nine seeds, the same on every
    // run.
    std::mt19937 random(27);
    Limits limits;
    limits.memberBytes = 1 << 20;
    limits.smallArchiveBytes = 1 << 20;
    for (const auto &[name, bytes] : seeds) {
        for (int i = 0; i < 40; ++i) {
            std::string mutated = bytes;
            // Every fourth input is cut to a random shorter length. The rest get 1 to 8 single-bit
            // flips at random offsets.
            if (i % 4 == 3) {
                mutated.resize(random() % mutated.size());
            } else {
                const int flips = 1 + int(random() % 8);
                for (int f = 0; f < flips; ++f)
                    mutated[random() % mutated.size()] ^= char(1 << (random() % 8));
            }
            ReadOptions o = both();
            o.limits = limits;
            size_t seen = 0;
            readParts(
                name, mutated, o,
                [&](const Part &p) {
                    seen += p.bytes.size();
                    return true;
                },
                [](const std::string &n, const std::string &why) {
                    // Each report must name something and give a reason, whatever the damage.
                    EXPECT_FALSE(n.empty());
                    EXPECT_FALSE(why.empty());
                });
            // The parts read from one damaged input may total at most 8 MiB.
            EXPECT_LE(seen, 8u << 20);
        }
    }
}
