/*
 * Turns an editor command template into a program call that is started without a shell.
 * splitCommandWords breaks the template into words the way a POSIX shell would. substitute fills
 * %f, %l and %% inside each word. editorCall then drops the words that only carried a missing line
 * and builds the ProgramCall. The path goes in after splitting, so blanks or quotes in it never
 * split or end a word. commandLineText goes the other way: it joins a call back into one
 * shell-quoted line for display.
 */
#include "common/editorcommand.h"

#include <iterator>

namespace vx {

namespace {

// Only these four characters separate words; any other whitespace, such as a form feed, stays
// inside a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What one template word held and became.
struct Filled
{
    std::string text;
    // Set when %f appeared, so editorCall knows the path is already placed and need not append it.
    bool sawFile = false;
    // Set when %l appeared, even when it filled in nothing.
    bool sawLine = false;
};

// Replaces %f, %l and %% in one word. Without a line (line empty), %l goes together with the
// separators the template put before it ("%f:%l" becomes the path alone).
Filled substitute(const std::string &word, const std::string &path, const std::string &line)
{
    Filled out;
    size_t literalStart = 0; // what follows the last substitution came from the template
    // Set right after an empty %l, so the separators that follow it are skipped too. With
    // "%f:%l:", path "a" and no line, the text ends as "a".
    bool afterDroppedLine = false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (afterDroppedLine && std::string_view(":+=#,").find(word[i]) != std::string_view::npos)
            continue;
        afterDroppedLine = false;
        // A % at the end of the word, or before any other character, is kept as it stands,
        // together with that character.
        if (word[i] == '%' && i + 1 < word.size()) {
            const char code = word[i + 1];
            if (code == 'f') {
                out.text += path;
                literalStart = out.text.size();
                out.sawFile = true;
                ++i;
                continue;
            }
            if (code == 'l') {
                if (line.empty()) {
                    // Only separators written after the last substitution are stripped, so the
                    // path's own characters are never cut. With "%f:%l" and path "x:", the text
                    // "x::" shrinks only to "x:".
                    while (out.text.size() > literalStart
                           && std::string_view(":+=#,").find(out.text.back())
                                  != std::string_view::npos)
                        out.text.pop_back();
                }
                out.text += line;
                literalStart = out.text.size();
                afterDroppedLine = line.empty();
                out.sawLine = true;
                ++i;
                continue;
            }
            if (code == '%') {
                out.text += '%';
                ++i;
                continue;
            }
        }
        out.text += word[i];
    }
    return out;
}

} // namespace

std::optional<std::vector<std::string>> splitCommandWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    // Becomes true as soon as a quote or character starts a word, so '' on its own still gives one
    // empty word.
    bool inWord = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        const bool wasInWord = inWord;
        inWord = true;
        if (c == '\'') {
            // Single quotes have no escapes: the text up to the next ' is taken as is, and the
            // word goes on after it. So ab'c d'e is the one word "abc de".
            const size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            word.append(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '"') {
            ++i;
            for (;;) {
                if (i >= text.size())
                    return std::nullopt;
                const char d = text[i];
                if (d == '"') {
                    ++i;
                    break;
                }
                // A backslash before any other character stays, together with that character. A
                // backslash at the very end runs into the open-quote failure.
                if (d == '\\' && i + 1 < text.size()) {
                    const char next = text[i + 1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        word += next;
                        i += 2;
                        continue;
                    }
                    if (next == '\n') {
                        i += 2;
                        continue;
                    }
                }
                word += d;
                ++i;
            }
        } else if (c == '\\') {
            // A lone trailing backslash has nothing to escape, so the whole text is refused.
            if (i + 1 >= text.size())
                return std::nullopt;
            if (text[i + 1] != '\n')
                word += text[i + 1];
            else // a line continuation is no character
                inWord = wasInWord;
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::optional<ProgramCall> editorCall(std::string_view commandTemplate, const std::string &path,
                                      int line)
{
    const std::optional<std::vector<std::string>> words = splitCommandWords(commandTemplate);
    // An empty or all-blank template has no program to run.
    if (!words || words->empty())
        return std::nullopt;
    // A line of 0 or less becomes the empty string, which substitute treats as no line.
    const std::string lineText = line > 0 ? std::to_string(line) : std::string();
    bool sawFile = false;
    std::vector<std::string> filled;
    bool previousIsOption = false; // the last kept word is a bare option such as "-l"
    for (size_t i = 0; i < words->size(); ++i) {
        const std::string &word = (*words)[i];
        Filled f = substitute(word, path, lineText);
        sawFile = sawFile || f.sawFile;
        // The first word, the program, is never dropped. For "vim +%l" with no line, "+%l" goes.
        // For "x -l %l", "%l" goes and "-l" is popped as well.
        if (i > 0 && lineText.empty() && f.sawLine && !f.sawFile) {
            // Without a line, a word that only gave the line goes, and so does the option
            // that announced it ("-l %l", "--line %l").
            if (word == "%l" && previousIsOption)
                filled.pop_back();
            previousIsOption = false;
            continue;
        }
        // Any later template word that starts with '-', has no '=' and no placeholder counts as a
        // bare option. So "--wait %l" also drops "--wait".
        previousIsOption = i > 0 && !f.sawFile && !f.sawLine && word.starts_with('-')
                           && word.find('=') == std::string::npos;
        filled.push_back(std::move(f.text));
    }
    ProgramCall call;
    // filled is never empty here, because the first word is always kept.
    call.program = std::move(filled.front());
    call.arguments.assign(std::make_move_iterator(filled.begin() + 1),
                          std::make_move_iterator(filled.end()));
    // With no %f anywhere, "code -g" becomes the call code -g path.
    if (!sawFile)
        call.arguments.push_back(path);
    return call;
}

std::string commandLineText(const ProgramCall &call)
{
    const auto quoted = [](const std::string &word) {
        // A word made only of these characters needs no quotes. An empty word is always quoted, so
        // it still shows as an argument.
        const bool plain = !word.empty()
                           && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     "0123456789+-_./:=%,@")
                                  == std::string::npos;
        if (plain)
            return word;
        std::string out = "'";
        for (char c : word) {
            // Inside single quotes nothing escapes, so each ' closes the quote, adds an escaped
            // quote and reopens it: it's becomes 'it'\''s'.
            if (c == '\'')
                out += "'\\''";
            else
                out += c;
        }
        return out + "'";
    };
    std::string text = quoted(call.program);
    for (const std::string &argument : call.arguments)
        text += ' ' + quoted(argument);
    return text;
}

} // namespace vx
