/*
 * These tests check the name-mask matchers against fixed tables and against a regular-expression
 * reference. MatchMask matches one mask, where "*" is any run and "?" one byte. MatchMaskList
 * tries each ";"-ended entry and treats an entry of exactly "*.*" as matching all. SingleMask
 * reduces a list to one mask, and nameMatchesMasks folds case and adds the final ";". A seeded
 * random run compares both matchers with the reference on inputs full of stars, dots and question
 * marks.
 */
#include "common/masks.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace {

// The obvious matcher: a mask becomes a regular expression, "*" any run, "?" one byte.
bool referenceMask(const std::string &name, const std::string &mask)
{
    // An empty mask matches nothing, as MatchMask is expected to.
    if (mask.empty())
        return false;
    std::string pattern;
    for (char c : mask) {
        // "[\s\S]" matches any byte, including line breaks, where "." would not.
        if (c == '*')
            pattern += "[\\s\\S]*";
        else if (c == '?')
            pattern += "[\\s\\S]";
        else
            pattern += std::string("\\x") + "0123456789abcdef"[(static_cast<unsigned char>(c) >> 4)]
                       + "0123456789abcdef"[c & 15];
    }
    // regex_match requires the whole name to match, not just a part.
    return std::regex_match(name, std::regex(pattern));
}

// Entries end in ";" (text after the last one is no entry); an entry of exactly "*.*" takes all.
bool referenceList(const std::string &name, const std::string &list)
{
    size_t start = 0;
    // Each pass takes the text up to the next ";". For "*.C;B*.*;*.*;" the entries are "*.C",
    // "B*.*" and "*.*". The loop ends when no ";" follows, so text after the last one is never
    // tried.
    for (size_t semi; (semi = list.find(';', start)) != std::string::npos; start = semi + 1) {
        // Two ";" in a row give an empty mask, which never matches.
        const std::string mask = list.substr(start, semi - start);
        if (mask == "*.*" || referenceMask(name, mask))
            return true;
    }
    return false;
}

struct MaskCase
{
    const char *name;
    const char *list;
    bool matches;
};

// Names and lists as the scanners pass them: upper-cased, lists ending in ";".
const MaskCase kListCases[] = {
    {"README", "*.*;", true},
    {"README", "*.C;*.*;", true},
    {"README", "A*.*;", false},
    {"MAIN.C", "*.C;*.H;", true},
    {"MAIN.H", "*.C;*.H;", true},
    {"MAIN.CPP", "*.C;*.H;", false},
    {"MAIN.C", "*.C;;", true},
    {"MAIN.H", "*.C;;", false},
    {"MAIN.C", "*.C", false}, // no ";": no mask at all
    {"MAIN.C", ";", false},
    {"MAIN.C", ";*.C;", true},
    {"JQUERY.MIN.JS", "*.JS;", true},
    {"A.B.C", "*.C;", true},
    {"A.C.TXT", "*.C;", false},
    // "*.*" counts in every position, also after an entry that contains it.
    {"A", "B*.*;*.*;", true},
    {"A", "*.C;B*.*;*.*;", true},
    {"A", "*.*X;*.*;", true},
    {"A", "B*.*;", false},
    // An entry that only begins with "*.*" is an ordinary mask.
    {"A", "*.*X;", false},
    {"A.X", "*.*X;", true},
    {"AX", "*.*X;", false},
    {"A", "*.*.BAK;", false},
    {"A.B.BAK", "*.*.BAK;", true},
    {"A", "*.*K;", false},
    {"A", "X;*.**;", false},
    {"A.B", "*.**;", true},
};

TEST(MatchMaskList, Table)
{
    for (const auto &c : kListCases) {
        // Both the matcher and the reference are checked against the table, so an error in the
        // reference shows up too.
        EXPECT_EQ(MatchMaskList(c.name, c.list), c.matches) << c.name << " ~ " << c.list;
        EXPECT_EQ(referenceList(c.name, c.list), c.matches)
            << "reference: " << c.name << " ~ " << c.list;
    }
}

const MaskCase kMaskCases[] = {
    {"AB.C", "??.C", true},
    {"A.C", "??.C", false},
    {"ABC.C", "??.C", false},
    {"ANY", "*", true},
    {"ABC", "*C", true},
    {"ACC", "*C", true},
    {"AXB", "A*B", true},
    {"AXYB", "A*B", true},
    {"AB", "A*B", true},
    {"AXBC", "A*B", false},
    {"A", "A*", true},
    {"A", "", false},
    {"ABAB", "*AB", true},
    {"AB", "*A?B", false},
    {"AAB", "*A?B", true},
    {"XAYB", "*A?B", true},
    {"A", "A**", true},
    {"AB", "?", false},
    {"MAIN.C", "MAIN.C", true},
    {"MAIN.C", "main.c", false}, // the matcher compares bytes; callers
                                 // upper-case
    // Names may hold "*" and "?": the mask's "*" still stands for any run facing them.
    {"ST*R", "ST*", true},
    {"S*XR", "S*R", true},
    {"S*R", "S*R", true},
    {"A*", "A*", true},
    {"**", "*", true},
    {"*", "?", true},
    {"A?", "A?", true},
    {"A?B", "A*B", true},
    {"ST*", "ST?R", false},
    {"*A*", "*A", false},
    {"*A*", "**A**", true},
    {"X*Y*Z", "X*Z", true},
};

TEST(MatchMask, Table)
{
    for (const auto &c : kMaskCases) {
        EXPECT_EQ(MatchMask(c.name, c.list), c.matches) << c.name << " ~ " << c.list;
        EXPECT_EQ(referenceMask(c.name, c.list), c.matches)
            << "reference: " << c.name << " ~ " << c.list;
    }
}

// Random names and lists over a small alphabet, so stars, dots and question marks meet often.
TEST(MatchMaskList, AgreesWithTheReferenceOnRandomNamesAndLists)
{
    // A fixed seed makes every run draw the same inputs, so a failure can be repeated.
    std::mt19937 rng(20261216);
    const std::string nameBytes = "AB.*?";
    const std::string maskBytes = "AB.*?;";
    auto randomText = [&](const std::string &alphabet, int maxLength) {
        std::string text(std::uniform_int_distribution<int>(0, maxLength)(rng), ' ');
        for (char &c : text)
            c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        return text;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string name = randomText(nameBytes, 6);
        std::string list = randomText(maskBytes, 9);
        // Every third list gets "*.*" inserted at a random place. It may land inside another
        // entry, which tests the rule that only an exact "*.*" entry takes all.
        if (i % 3 == 0)
            list.insert(std::uniform_int_distribution<size_t>(0, list.size())(rng), "*.*");
        // ASSERT stops at the first disagreement and prints both inputs.
        ASSERT_EQ(MatchMaskList(name, list), referenceList(name, list))
            << "'" << name << "' ~ '" << list << "'";
        const std::string mask = randomText(nameBytes, 6);
        ASSERT_EQ(MatchMask(name, mask), referenceMask(name, mask))
            << "'" << name << "' ~ '" << mask << "'";
    }
}

TEST(SingleMask, Table)
{
    struct Case
    {
        const char *list;
        bool single;
        const char *mask;
    } const cases[] = {
        {"*.C", true, "*.C"},   {"*.C;", true, "*.C"}, {"*.C;*.H", false, "*.*"},
        {";*.C", false, "*.*"}, {";", true, ""},       {"*.C;*.H;", false, "*.*"},
    };
    for (const auto &c : cases) {
        // In these cases one entry, with or without its ";", is single with that mask. More than
        // one entry, or a leading empty entry, gives false with "*.*", and ";" alone gives single
        // with an empty mask.
        const auto r = SingleMask(c.list);
        EXPECT_EQ(r.single, c.single) << c.list;
        EXPECT_EQ(r.mask, c.mask) << c.list;
    }
}

TEST(NameMatchesMasks, FoldsAsciiCaseAndAddsTheSemicolon)
{
    // "main.c" matches "*.C" because case is folded. "*.C" needs no final ";" here, unlike in
    // MatchMaskList.
    EXPECT_TRUE(nameMatchesMasks("main.c", "*.C"));
    EXPECT_TRUE(nameMatchesMasks("MAIN.C", "*.c;*.h"));
    EXPECT_FALSE(nameMatchesMasks("main.cpp", "*.c;*.h"));
    EXPECT_TRUE(nameMatchesMasks("Makefile", "*.*"));
}

} // namespace
