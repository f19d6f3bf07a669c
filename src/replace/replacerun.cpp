#include "replace/replacerun.h"

#include "common/resultlines.h"
#include "engine/hitmarker.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace vx {

namespace {

// Writers at once: enough to overlap the waits for the disk of small files.
constexpr size_t kWriters = 8;

// A changed line in the page is cut as a hit line's context is, to stay readable.
constexpr size_t kLineRoom = 300;

std::string plural(size_t n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string cutLine(const std::string &line)
{
    if (line.size() <= kLineRoom)
        return line;
    size_t end = kLineRoom;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return line.substr(0, end) + "...";
}

std::string partLine(const std::vector<FileOutcome> &outcomes, FileOutcome::Kind kind,
                     const char *one, const char *many)
{
    size_t count = 0;
    std::map<std::string, size_t> reasons;
    for (const FileOutcome &o : outcomes) {
        if (o.kind == kind) {
            ++count;
            ++reasons[o.reason];
        }
    }
    if (count == 0)
        return {};
    std::string text = "; " + plural(count, "file", "files") + " " + (count == 1 ? one : many);
    if (reasons.size() == 1)
        text += ": " + reasons.begin()->first;
    return text;
}

} // namespace

std::vector<ReplaceTarget> targetsOfResult(const std::vector<std::string> &lines,
                                           int64_t searchedAt)
{
    std::vector<ReplaceTarget> targets;
    ReplaceTarget current;
    bool inBlock = false;
    const auto close = [&] {
        if (inBlock && !current.hitLines.empty())
            targets.push_back(std::move(current));
        current = {};
        inBlock = false;
    };
    for (size_t row = 1; row < lines.size(); ++row) {
        const std::string &line = lines[row];
        if (line == kSeparatorLine || line.empty()) {
            close();
            continue;
        }
        const size_t context = hitContextStart(line);
        if (context == std::string::npos) {
            if (!inBlock) {
                current.path = line;
                current.searchedAt = searchedAt;
                inBlock = true;
            }
            continue;
        }
        if (inBlock)
            current.hitLines.push_back(std::stoull(line.substr(4, context - 7)));
    }
    close();
    return targets;
}

void forEachIndex(size_t count, size_t threads, const std::function<void(size_t)> &work)
{
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < std::min(threads, count); ++t)
        helpers.emplace_back(run);
    run();
}

std::vector<FilePlan> planFileReplaces(const std::vector<ReplaceTarget> &targets,
                                       const ReplaceMatcher &matcher, std::string_view replacement,
                                       const EncodingMode &mode, RunControl *control)
{
    std::vector<FilePlan> plans(targets.size());
    forEachIndex(targets.size(), std::max(1u, std::thread::hardware_concurrency()), [&](size_t i) {
        if (control && control->stop)
            return;
        plans[i] = planFileReplace(targets[i], matcher, replacement, mode);
        if (control)
            ++control->done;
    });
    return plans;
}

namespace {

// The indexes of `paths` grouped by the file they name, so names that lead to one file (links)
// are written one after the other by one thread, never at once.
std::vector<std::vector<size_t>>
sameFileGroups(size_t count, const std::function<const std::string &(size_t)> &path)
{
    std::map<std::pair<dev_t, ino_t>, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < count; ++i) {
        struct stat st
        {};
        if (::stat(path(i).c_str(), &st) != 0) {
            groups.push_back({i});
            continue;
        }
        const auto [it, added] = groupOf.emplace(std::pair(st.st_dev, st.st_ino), groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

// Runs write(i) for each index on a few threads, a file's names in turn; a name of a file
// already written through another name is skipped.
std::vector<FileOutcome> writeEach(size_t count,
                                   const std::function<const std::string &(size_t)> &path,
                                   const std::function<FileOutcome(size_t)> &write)
{
    std::vector<FileOutcome> outcomes(count);
    const std::vector<std::vector<size_t>> groups = sameFileGroups(count, path);
    forEachIndex(groups.size(), kWriters, [&](size_t g) {
        const std::string *written = nullptr;
        for (const size_t i : groups[g]) {
            if (written) {
                outcomes[i].kind = FileOutcome::Skipped;
                outcomes[i].path = path(i);
                outcomes[i].reason = "the same file as " + *written + ", replaced already";
                continue;
            }
            outcomes[i] = write(i);
            if (outcomes[i].kind == FileOutcome::Replaced)
                written = &outcomes[i].path;
        }
    });
    return outcomes;
}

} // namespace

std::vector<FileOutcome> applyFilePlans(const std::vector<FilePlan> &plans,
                                        const ApplyOptions &options, RunControl *control)
{
    return writeEach(
        plans.size(), [&](size_t i) -> const std::string & { return plans[i].path; },
        [&](size_t i) {
            const FilePlan &plan = plans[i];
            FileOutcome outcome;
            if (control && control->stop && plan.problem.empty() && plan.checkedCount() > 0) {
                outcome.kind = FileOutcome::Skipped;
                outcome.path = plan.path;
                outcome.reason = kStoppedReason;
            } else {
                outcome = applyFilePlan(plan, options);
            }
            if (control)
                ++control->done;
            return outcome;
        });
}

std::vector<FileOutcome> replaceInFiles(const std::vector<ReplaceTarget> &targets,
                                        const ReplaceMatcher &matcher, std::string_view replacement,
                                        const EncodingMode &mode, const ApplyOptions &options)
{
    return writeEach(
        targets.size(), [&](size_t i) -> const std::string & { return targets[i].path; },
        [&](size_t i) {
            return applyFilePlan(planFileReplace(targets[i], matcher, replacement, mode), options);
        });
}

std::string replaceDescription(const std::string &searchDescription, std::string_view replacement)
{
    return searchDescription + std::string(kReplaceMark) + std::string(replacement) + "]";
}

std::string replaceSummaryLine(const std::vector<FileOutcome> &outcomes)
{
    size_t times = 0, files = 0;
    for (const FileOutcome &o : outcomes) {
        if (o.kind == FileOutcome::Replaced) {
            times += o.replaced;
            ++files;
        }
    }
    return "Replaced " + plural(times, "time", "times") + " in " + plural(files, "file", "files")
           + partLine(outcomes, FileOutcome::Skipped, "skipped", "skipped")
           + partLine(outcomes, FileOutcome::Failed, "failed", "failed") + ".";
}

std::vector<std::string> replacePageLines(const std::string &description,
                                          const std::vector<FileOutcome> &outcomes)
{
    std::vector<std::string> lines{description};
    for (const FileOutcome &o : outcomes) {
        if (o.kind != FileOutcome::Replaced)
            continue;
        lines.push_back(o.path);
        for (const auto &[number, text] : o.lines)
            lines.push_back("   (" + std::to_string(number) + "): " + cutLine(text));
        lines.emplace_back(kSeparatorLine);
    }
    for (const FileOutcome &o : outcomes) {
        if (o.kind == FileOutcome::Skipped)
            lines.push_back("Skipped " + o.path + ": " + o.reason);
        else if (o.kind == FileOutcome::Failed)
            lines.push_back("Failed " + o.path + ": " + o.reason);
    }
    lines.push_back(replaceSummaryLine(outcomes));
    return lines;
}

} // namespace vx
