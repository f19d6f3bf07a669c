#pragma once

#include "engine/filehits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class HitMarker;

// Results as JSON objects, one per line, in the shape editors already read from other search
// tools: "begin" per file, one "match" per line with hits (the line's text, its 1-based number,
// its file offset and each hit's byte offsets within the line as "submatches"), "end" with the
// file's counts, and a "summary" last. Text that is not UTF-8 is given as {"bytes": base64}
// instead of {"text": ...}. The console and the window's saved pages build them here.

struct JsonFileCounts
{
    int64_t matchedLines = 0;
    int64_t matches = 0;
};

// The records of one searched file, from what the search found there (records that hold whole
// lines): the line's text keeps its line break, and is UTF-8 where the file was decoded; its
// offset counts the file's own bytes. `stopped`, when given, is asked now and then; once it
// says yes there are no records.
std::vector<std::string> jsonFileRecords(const vx::FileHits &file, JsonFileCounts &counts,
                                         const std::function<bool()> &stopped = {});
// The last line: totals over every file with hits.
std::string jsonSummaryRecord(const JsonFileCounts &totals, int64_t filesWithMatch,
                              int64_t elapsedMs);

// The records of a result page, built from the page's own lines, so a page reopened after its
// files changed or went still saves what it shows.
//
// A content page (one with file blocks): per block "begin", "match" and "end". A match is a hit
// line of the page, and hit lines in a row with the same number and context (several hits on a
// short line) are one match. Its "lines" is the context the page holds, not the file's whole
// line; "absolute_offset" is null, as the page does not know it; "submatches" are where
// `marker` marks that context (none without a marker). "matches" counts the page's hit lines.
// The summary has no "elapsed_total".
//
// A file-name page: one {"type": "name", "data": {"path": ...}} per listed name, then a
// "summary" whose "stats" hold "names", their number.
std::vector<std::string> jsonPageRecords(const std::function<std::string_view(int)> &lineAt,
                                         int lineCount, const HitMarker *marker);
