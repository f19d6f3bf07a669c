#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The words of a command line as a POSIX shell splits them, without any expansion: blanks
// separate words; '...' keeps everything literally; "..." keeps everything but \ before
// " \ $ ` and a line break; a \ outside quotes keeps the next character. Nothing when a
// quote is left open or the text ends in a lone backslash.
std::optional<std::vector<std::string>> splitCommandWords(std::string_view text);

// A program and the arguments to start it with, never through a shell.
struct ProgramCall
{
    std::string program;
    std::vector<std::string> arguments;
};

// The call for the Editor setting on one file and line. The template is split into words
// first, then %f becomes the path and %l the line in every word (%% is a lone %), so a path
// with blanks or quotes stays one argument. Without %f the path is appended as the last
// argument; a template without %l gets no line. A line of 0 or less means no line (a file-name
// page): the words that only give it go ("+%l", "-l %l", "--line=%l") and "%f:%l" gives the
// path alone. Nothing for a template without words or with an open quote.
std::optional<ProgramCall> editorCall(std::string_view commandTemplate, const std::string &path,
                                      int line);

// The command as one line for a notice, each word quoted where a shell would need it.
std::string commandLineText(const ProgramCall &call);

} // namespace vx
