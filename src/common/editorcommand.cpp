#include "common/editorcommand.h"

namespace vx {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Replaces %f, %l and %% in one word; records which of %f and %l it held.
std::string substitute(const std::string &word, const std::string &path, const std::string &line,
                       bool &sawFile, bool &sawLine)
{
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '%' && i + 1 < word.size()) {
            const char code = word[i + 1];
            if (code == 'f') {
                out += path;
                sawFile = true;
                ++i;
                continue;
            }
            if (code == 'l') {
                out += line;
                sawLine = true;
                ++i;
                continue;
            }
            if (code == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += word[i];
    }
    return out;
}

} // namespace

std::optional<std::vector<std::string>> splitCommandWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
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
    if (!words || words->empty())
        return std::nullopt;
    const std::string lineText = std::to_string(line);
    bool sawFile = false;
    bool sawLine = false;
    ProgramCall call;
    call.program = substitute(words->front(), path, lineText, sawFile, sawLine);
    for (size_t i = 1; i < words->size(); ++i)
        call.arguments.push_back(substitute((*words)[i], path, lineText, sawFile, sawLine));
    if (!sawFile) {
        call.arguments.push_back(path);
        if (!sawLine)
            call.arguments.push_back("/" + lineText);
    }
    return call;
}

std::string commandLineText(const ProgramCall &call)
{
    const auto quoted = [](const std::string &word) {
        const bool plain = !word.empty()
                           && word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                     "0123456789+-_./:=%,@")
                                  == std::string::npos;
        if (plain)
            return word;
        std::string out = "'";
        for (char c : word) {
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
