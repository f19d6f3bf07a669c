/*
 * These tests check IniFile reading and writing and vx::writeLinesCrLf. Sections and keys are
 * found regardless of case, and values are trimmed across CR, LF and CRLF line ends. Writing keeps
 * unknown lines in their order, appends new keys to their section and new sections at the end, and
 * always emits CRLF. Failed writes must leave the old file intact and no temporary behind.
 */
#include "common/filewrite.h"
#include "common/inifile.h"

#include "temptree.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

TEST(IniFile, ReadsKeysAcrossLineEndsAndCase)
{
    // A lone "\r" ends a line as well, so "SubDir=" after "word=1\r" is a key of its own.
    const IniFile ini = IniFile::fromBytes("[Setup]\r\nEditor = vi %f \r\n"
                                           "[option1]\nword=1\rSubDir=\n");
    // The value's trailing space is trimmed, giving "vi %f".
    EXPECT_EQ(ini.value("setup", "EDITOR"), "vi %f");
    EXPECT_EQ(ini.value("Option1", "Word"), "1");
    // A key with nothing after "=" yields an empty string, unlike a missing key, which yields
    // nullopt.
    EXPECT_EQ(ini.value("Option1", "SubDir"), "");
    EXPECT_EQ(ini.value("Option1", "Missing"), std::nullopt);
    EXPECT_EQ(ini.value("Missing", "Word"), std::nullopt);
    EXPECT_EQ(ini.readString("Option1", "Missing", "dflt"), "dflt");
}

TEST(IniFile, KeysOutsideTheirSectionAreNotSeen)
{
    // "Word=1" comes before any section header, so no section sees it.
    const IniFile ini = IniFile::fromBytes("Word=1\n[A]\nx=1\n[B]\ny=2\n");
    EXPECT_EQ(ini.value("A", "Word"), std::nullopt);
    EXPECT_EQ(ini.value("A", "y"), std::nullopt);
    EXPECT_EQ(ini.value("B", "y"), "2");
}

TEST(IniFile, WritingKeepsUnknownLinesAndOrder)
{
    IniFile ini = IniFile::fromBytes("; note\n[Other]\nz=9\n\n[Setup]\nB=1\nA=2\n\n[Tail]\nq=\n");
    ini.writeString("Setup", "A", "new");
    ini.writeString("Setup", "C", "3");
    ini.writeString("Fresh", "K", "v");
    ini.writeString("Other", "Z", "10");
    // "Z" finds the existing "z" and keeps its spelling. "C" goes after "A" inside Setup, ahead of
    // the blank line. "Fresh" is appended after a blank line that separates it from Tail.
    EXPECT_EQ(ini.toBytes(), "; note\r\n[Other]\r\nz=10\r\n\r\n[Setup]\r\nB=1\r\nA=new\r\nC=3\r\n"
                             "\r\n[Tail]\r\nq=\r\n\r\n[Fresh]\r\nK=v\r\n");
}

TEST(IniFile, FreshFileHasSectionsInWritingOrder)
{
    IniFile ini;
    ini.writeString("One", "a", "1");
    ini.writeString("Two", "b", "");
    ini.writeString("One", "c", "3");
    // The later key "c" joins section One rather than starting a new section, and sections are
    // separated by a blank line.
    EXPECT_EQ(ini.toBytes(), "[One]\r\na=1\r\nc=3\r\n\r\n[Two]\r\nb=\r\n");
}

TEST(IniFile, ValueWithLineBreakIsCutSoNoKeyCanBeInjected)
{
    IniFile ini;
    ini.writeString("S", "S0", "abc\r\n[Setup]\r\nEditor=evil");
    // The value is cut at its first line break, so the text after it can never become a section or
    // key of its own.
    EXPECT_EQ(ini.toBytes(), "[S]\r\nS0=abc\r\n");
}

TEST(IniFile, ByteOrderMarkIsSkippedAndKept)
{
    const IniFile ini = IniFile::fromBytes("\xEF\xBB\xBF[MainForm]\nbtn2=Go\n");
    EXPECT_EQ(ini.value("MainForm", "btn2"), "Go");
    // The byte order mark was not part of the first section name when reading, and is written back
    // at the very start.
    EXPECT_EQ(ini.toBytes(), "\xEF\xBB\xBF[MainForm]\r\nbtn2=Go\r\n");
}

TEST(IniFile, SaveAndLoadRoundTrip)
{
    TempTree tree;
    IniFile ini;
    // Bytes outside ASCII must survive save and load unchanged.
    ini.writeString("Search", "S0", "\xE4\xB8\xAD\xE6\x96\x87 words");
    ASSERT_TRUE(ini.save(tree.path("x.ini")).ok());
    EXPECT_EQ(IniFile::load(tree.path("x.ini")).value("Search", "S0"),
              "\xE4\xB8\xAD\xE6\x96\x87 words");
    // A missing file loads as an empty IniFile rather than failing.
    EXPECT_EQ(IniFile::load(tree.path("missing.ini")).toBytes(), "");
}

TEST(FileWrite, FailedWriteKeepsTheOldFileAndReports)
{
    TempTree tree(TempTree::Entries{{"file.txt", "old contents"}});
    // A file-size limit makes the write fail half-way, for root too.
    rlimit saved{};
    // The current limits are saved so they can be restored right after the write, before any check
    // can end the test.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4;
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With it ignored,
    // the write fails and returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const IoResult r = vx::writeLinesCrLf(tree.path("file.txt"), {"new and longer contents"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(r.ok());
    // The result carries code 0 here, and errorText starts with that code.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.errorText().starts_with("Write ErrorCode: 0\r")) << r.errorText();
    EXPECT_EQ(readFileBytes(tree.path("file.txt")), "old contents");
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(tree.root()))
        ++entries;
    // Only file.txt remains in the folder, so the half-written temporary was removed.
    EXPECT_EQ(entries, 1);
}

TEST(FileWrite, MissingFolderIsReported)
{
    TempTree tree;
    const IoResult r = vx::writeLinesCrLf(tree.path("nodir/file.txt"), {"a"});
    EXPECT_FALSE(r.ok());
    // The error message names the path that could not be written.
    EXPECT_NE(r.message.find("nodir/file.txt"), std::string::npos);
}

TEST(FileWrite, ReplacesReadOnlyFileAndWritesCrLf)
{
    TempTree tree(TempTree::Entries{{"f.txt", "old"}});
    ::chmod(tree.path("f.txt").c_str(), 0444);
    // A read-only file (0444) is still replaced.
    ASSERT_TRUE(vx::writeLinesCrLf(tree.path("f.txt"), {"a", "", "b"}).ok());
    // Every line, the empty one too, ends in CRLF.
    EXPECT_EQ(readFileBytes(tree.path("f.txt")), "a\r\n\r\nb\r\n");
    // An empty list of lines gives an empty file.
    ASSERT_TRUE(vx::writeLinesCrLf(tree.path("f.txt"), {}).ok());
    EXPECT_EQ(readFileBytes(tree.path("f.txt")), "");
}

TEST(FileWrite, PlainFileNames)
{
    // "..", "." and anything with a slash are rejected, but "..." and names starting with a dot
    // are plain.
    for (const char *ok : {"a.vxi", "English.lng", "...", ".hidden"})
        EXPECT_TRUE(vx::isPlainFileName(ok)) << ok;
    for (const char *bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"})
        EXPECT_FALSE(vx::isPlainFileName(bad)) << bad;
}

TEST(FileWrite, FailedReplaceLeavesNoTemporaryFile)
{
    TempTree tree(TempTree::Entries{{"target/inside", "x"}});
    // The target is a folder holding a file, so replacing it must fail.
    const IoResult r = vx::writeLinesCrLf(tree.path("target"), {"a"});
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.errorText().starts_with("Write ErrorCode: 0\r")) << r.errorText();
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(tree.root()))
        ++entries;
    // Only the "target" folder remains: the temporary written before the failed replace is gone.
    EXPECT_EQ(entries, 1);
}
