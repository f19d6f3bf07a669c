#include "replace/replacerun.h"

#include "common/resultlines.h"
#include "engine/hitmarker.h"

#include <algorithm>
#include <atomic>
#include <map>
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

namespace {

// Runs work(i) for every i below count on `threads` threads, this one included.
template<typename Work>
void forEachIndex(size_t count, size_t threads, const Work &work)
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

} // namespace

std::vector<FilePlan> planFileReplaces(const std::vector<ReplaceTarget> &targets,
                                       const ReplaceMatcher &matcher, std::string_view replacement,
                                       const EncodingMode &mode)
{
    std::vector<FilePlan> plans(targets.size());
    forEachIndex(targets.size(), std::max(1u, std::thread::hardware_concurrency()), [&](size_t i) {
        plans[i] = planFileReplace(targets[i], matcher, replacement, mode);
    });
    return plans;
}

std::vector<FileOutcome> applyFilePlans(const std::vector<FilePlan> &plans,
                                        const ApplyOptions &options)
{
    std::vector<FileOutcome> outcomes(plans.size());
    forEachIndex(plans.size(), kWriters,
                 [&](size_t i) { outcomes[i] = applyFilePlan(plans[i], options); });
    return outcomes;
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
