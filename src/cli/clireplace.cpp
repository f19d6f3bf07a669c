#include "cli/clireplace.h"

#include "cli/clirun.h"
#include "common/filewrite.h"
#include "common/programdir.h"
#include "engine/scannerfactory.h"
#include "history/requestidentity.h"
#include "history/resultfilename.h"
#include "replace/replacematcher.h"
#include "replace/replacerun.h"
#include "replace/undostore.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Keeps a search's result lines in memory, for the replace to read the files and hits from.
class CollectingHost final : public SearchHost
{
public:
    explicit CollectingHost(std::FILE *err)
        : m_err(err)
    {}

    void setStatusText(int, const std::string &) override {}
    void setFileLabel(const std::string &) override {}
    void appendFileViewLines(std::vector<std::string>) override {}
    void appendResultLines(std::vector<std::string> lines) override
    {
        const std::lock_guard lock(m_mutex);
        for (std::string &line : lines)
            m_lines.push_back(std::move(line));
    }
    void setFoundCount(int64_t) override {}
    void fileNotRead(const std::string &path, const std::string &reason) override
    {
        const std::lock_guard lock(m_mutex);
        ++m_notRead;
        std::fprintf(m_err, "vexlorin-cli: %s: %s\n", path.c_str(), reason.c_str());
    }
    void searchEnded() override {}

    // The lines kept, taken out once the search has ended.
    std::vector<std::string> takeLines()
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_lines);
    }
    int notRead() const
    {
        const std::lock_guard lock(m_mutex);
        return m_notRead;
    }

private:
    std::FILE *m_err;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
    int m_notRead = 0;                // guarded by m_mutex
};

std::string diffName(const std::string &path, const std::string &searchDir)
{
    std::string dir = searchDir;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    if (path.starts_with(dir))
        return path.substr(dir.size());
    return path.substr(path.find_first_not_of('/'));
}

std::string jsonText(const nlohmann::json &record)
{
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json outcomeRecord(const vx::FileOutcome &o)
{
    if (o.kind != vx::FileOutcome::Replaced)
        return {{"type", o.kind == vx::FileOutcome::Failed ? "failed" : "skipped"},
                {"path", o.path},
                {"reason", o.reason}};
    nlohmann::json lines = nlohmann::json::array();
    for (const auto &[number, text] : o.lines)
        lines.push_back({{"line_number", number}, {"text", text}});
    nlohmann::json record
        = {{"type", "replaced"}, {"path", o.path}, {"replacements", o.replaced}, {"lines", lines}};
    if (!o.reason.empty())
        record["reason"] = o.reason;
    return record;
}

// Prints the diff of every planned file: files are planned and diffed on every core, and a
// thread of its own writes their diffs in the files' order as soon as the files before them
// are done. True when some file would change.
bool printDiffs(const std::vector<vx::ReplaceTarget> &targets, const ReplaceMatcher &matcher,
                const SearchRequest &request, const std::string &replacement, std::FILE *out,
                std::FILE *err)
{
    struct Done
    {
        bool ready = false;
        std::string diff, skipped;
    };
    std::vector<Done> done(targets.size());
    std::mutex mutex;
    std::condition_variable readyNext;
    size_t written = 0; // guarded by mutex
    bool changed = false;
    std::jthread printer([&] {
        std::unique_lock lock(mutex);
        while (written < done.size()) {
            readyNext.wait(lock, [&] { return done[written].ready; });
            const Done next = std::exchange(done[written], {true, {}, {}});
            const size_t index = written++;
            lock.unlock();
            if (!next.skipped.empty())
                std::fprintf(err, "vexlorin-cli: %s: skipped: %s\n", targets[index].path.c_str(),
                             next.skipped.c_str());
            changed = changed || !next.diff.empty();
            std::fwrite(next.diff.data(), 1, next.diff.size(), out);
            lock.lock();
        }
    });
    vx::forEachIndex(
        targets.size(), std::max(1u, std::thread::hardware_concurrency()), [&](size_t i) {
            Done d;
            // Each thread's read buffer serves file after file.
            thread_local std::string bytes;
            const vx::FilePlan plan = vx::planFileReplace(targets[i], matcher, replacement,
                                                          request.encoding, &bytes, false);
            if (!plan.problem.empty()) {
                d.skipped = plan.problem;
            } else {
                const std::string name = diffName(plan.path, request.option.SearchPath);
                d.diff = vx::planDiff(bytes, plan, "a/" + name, "b/" + name);
            }
            d.ready = true;
            const std::lock_guard lock(mutex);
            done[i] = std::move(d);
            if (i == written)
                readyNext.notify_one();
        });
    printer.join();
    return changed;
}

// Claims the replace's result file in the history folder (its undo data is named after it);
// empty with the reason printed when it cannot.
std::string claimResultFile(const ProgramDir &dir, const std::string &searchText,
                            const std::string &description, std::FILE *err)
{
    dir.createDataDirs();
    std::string name;
    const IoResult claimed
        = vx::saveNewResultFile(dir.historyDir(), searchText,
                                vx::resultFileDate(std::time(nullptr)), description + "\r\n", name);
    if (!claimed) {
        std::fprintf(err, "vexlorin-cli: %s\n", claimed.message.c_str());
        return {};
    }
    return dir.historyDir() + name;
}

// Prints the outcome of every file and the replace's page (or their JSON records), and saves
// the page when there is a result file; false when something failed.
bool reportOutcomes(const std::vector<vx::FileOutcome> &outcomes, const std::string &description,
                    const ReplaceRun &run, const std::string &resultFile, int displayLevel,
                    std::FILE *out, std::FILE *err)
{
    bool ok = true;
    for (const vx::FileOutcome &outcome : outcomes) {
        // A replaced file with a reason cannot be undone: its undo data was not written.
        if (outcome.kind == vx::FileOutcome::Failed
            || (outcome.kind == vx::FileOutcome::Replaced && !outcome.reason.empty()))
            ok = false;
        if (run.json && outcome.kind != vx::FileOutcome::Untouched)
            std::fprintf(out, "%s\n", jsonText(outcomeRecord(outcome)).c_str());
    }
    const std::vector<std::string> page = vx::replacePageLines(description, outcomes);
    if (run.json)
        std::fprintf(out, "%s\n", jsonText({{"type", "summary"}, {"text", page.back()}}).c_str());
    else
        for (const std::string &line : page)
            std::fprintf(out, "%s\n", line.c_str());
    if (!resultFile.empty()) {
        const IoResult saved = vx::writeFileReplacing(resultFile, vx::joinCrLf(page));
        if (!saved) {
            std::fprintf(err, "vexlorin-cli: %s\n", saved.message.c_str());
            ok = false;
        } else if (displayLevel >= 1) {
            std::fprintf(err, "Saved %s\n", resultFile.c_str());
        }
    }
    return ok;
}

} // namespace

int runReplace(const SearchRequest &request, const ReplaceRun &run, const ProgramDir &dir,
               std::FILE *out, std::FILE *err)
{
    // The fine clock: a file system may stamp a file from it, a second ahead of the coarse
    // clock time() reads, and a file written just before the search is not changed since.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int64_t searchedAt = now.tv_sec;
    CollectingHost host(err);
    {
        const std::unique_ptr<TScanThread> scanner = makeScanner(host, request, dir.projectDir());
        scanner->Start();
        scanner->WaitFor();
    }
    std::vector<std::string> lines = host.takeLines();
    lines.insert(lines.begin(), vx::requestDescription(request));
    const std::vector<vx::ReplaceTarget> targets = vx::targetsOfResult(lines, searchedAt);
    const TSearchOption &o = request.option;
    const ReplaceMatcher matcher(o.SearchText, request.flags.CaseSenstive != 0,
                                 request.flags.Word != 0, request.flags.Regex != 0);

    bool failed = host.notRead() > 0;
    if (run.dryRun) {
        const bool changed = printDiffs(targets, matcher, request, run.replacement, out, err);
        if (std::fflush(out) != 0)
            failed = true;
        return failed ? CliError : changed ? CliFound : CliNothingFound;
    }

    const std::string description = vx::replaceDescription(lines[0], run.replacement);
    std::string resultFile;
    std::unique_ptr<vx::UndoWriter> undo;
    if (run.save) {
        resultFile = claimResultFile(dir, o.SearchText, description, err);
        if (resultFile.empty())
            return CliError;
        undo = std::make_unique<vx::UndoWriter>(vx::undoFolderOf(resultFile));
    }
    const std::vector<vx::FileOutcome> outcomes = vx::replaceInFiles(
        targets, matcher, run.replacement, request.encoding, {false, undo.get()});
    size_t replaced = 0;
    for (const vx::FileOutcome &outcome : outcomes)
        replaced += outcome.replaced;
    if (!reportOutcomes(outcomes, description, run, resultFile, o.DisplayInfoLevel, out, err))
        failed = true;
    if (std::fflush(out) != 0)
        failed = true;
    return failed ? CliError : replaced > 0 ? CliFound : CliNothingFound;
}
