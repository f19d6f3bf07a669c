/*
 * Tests the console's search inside documents and archives. The cases cover how the switches fill
 * the request, what a search of documents, archives and nested archives prints, how encrypted
 * members and damaged files are reported, that output is unchanged when the switch is off, and
 * that an indexed project gives what the tree walk gives. Each test builds a temporary tree and
 * runs the console through runCliCaptured. It splits standard output into lines and mostly
 * compares the blocks that lie between the description line and the two closing lines.
 */
#include "cli/clioptions.h"
#include "clicapture.h"
#include "documentfixtures.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

namespace {

using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

// The lines between the description line and the summary and time lines.
Lines blocks(const Lines &out)
{
    // With fewer than three lines there is no block to keep, so the result is empty; from five
    // lines only indices 1 and 2 are kept.
    return out.size() < 3 ? Lines() : Lines(out.begin() + 1, out.end() - 2);
}

// Forty dashes close each file's block, after its found line.
const std::string kSep(40, '-');

// Builds the line that ends each file's block; the space before the closing quote and the double
// spaces around the count are part of the expected text.
std::string found(const std::string &text, int times)
{
    return "Found \"" + text + " \"  " + std::to_string(times) + "  times.";
}

// Every kind of document and archive, each holding "needle" somewhere.
TempTree makeDocumentTree()
{
    using fixtures::archive;
    // The word sits on a known line or page in each fixture: the epub's second part, the PDF's
    // second and third pages, and the second line of the md member. outer.zip nests a zip to test
    // nested paths, and e.zip holds its member encrypted.
    return TempTree(TempTree::Entries{
        {"notes.txt", "a needle here\n"},
        {"r.docx", fixtures::docx({"First paragraph", "the Needle in Word"})},
        {"r.odt", fixtures::odt({"Title", "needles in OpenDocument"})},
        {"b.epub", fixtures::epub({{"one"}, {"needle in a book"}})},
        {"p.pdf",
         fixtures::pdf({{"Page one"}, {"Page two with the needle"}, {"Page three needle"}})},
        {"t.zip", archive("zip", {{"a.txt", "zip needle\n"}, {"dir/b.md", "x\nneedle md\n"}})},
        {"t.tar.gz", archive("tar.gz", {{"c.txt", "tgz needle\n"}})},
        {"t.tar.zst", archive("tar.zst", {{"d.txt", "zst needle\n"}})},
        {"outer.zip",
         archive("zip", {{"in/inner.zip", archive("zip", {{"e.txt", "nested needle\n"}})}})},
        {"e.zip", archive("zip-encrypted", {{"s.txt", "secret needle"}})},
    });
}

} // namespace

TEST(CliDocuments, SwitchesFillTheRequest)
{
    // Each case lists the switches given before TEXT and DIR, and the two reader flags they should
    // set; -z sets both.
    const struct
    {
        Args args;
        bool documents, archives;
    } cases[] = {
        {{}, false, false},
        {{"--documents"}, true, false},
        {{"--archives"}, false, true},
        {{"-z"}, true, true},
        {{"--documents", "--archives"}, true, true},
    };
    for (const auto &c : cases) {
        Args args = c.args;
        // TEXT and DIR are appended so that parsing has its required operands and no error hides
        // the flags.
        args.insert(args.end(), {"text", "dir"});
        const CliOptions o = parseCliArguments(args);
        ASSERT_EQ(o.error, "");
        // args[0] names the switch in a failure message; in the empty case it is the text itself.
        EXPECT_EQ(o.request.readers.documents, c.documents) << args[0];
        EXPECT_EQ(o.request.readers.archives, c.archives) << args[0];
    }
}

// One tree of documents and archives through the console: parts named file//member, a PDF's
// hit lines with their pages, case and whole-word modes, masks on members' names.
TEST(CliDocuments, SearchesInsideDocumentsAndArchives)
{
    const TempTree tree = makeDocumentTree();
    // A member's path joins the archive's path and the member's name with //, so
    // p("outer.zip//in/inner.zip//e.txt") names a member of a nested zip.
    const auto p = [&](const std::string &rel) {
        return tree.path(rel);
    };
    // In the case-sensitive run r.docx is absent because it holds "Needle". With -i -w r.docx
    // appears and r.odt drops out, since "needles" is not a whole word. Expected blocks are listed
    // in name order, and the comparison is exact.
    const struct Case
    {
        const char *label;
        Args args;
        std::string masks;
        Lines expected; // with a PDF's hit lines left out: they are checked apart
        // Number of hit lines expected in the PDF's block; zero means the PDF must print no block
        // at all.
        int pdfHits;
    } cases[] = {
        {"case-sensitive, every kind",
         {"-z", "needle"},
         "*.*",
         {p("b.epub"),
          "   (2): needle in a book",
          found("needle", 1),
          kSep,
          p("notes.txt"),
          "   (1): a needle here",
          found("needle", 1),
          kSep,
          p("outer.zip//in/inner.zip//e.txt"),
          "   (1): nested needle",
          found("needle", 1),
          kSep,
          p("r.odt"),
          "   (2): needles in OpenDocument",
          found("needle", 1),
          kSep,
          p("t.tar.gz//c.txt"),
          "   (1): tgz needle",
          found("needle", 1),
          kSep,
          p("t.tar.zst//d.txt"),
          "   (1): zst needle",
          found("needle", 1),
          kSep,
          p("t.zip//a.txt"),
          "   (1): zip needle",
          found("needle", 1),
          kSep,
          p("t.zip//dir/b.md"),
          "   (2): needle md",
          found("needle", 1),
          kSep},
         2},
        {"ignoring case, whole words",
         {"-z", "-i", "-w", "NEEDLE"},
         "*.*",
         {p("b.epub"),
          "   (2): needle in a book",
          found("needle", 1),
          kSep,
          p("notes.txt"),
          "   (1): a needle here",
          found("needle", 1),
          kSep,
          p("outer.zip//in/inner.zip//e.txt"),
          "   (1): nested needle",
          found("needle", 1),
          kSep,
          p("r.docx"),
          "   (2): the Needle in Word",
          found("needle", 1),
          kSep,
          p("t.tar.gz//c.txt"),
          "   (1): tgz needle",
          found("needle", 1),
          kSep,
          p("t.tar.zst//d.txt"),
          "   (1): zst needle",
          found("needle", 1),
          kSep,
          p("t.zip//a.txt"),
          "   (1): zip needle",
          found("needle", 1),
          kSep,
          p("t.zip//dir/b.md"),
          "   (2): needle md",
          found("needle", 1),
          kSep},
         2},
        {"a mask picks members",
         {"-z", "needle"},
         "*.md",
         {p("t.zip//dir/b.md"), "   (2): needle md", found("needle", 1), kSep},
         0},
        {"an archive's own name gives all its members",
         {"--archives", "needle"},
         "t.zip",
         {p("t.zip//a.txt"), "   (1): zip needle", found("needle", 1), kSep, p("t.zip//dir/b.md"),
          "   (2): needle md", found("needle", 1), kSep},
         0},
        {"documents only",
         {"--documents", "needle"},
         "*.pdf;*.odt;*.epub",
         {p("b.epub"), "   (2): needle in a book", found("needle", 1), kSep, p("r.odt"),
          "   (2): needles in OpenDocument", found("needle", 1), kSep},
         2},
    };
    for (const Case &c : cases) {
        // Labels any failure in this loop with the case it came from.
        SCOPED_TRACE(c.label);
        Args args = c.args;
        // The root and the masks go last, as DIR and the mask list.
        args.insert(args.end(), {tree.root(), c.masks});
        const CliResult r = runCliCaptured(args);
        Lines out = blocks(lfLines(r.out));
        // The PDF's block: its hit lines give the line of the document's text and the page.
        Lines pdf;
        // The PDF's block is cut out from its path line through the next separator. The rest can
        // then be compared exactly, while the PDF's hit lines, whose text line numbers are not
        // fixed here, are matched by pattern.
        const auto at = std::find(out.begin(), out.end(), p("p.pdf"));
        if (at != out.end()) {
            const auto end = std::find(at, out.end(), kSep);
            pdf.assign(at, end + 1);
            out.erase(at, end + 1);
        }
        EXPECT_EQ(out, c.expected);
        if (c.pdfHits == 0) {
            EXPECT_TRUE(pdf.empty());
            continue;
        }
        // A PDF block is its path line, one line per hit, the found line and the separator; two
        // hits give five lines.
        ASSERT_EQ(pdf.size(), size_t(c.pdfHits) + 3);
        // \d+ accepts any text line number, but the page mark must match. Page one holds no
        // needle, so the hits sit at indices 1 and 2.
        EXPECT_TRUE(std::regex_match(
            pdf[1], std::regex(R"(   \(\d+\): \[p\. 2\] Page two with the needle)")))
            << pdf[1];
        EXPECT_TRUE(
            std::regex_match(pdf[2], std::regex(R"(   \(\d+\): \[p\. 3\] Page three needle)")))
            << pdf[2];
    }
}

// What cannot be read is named on standard error and makes the status 2, as an unreadable file.
TEST(CliDocuments, EncryptedMembersAndDamagedFilesAreNamed)
{
    // An encrypted zip member, a docx cut to its first 40 bytes, and one readable file.
    TempTree tree({{"e.zip", fixtures::archive("zip-encrypted", {{"s.txt", "secret needle"}})},
                   {"cut.docx", fixtures::docx({"needle"}).substr(0, 40)},
                   {"ok.txt", "needle\n"}});
    // -z makes the zip and the docx be opened as an archive and a document rather than read as
    // bytes.
    const CliResult r = runCliCaptured({"-z", "needle", tree.root()});
    // The status is 2 even though ok.txt has a match.
    EXPECT_EQ(r.status, 2);
    // Each message starts with the program's name; the encrypted member is named by its
    // file//member path.
    EXPECT_NE(r.err.find("vexlorin-cli: " + tree.path("e.zip//s.txt") + ": encrypted\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vexlorin-cli: " + tree.path("cut.docx") + ": not a readable document"),
              std::string::npos)
        << r.err;
    // What could be read is still searched and printed.
    EXPECT_EQ(blocks(lfLines(r.out)),
              (Lines{tree.path("ok.txt"), "   (1): needle", found("needle", 1), kSep}));
}

// Off, the switch changes nothing: documents and archives are searched as bytes, and where
// there are none, turning it on changes only the description's marks.
TEST(CliDocuments, WithoutTheSwitchFilesAreSearchedAsBytes)
{
    // A stored zip keeps its member's text uncompressed, so a byte search of the zip file itself
    // has a hit.
    const std::string stored = fixtures::archive("zip-stored", {{"a.txt", "zip needle\n"}});
    TempTree tree({{"notes.txt", "a needle here\n"}, {"s.zip", stored}, {"sub/x.c", "needle;\n"}});
    const CliResult off = runCliCaptured({"-r", "needle", tree.root()});
    const Lines lines = lfLines(off.out);
    ASSERT_GE(lines.size(), 3u);
    // The description line gives the text, the root joined to the default mask, and the marks for
    // the case, subdirs and bytes encoding.
    EXPECT_EQ(lines[0], "needle in " + tree.root() + "*.*  [case] [subdirs] [encoding: bytes]");
    // The zip is a file of bytes like any other: its block is the one a search of it alone
    // gives.
    const CliResult zipAlone = runCliCaptured({"needle", tree.root(), "s.zip"});
    const Lines zipLines = blocks(lfLines(zipAlone.out));
    ASSERT_FALSE(zipLines.empty());
    EXPECT_EQ(zipLines[0], tree.path("s.zip"));
    const Lines offBlocks = blocks(lines);
    // The zip's block must appear as one contiguous run among the blocks of the whole-tree search.
    EXPECT_NE(std::search(offBlocks.begin(), offBlocks.end(), zipLines.begin(), zipLines.end()),
              offBlocks.end());
    // No file//member path may appear when the switch is off.
    for (const auto &line : offBlocks)
        EXPECT_EQ(line.find(".zip//"), std::string::npos) << line;

    // A tree without documents or archives, where -z may change nothing but the marks.
    TempTree plain({{"notes.txt", "a needle here\n"}, {"sub/x.c", "needle;\n"}});
    const Lines plainOff = lfLines(runCliCaptured({"-r", "needle", plain.root()}).out);
    const Lines plainOn = lfLines(runCliCaptured({"-r", "-z", "needle", plain.root()}).out);
    ASSERT_EQ(plainOff.size(), plainOn.size());
    EXPECT_EQ(plainOn[0], plainOff[0] + " [documents] [archives]");
    EXPECT_EQ(blocks(plainOn), blocks(plainOff));
}

// A project made with -z indexes the trigrams of the text inside documents and archives too
// (the index's second version holds a file's bytes only, and is made without it, as reading
// that text costs far more than the bytes): a search of either indexed project gives, line for
// line, what the walk of the tree gives.
TEST(CliDocuments, IndexedProjectsFindTheTextInside)
{
    TempTree home;
    // The prior value is kept so that it can be restored at the end.
    const char *const was = std::getenv("VEXLORIN_HOME");
    const std::string saved = was ? was : "";
    ::setenv("VEXLORIN_HOME", home.root().c_str(), 1);
    const TempTree tree = makeDocumentTree();
    // other.zip holds no needle; the "--archives -i nothing" search finds text only inside it.
    tree.write("other.zip", fixtures::archive("zip", {{"x.txt", "nothing to find\n"}}));
    // Each round pairs the making options with the magic the index file should start with:
    // VXINDEX3 when made with -z, VXINDEX2 without it.
    for (const auto &[make, version] :
         {std::pair{Args{"--index", "-z"}, "VXINDEX3"}, std::pair{Args{"--index"}, "VXINDEX2"}}) {
        std::filesystem::remove_all(home.root() + "/project"); // made anew each round
        Args makeArgs{"--make-project", "docs", tree.root(), "*.*"};
        makeArgs.insert(makeArgs.end(), make.begin(), make.end());
        ASSERT_EQ(runCliCaptured(makeArgs).status, 0);
        // The index file's first eight bytes hold its version magic.
        std::ifstream indexFile(home.root() + "/project/docs.vxk", std::ios::binary);
        std::string magic(8, '\0');
        indexFile.read(magic.data(), 8);
        EXPECT_EQ(magic, version);
        // A project search adds this mark to the description line, so it is removed before
        // comparing.
        const std::string mark = " [project: docs]";
        for (const Args &search :
             {Args{"-z", "needle"}, Args{"-z", "-i", "-w", "NEEDLE"},
              Args{"--archives", "-i", "nothing"}, Args{"--documents", "Page"}}) {
            Args walk = search;
            walk.push_back(tree.root());
            Args indexed = search;
            indexed.insert(indexed.end(), {"-p", "docs", tree.root()});
            const CliResult w = runCliCaptured(walk);
            const CliResult p = runCliCaptured(indexed);
            Lines walkLines = lfLines(w.out), projectLines = lfLines(p.out);
            ASSERT_GE(projectLines.size(), 3u);
            const size_t at = projectLines[0].find(mark);
            ASSERT_NE(at, std::string::npos) << projectLines[0];
            projectLines[0].erase(at, mark.size());
            // The last line, the time line, differs between runs and is dropped from both.
            walkLines.pop_back();
            projectLines.pop_back();
            // search[1] names the case in a failure message.
            EXPECT_EQ(projectLines, walkLines) << search[1];
            EXPECT_EQ(p.err, w.err);
            EXPECT_EQ(p.status, w.status);
        }
    }
    // Restores VEXLORIN_HOME, or removes it if it was not set before.
    if (was)
        ::setenv("VEXLORIN_HOME", saved.c_str(), 1);
    else
        ::unsetenv("VEXLORIN_HOME");
}
