#pragma once

#include "common/ioresult.h"
#include "common/textencoding.h"
#include "replace/safewrite.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

class ReplaceMatcher;

// Replacing the hits of a search in one file: first a plan (every hit found again in the
// file's bytes, read as the search read them), which a preview shows and whose hits the user
// may uncheck; then the checked hits written, only while the file is still exactly as planned.
// Nothing here holds the search's result lines: a file comes in with the line numbers of its
// hits, as a result page or the console's search gives them.

namespace vx {

// A file the search found hits in.
struct ReplaceTarget
{
    std::string path;
    // The line number of each hit the search reported, in order (a line with two hits twice).
    // The hits found again must be the same, or the file changed since the search. Empty: not
    // checked.
    std::vector<uint64_t> hitLines;
    // When the search read the file (seconds since the epoch): a file written later changed
    // since. 0: not checked.
    int64_t searchedAt = 0;
};

// One hit as it would be replaced.
struct PlannedHit
{
    uint64_t line = 0;
    size_t begin = 0, end = 0;   // the file's bytes that go
    std::string original;        // those bytes, to find them unchanged at write time
    std::string replacement;     // the bytes written in their place, in the file's encoding
    std::string replacementText; // the same in UTF-8
    bool checked = true;
    size_t lineIndex = 0;         // its line in FilePlan::lines
    size_t mark = 0, markEnd = 0; // where the hit lies in that line (UTF-8 bytes)
};

struct FilePlan
{
    std::string path;
    std::string encoding; // the encoding written back; empty for UTF-8 or plain ASCII
    uint64_t size = 0;
    int64_t mtimeNs = 0;
    dev_t device = 0; // the file read, to know its other names
    ino_t inode = 0;
    std::vector<PlannedHit> hits;
    std::vector<std::string> lines; // the hits' lines in UTF-8, without their line breaks
    // Not empty: the file is left alone, for this reason ("changed since the search", ...).
    std::string problem;

    size_t checkedCount() const;
};

// A piece of a hit's line, around the change, with the change's place in it.
struct MarkedText
{
    std::string text;
    size_t mark = 0, markEnd = 0;
};
// The hit's line before and after its own change, cut to about `room` bytes either side.
MarkedText previewBefore(const FilePlan &plan, const PlannedHit &hit, size_t room = 120);
MarkedText previewAfter(const FilePlan &plan, const PlannedHit &hit, size_t room = 120);
// Each line with a checked hit, with its number, as it reads with every checked hit on it
// replaced.
std::vector<std::pair<uint64_t, std::string>> changedLines(const FilePlan &plan);

// The hits of `matcher` in the file, each with `replacement` ("$1"... expanded) in the
// file's encoding under `mode`. A binary file, one the search read as bytes without being
// UTF-8, one that changed since the search and one whose encoding cannot hold a replacement
// get a problem and no hits to write. The file is read into `keptBytes` when that is set (its
// room reused): for a plan without a problem, the bytes it was made from. Without `withLines`
// the plan holds no lines, for a diff that needs none (no preview, no changed lines then).
// `keptStat` gets the stat of the file read.
FilePlan planFileReplace(const ReplaceTarget &target, const ReplaceMatcher &matcher,
                         std::string_view replacement, const EncodingMode &mode,
                         std::string *keptBytes = nullptr, bool withLines = true,
                         struct stat *keptStat = nullptr);

// The file's bytes with the checked hits of the plan replaced.
std::string replacedBytes(std::string_view bytes, const FilePlan &plan);

// What happened to a file.
struct FileOutcome
{
    enum Kind { Untouched, Replaced, Skipped, Failed };
    Kind kind = Untouched; // Untouched: no hit of the file was checked
    std::string path;
    size_t replaced = 0;
    // The changed lines after the replace, in UTF-8, with their numbers.
    std::vector<std::pair<uint64_t, std::string>> lines;
    // Why it was skipped or failed; for a replaced file, why it cannot be undone (empty when
    // it can).
    std::string reason;
};

class UndoWriter;

struct ApplyOptions
{
    bool keepDate = false;      // the file keeps its modification time
    UndoWriter *undo = nullptr; // keeps the original first, when set
};

// Writes the checked hits of `plan` when the file is still as planned (size, modification
// time, the hits' bytes); a plan with a problem or without checked hits is skipped. A write
// that fails leaves the original as it was.
FileOutcome applyFilePlan(const FilePlan &plan, const ApplyOptions &options = {});

// The two steps of applyFilePlan, for many files whose new bytes reach the disk together: a
// file's new bytes staged beside it (see stageWrite), then put in place once flushed.
struct StagedFile
{
    FileOutcome outcome; // Replaced once staged; Skipped or Failed with the reason otherwise
    StagedWrite write;
    struct stat before
    {};                // the file as read
    uint64_t hash = 0; // of the new bytes
    int undoId = 0;
};
// The file as the plan was just made from it, so staging need not read it again.
struct KeptRead
{
    std::string_view bytes;
    struct stat st;
};
StagedFile stageFilePlan(const FilePlan &plan, const ApplyOptions &options, bool flushNow,
                         const KeptRead *read = nullptr);
// Puts a staged file in place when its flush went well and the file is still the one read; the
// undo data of one that is not is dropped.
FileOutcome finishStagedFile(StagedFile &staged, const FilePlan &plan, const ApplyOptions &options,
                             const IoResult &flushed);

// The unified diff ("diff -u") of a file before and after, its paths given as they should
// read ("a/x.c", "b/x.c"); empty when nothing changed.
std::string unifiedDiff(std::string_view before, std::string_view after, const std::string &oldName,
                        const std::string &newName);

// The same text as unifiedDiff(bytes, replacedBytes(bytes, plan), ...), made from the lines of
// the checked hits alone: `bytes` are the file as planned.
std::string planDiff(std::string_view bytes, const FilePlan &plan, const std::string &oldName,
                     const std::string &newName);

} // namespace vx
