/*
 * Turns search results into JSON Lines: one object per line, {"type":…,"data":…}, with begin,
 * match and end records per file and a closing summary. jsonFileRecords builds them from a file's
 * hit records with byte offsets; jsonPageRecords rebuilds them from the lines of a result page,
 * choosing between file blocks and a plain list of names. Every path, line and matched text goes
 * through textOrBytes, so valid UTF-8 appears as "text" and anything else as base64 "bytes".
 * Per-file counts feed the end records; the summary takes totals summed by its caller or by the
 * page walk.
 */
#include "history/jsonrecords.h"

#include "common/bytes.h"
#include "common/resultlines.h"
#include "engine/hitmarker.h"
#include "history/requestidentity.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <optional>

namespace {

using nlohmann::json;

bool isUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out because every two-byte form they start is overlong; longer
            // overlong forms are caught after decoding, e.g. E0 80 80 decodes to 0 and is
            // rejected.
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, which has to lie before the end of the
        // string.
        if (i + extra >= s.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string base64(std::string_view s)
{
    static const char kDigits[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((s.size() + 2) / 3 * 4);
    for (size_t i = 0; i < s.size(); i += 3) {
        uint32_t v = uint32_t(static_cast<unsigned char>(s[i])) << 16;
        if (i + 1 < s.size())
            v |= uint32_t(static_cast<unsigned char>(s[i + 1])) << 8;
        if (i + 2 < s.size())
            v |= static_cast<unsigned char>(s[i + 2]);
        // Missing bytes of a short last group are zero in v and their digits become '='; "M"
        // (0x4D) gives T, Q, '=', '='.
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < s.size() ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < s.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

json textOrBytes(std::string_view s)
{
    json d = json::object();
    if (isUtf8(s))
        d["text"] = std::string(s);
    else
        d["bytes"] = base64(s);
    return d;
}

std::string record(const char *type, json body)
{
    json r = json::object();
    r["type"] = type;
    r["data"] = std::move(body);
    // nlohmann::json keeps object keys sorted, so the dump puts "data" before "type" and each data
    // object's keys in alphabetical order; jsonFileRecords relies on that order.
    return r.dump();
}

std::string endRecord(const json &pathData, const JsonFileCounts &counts)
{
    json stats = json::object();
    stats["matched_lines"] = counts.matchedLines;
    stats["matches"] = counts.matches;
    json end = json::object();
    end["path"] = pathData;
    end["binary_offset"] = nullptr;
    end["stats"] = std::move(stats);
    return record("end", std::move(end));
}

void appendNumber(std::string &out, size_t n)
{
    char digits[24];
    // 24 characters hold any 64-bit size_t, which has at most 20 decimal digits.
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, size_t(end - digits));
}

std::string summaryRecord(const JsonFileCounts &totals, int64_t filesWithMatch,
                          std::optional<int64_t> elapsedMs)
{
    json summary = json::object();
    if (elapsedMs) {
        json elapsed = json::object();
        // 1234 ms gives secs 1, nanos 234000000 and human "1.234s"; without elapsedMs the summary
        // holds only its stats.
        elapsed["secs"] = *elapsedMs / 1000;
        elapsed["nanos"] = *elapsedMs % 1000 * 1000000;
        char human[32];
        std::snprintf(human, sizeof human, "%.3fs", double(*elapsedMs) / 1000);
        elapsed["human"] = human;
        summary["elapsed_total"] = std::move(elapsed);
    }
    json stats = json::object();
    stats["matched_lines"] = totals.matchedLines;
    stats["matches"] = totals.matches;
    stats["searches_with_match"] = filesWithMatch;
    summary["stats"] = std::move(stats);
    return record("summary", std::move(summary));
}

// A hit line of a page: "   (" number "): " context.
struct PageHit
{
    uint64_t line = 0;
    std::string_view context;
};

std::optional<PageHit> pageHit(std::string_view line)
{
    const size_t start = hitContextStart(line);
    if (start == std::string_view::npos)
        return std::nullopt;
    PageHit hit;
    // The digits lie between the four-character prefix and the three characters before the
    // context: for "   (12): x" the context starts at 9, so i runs over 4 and 5 and reads 12.
    for (size_t i = 4; i + 3 < start; ++i)
        hit.line = hit.line * 10 + uint64_t(line[i] - '0');
    hit.context = line.substr(start);
    return hit;
}

// A file-name search describes itself as "words in /dir/words": the words stand for the masks.
bool isNameSearchDescription(std::string_view description)
{
    // Marks after the base part are cut off first, so they do not get in the way of the ending
    // test.
    description = description.substr(0, vx::readDescriptionMarks(description).baseSize);
    const std::string words = searchTextOfDescription(description);
    return !words.empty() && description.ends_with("/" + words);
}

std::string namePath(std::string_view line)
{
    return vx::unescapeLineBreaks(line).value_or(std::string(line));
}

// The page's file blocks: a path line, hit lines, a count line and the separator line.
std::vector<std::string> contentPageRecords(const std::function<std::string_view(int)> &lineAt,
                                            int lineCount, const HitMarker *marker)
{
    std::vector<std::string> records;
    JsonFileCounts totals;
    int64_t files = 0;
    std::string_view pathLine;
    json pathData;
    JsonFileCounts counts;
    const auto closeBlock = [&] {
        if (counts.matches > 0) {
            records.push_back(endRecord(pathData, counts));
            totals.matchedLines += counts.matchedLines;
            totals.matches += counts.matches;
            ++files;
        }
        pathLine = {};
        counts = {};
    };
    // Row 0 is the page's description line and is never part of a block.
    for (int row = 1; row < lineCount;) {
        const std::string_view line = lineAt(row);
        if (line == vx::kSeparatorLine) {
            closeBlock();
            ++row;
            continue;
        }
        const std::optional<PageHit> hit = pageHit(line);
        // A hit line before any path line is passed over like a non-hit line, without a record.
        if (!hit || pathLine.empty()) {
            // Before the first hit the latest other line is the path; after it, the count line.
            if (counts.matches == 0)
                pathLine = line;
            ++row;
            continue;
        }
        // The begin record waits for the block's first hit, so a block of a path and count line
        // alone gives no records, and closeBlock writes no end for it.
        if (counts.matches == 0) {
            pathData = textOrBytes(namePath(pathLine));
            json begin = json::object();
            begin["path"] = pathData;
            records.push_back(record("begin", std::move(begin)));
        }
        // Several hits on one short line give the same hit line once for each.
        int same = 1;
        while (row + same < lineCount) {
            const std::optional<PageHit> next = pageHit(lineAt(row + same));
            if (!next || next->line != hit->line || next->context != hit->context)
                break;
            ++same;
        }
        // Rows "(5): abc", "(5): abc", "(5): xyz" give two match records, three matches and one
        // matched line, since a hit continuing the line number of the row above adds no matched
        // line.
        const std::optional<PageHit> previous = pageHit(lineAt(row - 1));
        if (!previous || previous->line != hit->line)
            ++counts.matchedLines;
        counts.matches += same;
        json submatches = json::array();
        if (marker)
            for (const HitMarker::Range &r : marker->marks(hit->context)) {
                json sub = json::object();
                sub["match"] = textOrBytes(hit->context.substr(r.begin, r.end - r.begin));
                sub["start"] = r.begin;
                sub["end"] = r.end;
                submatches.push_back(std::move(sub));
            }
        json match = json::object();
        match["path"] = pathData;
        match["lines"] = textOrBytes(hit->context);
        match["line_number"] = hit->line;
        // Page lines carry no byte offset, so it is null, unlike the records built from hits.
        match["absolute_offset"] = nullptr;
        match["submatches"] = std::move(submatches);
        records.push_back(record("match", std::move(match)));
        row += same;
    }
    // A last block with no separator after it is closed here too; the page summary carries no
    // elapsed time.
    closeBlock();
    records.push_back(summaryRecord(totals, files, std::nullopt));
    return records;
}

// A file-name page lists one absolute path a line until the summary.
std::vector<std::string> namePageRecords(const std::function<std::string_view(int)> &lineAt,
                                         int lineCount)
{
    std::vector<std::string> records;
    int64_t names = 0;
    // The list ends at the first line not starting with '/', the summary; names counts the records
    // written.
    for (int row = 1; row < lineCount && lineAt(row).starts_with('/'); ++row, ++names) {
        json name = json::object();
        name["path"] = textOrBytes(namePath(lineAt(row)));
        records.push_back(record("name", std::move(name)));
    }
    json stats = json::object();
    stats["names"] = names;
    json summary = json::object();
    summary["stats"] = std::move(stats);
    records.push_back(record("summary", std::move(summary)));
    return records;
}

} // namespace

std::vector<std::string> jsonFileRecords(const vx::FileHits &file, JsonFileCounts &counts,
                                         const std::function<bool()> &stopped)
{
    // Reset first, so with no hits or after an early stop the counts read zero.
    counts = {};
    const std::vector<vx::HitRecord> &hits = file.hits;
    if (hits.empty())
        return {};
    const json pathData = textOrBytes(file.path);
    std::vector<std::string> records;
    json begin = json::object();
    begin["path"] = pathData;
    records.push_back(record("begin", std::move(begin)));
    // On a stop the records gathered so far, begin included, are dropped, so the caller never gets
    // a half block.
    const auto stop = [&] {
        counts = {};
        return std::vector<std::string>{};
    };
    for (size_t i = 0; i < hits.size();) {
        if (stopped && stopped())
            return stop();
        const vx::HitRecord &first = hits[i];
        // The submatches are written as text: a line of hundreds of thousands of hits would
        // otherwise cost an object of the JSON library for each.
        std::string submatches;
        std::string_view lastMatch;
        std::string lastMatchJson;
        // Adjacent hits with the same lineStart form one match record.
        for (; i < hits.size() && hits[i].lineStart == first.lineStart; ++i) {
            const vx::HitRecord &h = hits[i];
            // The stop test also runs every 4096 hits within a line (when the low 12 bits of i are
            // all set), so a huge line can be cut short without testing on each hit.
            if ((i & 0xFFF) == 0xFFF && stopped && stopped())
                return stop();
            const std::string_view matched = file.textOf(h.match);
            // Identical matched texts in a row reuse one dump; a dumped object is never empty, so
            // the empty test only catches the first hit of the line.
            if (lastMatchJson.empty() || matched != lastMatch) {
                lastMatch = matched;
                lastMatchJson = textOrBytes(matched).dump();
            }
            if (!submatches.empty())
                submatches += ',';
            submatches += "{\"end\":";
            // Offsets are relative to the line's text: a hit at bytes 105 to 108 of a line
            // starting at 100 gives start 5 and end 8.
            appendNumber(submatches, h.match.end - first.lineText.begin);
            submatches += ",\"match\":";
            submatches += lastMatchJson;
            submatches += ",\"start\":";
            appendNumber(submatches, h.match.begin - first.lineText.begin);
            submatches += '}';
            ++counts.matches;
        }
        ++counts.matchedLines;
        json match = json::object();
        match["path"] = pathData;
        match["lines"] = textOrBytes(file.textOf(first.lineText));
        match["line_number"] = first.line;
        match["absolute_offset"] = first.lineStart;
        match["submatches"] = json::array();
        std::string text = record("match", std::move(match));
        // The keys come in order, so "submatches" is the last key of the record's data.
        constexpr std::string_view kEmpty = "\"submatches\":[]";
        const size_t at = text.rfind(kEmpty);
        // The hand-built list goes just before the closing bracket; quotes inside string values
        // are escaped in the dump and "type" sorts after "data", so rfind finds the key itself.
        text.insert(at + kEmpty.size() - 1, submatches);
        records.push_back(std::move(text));
    }
    records.push_back(endRecord(pathData, counts));
    return records;
}

std::string jsonSummaryRecord(const JsonFileCounts &totals, int64_t filesWithMatch,
                              int64_t elapsedMs)
{
    return summaryRecord(totals, filesWithMatch, elapsedMs);
}

std::vector<std::string> jsonPageRecords(const std::function<std::string_view(int)> &lineAt,
                                         int lineCount, const HitMarker *marker)
{
    bool blocks = false;
    // Any separator line marks a page of file blocks; only a page without one can be a list of
    // names.
    for (int row = 1; row < lineCount && !blocks; ++row)
        blocks = lineAt(row) == vx::kSeparatorLine;
    // A page of no lines goes on to contentPageRecords and yields just a summary.
    if (!blocks && lineCount > 0 && isNameSearchDescription(lineAt(0)))
        return namePageRecords(lineAt, lineCount);
    return contentPageRecords(lineAt, lineCount, marker);
}
