/*
 * Turns the console's arguments into an exit status. runCli parses them, answers help and option
 * errors, and hands project making and updating off. Otherwise it checks the request, makes the
 * search path absolute, and then either replaces or runs runDirectorySearch. runDirectorySearch
 * picks one search host per run: JsonHost for JSON, KeepingHost when lines are to be kept,
 * otherwise the ConsoleHost itself. Every host writes through the same ConsoleHost, whose write
 * failure, unread count and found count decide the status. Kept lines are saved as a result file
 * by runCli once the search is over.
 */
#include "cli/clirun.h"

#include "cli/clioptions.h"
#include "cli/cliproject.h"
#include "cli/clireplace.h"
#include "cli/consolehost.h"
#include "cli/jsonhost.h"
#include "cli/keepinghost.h"
#include "cli/readerwatch.h"
#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/programdir.h"
#include "common/regexsyntax.h"
#include "common/requestcheck.h"
#include "common/searchtexts.h"
#include "engine/scannerfactory.h"
#include "history/requestidentity.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

// Steady clock, so only differences between two calls mean anything, and they cannot go backwards
// when the wall clock is changed.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::string requestProblemText(const SearchRequest &request, const std::string &projectDir)
{
    const TSearchOption &o = request.option;
    // Blanks and control bytes alone would read every file to find nothing: refused as the
    // window's search start refuses them.
    if (!o.SearchText.empty() && vx::trimControl(o.SearchText).empty())
        return "the search text is empty";
    // checkSearchRequest reports the first problem it finds; each kind maps to one console text.
    switch (checkSearchRequest(request, projectDir)) {
    case RequestProblem::None:
        return {};
    case RequestProblem::TextEmpty:
        return "the search text is empty";
    case RequestProblem::TextNotOneLine:
        return "the search text must be one line";
    case RequestProblem::PatternInvalid:
        // The fault is looked up again on the trimmed text; when none is returned, a default
        // RegexFault supplies the text after the colon.
        return "bad regular expression: "
               + regexFault(vx::trimControl(o.SearchText)).value_or(RegexFault{}).text();
    case RequestProblem::DirectoryEmpty:
        return "the directory is empty";
    case RequestProblem::DirectoryMissing:
        return "\"" + o.SearchPath + "\" is not an existing directory";
    case RequestProblem::MasksEmpty:
        return "the file masks are empty";
    case RequestProblem::ProjectMissing:
        return "there is no project " + o.ProjectName + " in " + projectDir;
    }
    // Reached only with a value outside the named enumerators, which counts as no problem.
    return {};
}

int runDirectorySearch(const SearchRequest &request, std::FILE *out, std::FILE *err,
                       const std::string &projectDir, std::vector<std::string> *kept, bool json,
                       const SummaryTexts &texts)
{
    ConsoleHost console(out, err, request.option.DisplayInfoLevel);
    KeepingHost keeping(console);
    JsonHost jsonHost(console, [&console] { return console.writeFailed(); });
    // JSON output never fills `kept`. Nulling it leaves KeepingHost unused and skips the copy at
    // the end.
    if (json)
        kept = nullptr;
    SearchHost &host = json   ? static_cast<SearchHost &>(jsonHost)
                       : kept ? static_cast<SearchHost &>(keeping)
                              : console;
    // In JSON mode the description, summary and time lines are not written at all. Otherwise each
    // one goes to `out` and joins KeepingHost's copy, so the copy keeps output order.
    const auto writeLine = [&](const std::string &line) {
        if (json)
            return;
        console.writeLine(line);
        keeping.keep(line);
    };
    writeLine(vx::requestDescription(request));
    // Taken after the description is written, so the time covers the scan and the final flush.
    const int64_t start = nowMs();
    // If even the description could not be written, no scan runs, the found count stays 0, and the
    // write failure decides the status.
    if (!console.writeFailed()) {
        const std::unique_ptr<TScanThread> scanner = makeScanner(host, request, projectDir);
        // A failed write stops the scan. The stop is cleared again before `scanner` goes out of
        // scope, because the lambda holds a reference to it.
        console.onWriteFailure([&scanner] { scanner->StopScan(); });
        scanner->Start();
        {
            // The watch lives only while WaitFor blocks. Its destructor joins the watching thread
            // before the stop is cleared, so readerGone cannot call a stop that refers to a
            // destroyed scanner.
            const ReaderWatch watch(::fileno(out), [&console] { console.readerGone(); });
            scanner->WaitFor();
        }
        console.onWriteFailure({});
        // Writes the result text still held in memory; the found count and summary follow it.
        console.flush();
    }
    const int64_t found = console.foundCount();
    writeLine(searchSummaryLine(request.option.SearchText, found, false, texts));
    writeLine(searchTimeLine(nowMs() - start, texts));
    // The JSON summary record goes out only while writing still works, and it carries the time up
    // to this point.
    if (json && !console.writeFailed())
        console.writeLine(
            jsonSummaryRecord(jsonHost.totals(), jsonHost.filesWithMatch(), nowMs() - start));
    // Kept lines are handed over only when every write succeeded, so a save never holds a result
    // that was cut short.
    if (kept && !console.writeFailed())
        *kept = keeping.lines();
    // Status order: a write failure first, then unreadable files, then 0 or 1 by the found count.
    if (console.writeFailed()) {
        // A reader that went away (a closed pipe) is no error worth a message, as with grep.
        if (console.writeError() != EPIPE)
            std::fprintf(err, "vexlorin-cli: cannot write the result: %s\n",
                         std::strerror(console.writeError()));
        return CliError;
    }
    if (console.notReadCount() > 0)
        return CliError;
    return found > 0 ? CliFound : CliNothingFound;
}

int runCli(const std::vector<std::string> &args, std::FILE *out, std::FILE *err)
{
    const CliOptions options = parseCliArguments(args);
    if (options.help) {
        std::fputs(cliUsage().c_str(), out);
        // Help output counts as success (exit 0).
        return CliFound;
    }
    if (!options.error.empty()) {
        std::fprintf(err, "vexlorin-cli: %s\nTry 'vexlorin-cli --help'.\n", options.error.c_str());
        return CliError;
    }
    const ProgramDir dir = ProgramDir::current();
    // Project making and updating return before the request is checked, so no search text or
    // directory is needed for them.
    if (options.makeProject)
        return runMakeProject(*options.makeProject, dir, out, err,
                              projectFileLimit(options.projectLimit, dir));
    if (!options.updateProject.empty())
        return runUpdateProject(options.updateProject, dir, out, err,
                                projectFileLimit(options.projectLimit, dir));
    // Checked on the path as given, before it is made absolute.
    if (const std::string problem = requestProblemText(options.request, dir.projectDir());
        !problem.empty()) {
        std::fprintf(err, "vexlorin-cli: %s\n", problem.c_str());
        return CliError;
    }
    // The paths of the result are absolute, so a saved result opens from anywhere.
    SearchRequest request = options.request;
    request.option.SearchPath = absoluteSearchPath(request.option.SearchPath);
    // Replacing returns at once; any saving it does is left to runReplace through run.save.
    if (options.replace)
        return runReplace(request, {*options.replace, options.dryRun, options.json, options.save},
                          dir, out, err);
    std::vector<std::string> lines;
    const int status
        = runDirectorySearch(request, out, err, dir.projectDir(), options.save ? &lines : nullptr,
                             options.json, homeSummaryTexts(dir));
    // Files that could not be read do not keep the rest of the result from being saved.
    if (options.save && !lines.empty()) {
        const std::string saved
            = saveResultFile(lines, options.request.option.SearchText, dir, err);
        if (saved.empty())
            return CliError;
        if (options.request.option.DisplayInfoLevel >= 1)
            std::fprintf(err, "Saved %s\n", saved.c_str());
    }
    return status;
}
