// The Editor setting as a command template: split into words, then %f and %l filled in.
#include "common/editorcommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

} // namespace

// splitCommandWords follows shell quoting without any expansion and returns nullopt when a quote
// is left open or the text ends in a lone backslash.
TEST(EditorCommand, SplitsLikeAShell)
{
    struct Case
    {
        const char *name;
        const char *text;
        std::optional<Words> words;
    };
    const std::vector<Case> cases = {
        {"plain", "kate -l %l %f", Words{"kate", "-l", "%l", "%f"}},
        {"runs of blanks and tabs", "  a \t b  ", Words{"a", "b"}},
        {"empty", "", Words{}},
        {"only blanks", "   ", Words{}},
        {"double quotes keep blanks", R"("/opt/my editor/ed" %f)",
         Words{"/opt/my editor/ed", "%f"}},
        {"single quotes are literal", R"('a\b "c"' d)", Words{R"(a\b "c")", "d"}},
        {"escapes inside double quotes", R"("a\"b\\c\$d\x")", Words{R"(a"b\c$d\x)"}},
        {"backslash outside quotes", R"(a\ b c\'d)", Words{"a b", "c'd"}},
        {"quotes join with the word", R"(--file="x y"z)", Words{"--file=x yz"}},
        {"empty quoted word stays", R"(ed "" '')", Words{"ed", "", ""}},
        {"line continuation", "a\\\nb", Words{"ab"}},
        {"no expansion", "$HOME ~ *.c `x`", Words{"$HOME", "~", "*.c", "`x`"}},
        {"open double quote", R"(ed "%f)", std::nullopt},
        {"open single quote", "ed '%f", std::nullopt},
        {"lone backslash at the end", "ed \\", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::splitCommandWords(c.text), c.words) << c.name;
}

// editorCall splits the template first and fills %f with the path and %l with the line in one pass
// per word, so a path with blanks, quotes or "%l" is one argument and is never read again; %%
// gives a percent sign, unknown codes stay, and the path is added at the end when the template has
// no %f.
TEST(EditorCommand, FillsFileAndLineIntoTheWords)
{
    struct Case
    {
        const char *name;
        const char *commandTemplate;
        std::string path;
        int line;
        std::string program;
        Words arguments;
    };
    const std::string odd = R"(/home/a b/it's "x".txt)";
    const std::vector<Case> cases = {
        {"file and line", "kate -l %l %f", "/a/x.c", 17, "kate", {"-l", "17", "/a/x.c"}},
        {"joined in one word", "code -g %f:%l", "/a b/x.c", 3, "code", {"-g", "/a b/x.c:3"}},
        {"path with blanks and quotes", "gedit +%l %f", odd, 1, "gedit", {"+1", odd}},
        {"quoted in the template", R"(ed "%f")", odd, 9, "ed", {odd}},
        {"neither: the path alone appended",
         "mousepad",
         "/a b/x.txt",
         17,
         "mousepad",
         {"/a b/x.txt"}},
        {"neither, with options", "ed -w", "/x", 2, "ed", {"-w", "/x"}},
        {"line only: path appended", "ed --line=%l", "/x", 5, "ed", {"--line=5", "/x"}},
        {"file only: nothing appended", "xdg-open %f", "/x", 5, "xdg-open", {"/x"}},
        {"repeated", "ed %f %f %l%l", "/x", 4, "ed", {"/x", "/x", "44"}},
        {"percent escape", "ed 100%% %f", "/x", 1, "ed", {"100%", "/x"}},
        {"unknown code and trailing percent", "ed %q %f%", "/x", 1, "ed", {"%q", "/x%"}},
        {"a path holding %l is not read again", "ed %f", "/a%l", 7, "ed", {"/a%l"}},
        {"program from a quoted path", R"('/opt/my ed/run' %f)", "/x", 1, "/opt/my ed/run", {"/x"}},
    };
    for (const Case &c : cases) {
        const std::optional<vx::ProgramCall> call
            = vx::editorCall(c.commandTemplate, c.path, c.line);
        ASSERT_TRUE(call) << c.name;
        EXPECT_EQ(call->program, c.program) << c.name;
        EXPECT_EQ(call->arguments, c.arguments) << c.name;
    }
}

// A file-name page has no line: the editor gets the file alone, in every known editor's syntax.
TEST(EditorCommand, WithoutALineTheLineWordsGo)
{
    struct Case
    {
        const char *name;
        const char *commandTemplate;
        Words words; // program and arguments
    };
    const std::vector<Case> cases = {
        {"joined to the file", "code -g %f:%l", {"code", "-g", "/a:b/x.c"}},
        {"option and line word", "kate -l %l %f", {"kate", "/a:b/x.c"}},
        {"plus prefix", "gedit +%l %f", {"gedit", "/a:b/x.c"}},
        {"long option", "mousepad --line %l %f", {"mousepad", "/a:b/x.c"}},
        {"option with equals", "ed --line=%l %f", {"ed", "/a:b/x.c"}},
        {"other options stay", "ed -w +%l -n %f", {"ed", "-w", "-n", "/a:b/x.c"}},
        {"line before the file in one word", "ed %l:%f", {"ed", "/a:b/x.c"}},
        {"no file in the template", "ed +%l", {"ed", "/a:b/x.c"}},
        {"neither", "ed", {"ed", "/a:b/x.c"}},
        {"escaped percent is no line", "ed %%l %f", {"ed", "%l", "/a:b/x.c"}},
        {"file only", "xdg-open %f", {"xdg-open", "/a:b/x.c"}},
    };
    for (const Case &c : cases) {
        for (int line : {0, -1}) {
            const std::optional<vx::ProgramCall> call
                = vx::editorCall(c.commandTemplate, "/a:b/x.c", line);
            ASSERT_TRUE(call) << c.name;
            Words words{call->program};
            words.insert(words.end(), call->arguments.begin(), call->arguments.end());
            EXPECT_EQ(words, c.words) << c.name << ", line " << line;
        }
    }
}

TEST(EditorCommand, NoCallWithoutAProgram)
{
    // Empty or blank templates and unclosed quotes give no call.
    for (const char *bad : {"", "   ", "\"unclosed %f", "ed 'x"})
        EXPECT_FALSE(vx::editorCall(bad, "/x", 1)) << bad;
}

TEST(EditorCommand, CommandLineTextQuotesWhatAShellWouldSplit)
{
    const vx::ProgramCall call{"ed", {"+3", "/a b/it's.txt", ""}};
    // Words with blanks, quotes or no text are single-quoted, and a quote inside one is written as
    // '\'' so the shell split gives the word back.
    EXPECT_EQ(vx::commandLineText(call), R"(ed +3 '/a b/it'\''s.txt' '')");
    // The text splits back into the same words.
    const auto words = vx::splitCommandWords(vx::commandLineText(call));
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (Words{"ed", "+3", "/a b/it's.txt", ""}));
}
