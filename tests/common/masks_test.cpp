#include "common/masks.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char *name;
    const char *list;
    bool matches;
};

// Names and lists as the scanners pass them: upper-cased, lists ending in ";".
const MaskCase kListCases[] = {
    {"README", "*.*;", true},         {"README", "*.C;*.*;", true},
    {"README", "A*.*;", false},       {"MAIN.C", "*.C;*.H;", true},
    {"MAIN.H", "*.C;*.H;", true},     {"MAIN.CPP", "*.C;*.H;", false},
    {"MAIN.C", "*.C;;", true},        {"MAIN.H", "*.C;;", false},
    {"MAIN.C", "*.C", false}, // no ";": no mask at all
    {"MAIN.C", ";", false},           {"MAIN.C", ";*.C;", true},
    {"JQUERY.MIN.JS", "*.JS;", true}, {"A.B.C", "*.C;", true},
    {"A.C.TXT", "*.C;", false},
};

TEST(MatchMaskList, Table)
{
    for (const auto &c : kListCases)
        EXPECT_EQ(MatchMaskList(c.name, c.list), c.matches) << c.name << " ~ " << c.list;
}

const MaskCase kMaskCases[] = {
    {"AB.C", "??.C", true},     {"A.C", "??.C", false},      {"ABC.C", "??.C", false},
    {"ANY", "*", true},         {"ABC", "*C", true},         {"ACC", "*C", true},
    {"AXB", "A*B", true},       {"AXYB", "A*B", true},       {"AB", "A*B", true},
    {"AXBC", "A*B", false},     {"A", "A*", true},           {"A", "", false},
    {"ABAB", "*AB", true},      {"AB", "*A?B", false},       {"AAB", "*A?B", true},
    {"XAYB", "*A?B", true},     {"A", "A**", true},          {"AB", "?", false},
    {"MAIN.C", "MAIN.C", true}, {"MAIN.C", "main.c", false}, // the matcher compares bytes; callers
                                                             // upper-case
};

TEST(MatchMask, Table)
{
    for (const auto &c : kMaskCases)
        EXPECT_EQ(MatchMask(c.name, c.list), c.matches) << c.name << " ~ " << c.list;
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
        const auto r = SingleMask(c.list);
        EXPECT_EQ(r.single, c.single) << c.list;
        EXPECT_EQ(r.mask, c.mask) << c.list;
    }
}

TEST(NameMatchesMasks, FoldsAsciiCaseAndAddsTheSemicolon)
{
    EXPECT_TRUE(nameMatchesMasks("main.c", "*.C"));
    EXPECT_TRUE(nameMatchesMasks("MAIN.C", "*.c;*.h"));
    EXPECT_FALSE(nameMatchesMasks("main.cpp", "*.c;*.h"));
    EXPECT_TRUE(nameMatchesMasks("Makefile", "*.*"));
}

} // namespace
