#include "cli/clirun.h"

#include "cli/clioptions.h"
#include "cli/consolehost.h"
#include "common/searchtexts.h"
#include "engine/dirsearch.h"

#include <chrono>
#include <sys/stat.h>

namespace {

bool isDirectory(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string checkSearchRequest(const SearchRequest &request)
{
    const TSearchOption &o = request.option;
    if (o.SearchText.empty())
        return "the search text is empty";
    if (o.SearchText.find_first_of("\r\n") != std::string::npos)
        return "the search text must be one line";
    if (o.SearchPath.empty())
        return "the directory is empty";
    if (!isDirectory(o.SearchPath))
        return "\"" + o.SearchPath + "\" is not an existing directory";
    if (o.SearchExt.empty())
        return "the file masks are empty";
    return {};
}

int runDirectorySearch(const SearchRequest &request, std::FILE *out, std::FILE *err)
{
    ConsoleHost host(out, err, request.option.DisplayInfoLevel);
    host.writeLine(descriptionLine(request.option, request.kind));
    const int64_t start = nowMs();
    {
        TDirThread scanner(host, request);
        scanner.Start();
        scanner.WaitFor();
    }
    const int64_t found = host.foundCount();
    host.writeLine(searchSummaryLine(request.option.SearchText, found));
    host.writeLine(searchTimeLine(nowMs() - start));
    if (host.writeFailed()) {
        std::fputs("vexlorin-cli: cannot write the result\n", err);
        return CliError;
    }
    return found > 0 ? CliFound : CliNothingFound;
}

int runCli(const std::vector<std::string> &args, std::FILE *out, std::FILE *err)
{
    const CliOptions options = parseCliArguments(args);
    if (options.help) {
        std::fputs(kCliUsage, out);
        return CliFound;
    }
    if (!options.error.empty()) {
        std::fprintf(err, "vexlorin-cli: %s\nTry 'vexlorin-cli --help'.\n", options.error.c_str());
        return CliError;
    }
    if (const std::string problem = checkSearchRequest(options.request); !problem.empty()) {
        std::fprintf(err, "vexlorin-cli: %s\n", problem.c_str());
        return CliError;
    }
    return runDirectorySearch(options.request, out, err);
}
