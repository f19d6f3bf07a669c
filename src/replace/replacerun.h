#pragma once

#include "replace/filereplace.h"

#include <cstdint>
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

// The plans of every target, in order, made by one thread per core.
std::vector<FilePlan> planFileReplaces(const std::vector<ReplaceTarget> &targets,
                                       const ReplaceMatcher &matcher, std::string_view replacement,
                                       const EncodingMode &mode);

// Applies every plan (see applyFilePlan) and gives the outcomes in the plans' order. Files are
// written by a few threads at once: each write waits for the disk, not for the processor.
std::vector<FileOutcome> applyFilePlans(const std::vector<FilePlan> &plans,
                                        const ApplyOptions &options = {});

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
