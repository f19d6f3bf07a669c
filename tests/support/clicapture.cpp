/*
 * Runs the console front end in this process, with two temporary files standing in for its output
 * and error streams. It then reads both back into a CliResult. capture is shared by both entry
 * points, and lfLines splits the captured text into lines.
 */
#include "clicapture.h"

#include "cli/clirun.h"

#include <cstdio>

std::string drainFile(std::FILE *f)
{
    // Rewinds first, because the writer left the position at the end.
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

namespace {

template<typename Run>
CliResult capture(const Run &run)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    CliResult r;
    // Both streams are drained only after run returns, and drainFile closes them.
    r.status = run(out, err);
    r.out = drainFile(out);
    r.err = drainFile(err);
    return r;
}

} // namespace

CliResult runCliCaptured(const std::vector<std::string> &args)
{
    return capture([&](std::FILE *out, std::FILE *err) { return runCli(args, out, err); });
}

CliResult runDirectorySearchCaptured(const SearchRequest &request)
{
    return capture(
        [&](std::FILE *out, std::FILE *err) { return runDirectorySearch(request, out, err); });
}

std::vector<std::string> lfLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last LF is never pushed.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}
