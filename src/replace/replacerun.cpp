#include "replace/replacerun.h"

#include "common/resultlines.h"
#include "engine/hitmarker.h"
#include "replace/undostore.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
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
        // A replaced file counts only when something went wrong with it.
        if (o.kind == kind && (kind != FileOutcome::Replaced || !o.reason.empty())) {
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

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileIdOf(const std::string &path)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId(st.st_dev, st.st_ino);
}

// The indexes grouped by the file they name, so names that lead to one file (links) are
// written one after the other by one thread, never at once.
std::vector<std::vector<size_t>>
sameFileGroups(size_t count, const std::function<std::optional<FileId>(size_t)> &idOf)
{
    std::map<FileId, size_t> groupOf;
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<FileId> id = idOf(i);
        if (!id) {
            groups.push_back({i});
            continue;
        }
        const auto [it, added] = groupOf.emplace(*id, groups.size());
        if (added)
            groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

// Files replaced whose undo records could not be written cannot be undone: their outcomes say so.
void noteUndoRecords(const IoResult &written, const std::vector<size_t> &batch,
                     std::vector<FileOutcome> &outcomes)
{
    if (written)
        return;
    for (const size_t i : batch) {
        if (outcomes[i].kind == FileOutcome::Replaced)
            outcomes[i].reason = "its undo data could not be written: " + written.message;
    }
}

// Files staged before their flush: enough that one flush serves many files, few enough that a
// Stop or a failed flush comes soon.
constexpr size_t kBatch = 1024;

// What writeEach asks of its caller for the file at an index.
struct FileSteps
{
    std::function<const std::string &(size_t)> path;
    std::function<std::optional<FileId>(size_t)> fileId;
    // The file's plan; `read` gets the bytes it was made from when they were just read.
    std::function<const FilePlan &(size_t, KeptRead &read, std::string &bytes)> plan;
    // Called once the file at an index is done with; may be empty.
    std::function<void(size_t)> release;
    RunControl *control = nullptr;
};

// Writes every file, batch by batch on a few threads: a batch's files are staged, flushed
// together and put in place. The names of one file (links) are written one after the other
// by one thread, each flushed on its own; a name of a file already written through another
// name is skipped.
std::vector<FileOutcome> writeEach(size_t count, const FileSteps &steps,
                                   const ApplyOptions &options)
{
    std::vector<FileOutcome> outcomes(count);
    const std::vector<std::vector<size_t>> groups = sameFileGroups(count, steps.fileId);
    std::vector<StagedFile> staged(count);
    std::vector<const FilePlan *> plans(count);
    const auto stage = [&](size_t i, bool flushNow) {
        thread_local std::string bytes;
        KeptRead read{};
        const FilePlan &plan = steps.plan(i, read, bytes);
        plans[i] = &plan;
        if (steps.control && steps.control->stop && plan.problem.empty()
            && plan.checkedCount() > 0) {
            staged[i].outcome.kind = FileOutcome::Skipped;
            staged[i].outcome.path = plan.path;
            staged[i].outcome.reason = kStoppedReason;
        } else {
            staged[i] = stageFilePlan(plan, options, flushNow, read.bytes.data() ? &read : nullptr);
        }
        if (steps.control)
            ++steps.control->done;
    };
    const auto commit = [&](const std::vector<size_t> &batch) {
        std::vector<const StagedWrite *> writes;
        for (const size_t i : batch)
            writes.push_back(&staged[i].write);
        std::vector<IoResult> flushed = flushStaged(writes);
        if (options.undo) {
            if (const IoResult copies = options.undo->flushCopies(); !copies) {
                for (IoResult &f : flushed)
                    f = IoResult::failure(
                        "its original could not be kept for undo: " + copies.message, copies.code);
            }
        }
        // A folder's files are renamed by one thread: renames in one folder wait for each other.
        std::vector<std::pair<size_t, size_t>> runs; // [begin, end) in batch
        const auto folderAt = [&](size_t b) {
            const std::string &path = steps.path(batch[b]);
            return std::string_view(path).substr(0, path.rfind('/') + 1);
        };
        for (size_t b = 0; b < batch.size(); ++b) {
            if (runs.empty() || folderAt(runs.back().first) != folderAt(b))
                runs.emplace_back(b, b);
            runs.back().second = b + 1;
        }
        forEachIndex(runs.size(), kWriters, [&](size_t r) {
            for (size_t b = runs[r].first; b < runs[r].second; ++b) {
                const size_t i = batch[b];
                outcomes[i] = finishStagedFile(staged[i], *plans[i], options, flushed[b]);
                staged[i] = {};
                if (steps.release)
                    steps.release(i);
            }
        });
        if (options.undo)
            noteUndoRecords(options.undo->writeRecords(), batch, outcomes);
    };
    std::jthread committer;
    for (size_t first = 0; first < groups.size(); first += kBatch) {
        const size_t last = std::min(groups.size(), first + kBatch);
        forEachIndex(last - first, kWriters, [&](size_t g) {
            const std::vector<size_t> &names = groups[first + g];
            if (names.size() == 1) {
                stage(names[0], false);
                return;
            }
            const std::string *written = nullptr;
            for (const size_t i : names) {
                if (written) {
                    outcomes[i].kind = FileOutcome::Skipped;
                    outcomes[i].path = steps.path(i);
                    outcomes[i].reason = "the same file as " + *written + ", replaced already";
                    continue;
                }
                stage(i, true);
                outcomes[i] = finishStagedFile(staged[i], *plans[i], options, IoResult::success());
                if (outcomes[i].kind == FileOutcome::Replaced)
                    written = &outcomes[i].path;
            }
        });
        std::vector<size_t> batch;
        for (size_t g = first; g < last; ++g) {
            if (groups[g].size() == 1)
                batch.push_back(groups[g][0]);
        }
        // The batch reaches the disk and its files their places while the next one is staged.
        if (committer.joinable())
            committer.join();
        committer = std::jthread([&commit, batch = std::move(batch)] { commit(batch); });
    }
    if (committer.joinable())
        committer.join();
    return outcomes;
}

} // namespace

std::vector<FileOutcome> applyFilePlans(const std::vector<FilePlan> &plans,
                                        const ApplyOptions &options, RunControl *control)
{
    FileSteps steps;
    steps.path = [&](size_t i) -> const std::string & {
        return plans[i].path;
    };
    // The file each plan was made from; a plan that read none is looked at again.
    steps.fileId = [&](size_t i) {
        return plans[i].inode ? std::optional(FileId(plans[i].device, plans[i].inode))
                              : fileIdOf(plans[i].path);
    };
    steps.plan = [&](size_t i, KeptRead &, std::string &) -> const FilePlan & {
        return plans[i];
    };
    steps.control = control;
    return writeEach(plans.size(), steps, options);
}

std::vector<FileOutcome> replaceInFiles(const std::vector<ReplaceTarget> &targets,
                                        const ReplaceMatcher &matcher, std::string_view replacement,
                                        const EncodingMode &mode, const ApplyOptions &options)
{
    // Each file is planned just before it is staged, from the bytes staging writes from.
    std::vector<FilePlan> plans(targets.size());
    FileSteps steps;
    steps.path = [&](size_t i) -> const std::string & {
        return targets[i].path;
    };
    steps.fileId = [&](size_t i) {
        return fileIdOf(targets[i].path);
    };
    steps.plan = [&](size_t i, KeptRead &read, std::string &bytes) -> const FilePlan & {
        plans[i] = planFileReplace(targets[i], matcher, replacement, mode, &bytes, true, &read.st);
        if (plans[i].problem.empty())
            read.bytes = bytes;
        return plans[i];
    };
    steps.release = [&](size_t i) {
        plans[i] = {};
    };
    return writeEach(targets.size(), steps, options);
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
           + partLine(outcomes, FileOutcome::Failed, "failed", "failed")
           + partLine(outcomes, FileOutcome::Replaced, "cannot be undone", "cannot be undone")
           + ".";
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
        else if (o.kind == FileOutcome::Replaced && !o.reason.empty())
            lines.push_back("Cannot be undone " + o.path + ": " + o.reason);
    }
    lines.push_back(replaceSummaryLine(outcomes));
    return lines;
}

} // namespace vx
