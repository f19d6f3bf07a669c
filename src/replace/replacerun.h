#pragma once

#include "replace/filereplace.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ReplaceMatcher;

// A replace over a whole result: which files a content search's result lines name, and the
// lines of the replace's own result page.

namespace vx {

// The files of a content search's result lines (description line first), each with the line
// numbers of its hit lines; a file-name search or a block without hit lines gives none.
std::vector<ReplaceTarget> targetsOfResult(const std::vector<std::string> &lines,
                                           int64_t searchedAt = 0);

// How far a replace running on other threads has come, and the way to stop it between two
// files: a file is written whole or not at all.
struct RunControl
{
    std::atomic<size_t> done{0}; // files planned or written
    std::atomic<bool> stop{false};
};

// Why a file was not written: the replace was stopped before it came to it.
inline constexpr const char *kStoppedReason = "not written: the replace was stopped";

// The plans of every target, in order, made by one thread per core. Once `control` asks to
// stop, the files not planned yet get empty plans.
std::vector<FilePlan> planFileReplaces(const std::vector<ReplaceTarget> &targets,
                                       const ReplaceMatcher &matcher, std::string_view replacement,
                                       const EncodingMode &mode, RunControl *control = nullptr);

// Applies every plan (see applyFilePlan) and gives the outcomes in the plans' order. Files are
// written by a few threads at once: each write waits for the disk, not for the processor. Once
// `control` asks to stop, a file not begun yet is skipped for kStoppedReason.
std::vector<FileOutcome> applyFilePlans(const std::vector<FilePlan> &plans,
                                        const ApplyOptions &options = {},
                                        RunControl *control = nullptr);

// Plans and writes every target (see applyFilePlan) on a few threads, each file planned just
// before it is written, so the planning of some files goes on while others wait for the disk;
// the outcomes come in the targets' order.
std::vector<FileOutcome> replaceInFiles(const std::vector<ReplaceTarget> &targets,
                                        const ReplaceMatcher &matcher, std::string_view replacement,
                                        const EncodingMode &mode, const ApplyOptions &options = {});

// Runs work(i) for every i below count on `threads` threads, the calling one included.
void forEachIndex(size_t count, size_t threads, const std::function<void(size_t)> &work);

// The head of a replace's result page: the search's description line and what replaced it.
std::string replaceDescription(const std::string &searchDescription, std::string_view replacement);
inline constexpr std::string_view kReplaceMark = "  [replaced with: ";

// "Replaced 52 times in 17 files; 1 file skipped: changed since the search."
std::string replaceSummaryLine(const std::vector<FileOutcome> &outcomes);

// The page: the description, for each replaced file its path, its changed lines as hit lines
// "   (N): text" and the separator, then the files skipped or failed with the reason, then the
// summary.
std::vector<std::string> replacePageLines(const std::string &description,
                                          const std::vector<FileOutcome> &outcomes);

} // namespace vx
