#include "cli/jsonhost.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/resultlines.h"
#include "engine/regexmatcher.h"
#include "engine/textmatcher.h"

#include <nlohmann/json.hpp>

#include <cstdio>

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
            extra = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07;
        } else {
            return false;
        }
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
    return r.dump();
}

struct Hit
{
    uint64_t line;
    size_t lineStart, lineEnd, start, end;
};

size_t lineBreakLength(std::string_view bytes, size_t lineEnd)
{
    if (lineEnd >= bytes.size())
        return 0;
    return bytes[lineEnd] == '\r' && lineEnd + 1 < bytes.size() && bytes[lineEnd + 1] == '\n' ? 2
                                                                                              : 1;
}

// Every hit as the walk worker finds it, with the bounds of its line.
std::vector<Hit> findHits(std::string_view bytes, const SearchRequest &request)
{
    std::vector<Hit> hits;
    const bool caseSensitive = request.flags.CaseSenstive != 0;
    std::string text(vx::trimControl(request.option.SearchText));
    if (request.flags.Regex) {
        const RegexMatcher matcher(std::move(text), caseSensitive, request.flags.Word != 0);
        matcher.forEachMatch(bytes, [&](const RegexMatch &m) {
            hits.push_back({m.line, m.lineStart, m.lineEnd, m.start, m.end});
            return true;
        });
        return hits;
    }
    if (!caseSensitive)
        text = vx::toAsciiLower(text);
    const TextMatcher matcher(text, caseSensitive, request.flags.Word != 0);
    uint64_t line = 1;
    size_t counted = 0;
    for (size_t at = matcher.find(bytes, 0); at != std::string_view::npos;
         at = matcher.find(bytes, at + text.size())) {
        line += countLineBreaks(bytes, counted, at);
        counted = at;
        size_t lineStart = at;
        while (lineStart > 0 && bytes[lineStart - 1] != '\n' && bytes[lineStart - 1] != '\r')
            --lineStart;
        size_t lineEnd = at;
        while (lineEnd < bytes.size() && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
            ++lineEnd;
        hits.push_back({line, lineStart, lineEnd, at, at + text.size()});
    }
    return hits;
}

} // namespace

std::vector<std::string> jsonFileRecords(const std::string &path, std::string_view bytes,
                                         const SearchRequest &request, JsonFileCounts &counts)
{
    counts = {};
    const std::vector<Hit> hits = findHits(bytes, request);
    if (hits.empty())
        return {};
    const json pathData = textOrBytes(path);
    std::vector<std::string> records;
    json begin = json::object();
    begin["path"] = pathData;
    records.push_back(record("begin", std::move(begin)));
    for (size_t i = 0; i < hits.size();) {
        const Hit &first = hits[i];
        json submatches = json::array();
        for (; i < hits.size() && hits[i].lineStart == first.lineStart; ++i) {
            const Hit &h = hits[i];
            json sub = json::object();
            sub["match"] = textOrBytes(bytes.substr(h.start, h.end - h.start));
            sub["start"] = h.start - h.lineStart;
            sub["end"] = h.end - h.lineStart;
            submatches.push_back(std::move(sub));
            ++counts.matches;
        }
        ++counts.matchedLines;
        const size_t length
            = first.lineEnd - first.lineStart + lineBreakLength(bytes, first.lineEnd);
        json match = json::object();
        match["path"] = pathData;
        match["lines"] = textOrBytes(bytes.substr(first.lineStart, length));
        match["line_number"] = first.line;
        match["absolute_offset"] = first.lineStart;
        match["submatches"] = std::move(submatches);
        records.push_back(record("match", std::move(match)));
    }
    json stats = json::object();
    stats["matched_lines"] = counts.matchedLines;
    stats["matches"] = counts.matches;
    json end = json::object();
    end["path"] = pathData;
    end["binary_offset"] = nullptr;
    end["stats"] = std::move(stats);
    records.push_back(record("end", std::move(end)));
    return records;
}

std::string jsonSummaryRecord(const JsonFileCounts &totals, int64_t filesWithMatch,
                              int64_t elapsedMs)
{
    json elapsed = json::object();
    elapsed["secs"] = elapsedMs / 1000;
    elapsed["nanos"] = elapsedMs % 1000 * 1000000;
    char human[32];
    std::snprintf(human, sizeof human, "%.3fs", double(elapsedMs) / 1000);
    elapsed["human"] = human;
    json stats = json::object();
    stats["matched_lines"] = totals.matchedLines;
    stats["matches"] = totals.matches;
    stats["searches_with_match"] = filesWithMatch;
    json summary = json::object();
    summary["elapsed_total"] = std::move(elapsed);
    summary["stats"] = std::move(stats);
    return record("summary", std::move(summary));
}
JsonHost::JsonHost(SearchHost &inner, SearchRequest request)
    : m_inner(inner)
    , m_request(std::move(request))
{}

void JsonHost::setStatusText(int panel, const std::string &text)
{
    m_inner.setStatusText(panel, text);
}

void JsonHost::setFileLabel(const std::string &text)
{
    m_inner.setFileLabel(text);
}

void JsonHost::appendFileViewLines(std::vector<std::string> lines)
{
    m_inner.appendFileViewLines(std::move(lines));
}

void JsonHost::appendResultLines(std::vector<std::string> lines)
{
    // Blocks of a path line, hit lines, a count line and the separator.
    std::vector<std::string> records;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The path line escapes line breaks in a name; the records give the name itself.
        const std::string path = vx::unescapeLineBreaks(lines[i]).value_or(lines[i]);
        while (i + 1 < lines.size() && lines[i + 1] != vx::kSeparatorLine)
            ++i;
        ++i;
        const auto bytes = vx::readWholeFile(path);
        if (!bytes) {
            m_inner.fileNotRead(path, "could not be read again for its offsets");
            continue;
        }
        JsonFileCounts counts;
        auto file = jsonFileRecords(path, *bytes, m_request, counts);
        if (file.empty())
            continue;
        m_totals.matchedLines += counts.matchedLines;
        m_totals.matches += counts.matches;
        ++m_files;
        std::move(file.begin(), file.end(), std::back_inserter(records));
    }
    if (!records.empty())
        m_inner.appendResultLines(std::move(records));
}

void JsonHost::setFoundCount(int64_t count)
{
    m_inner.setFoundCount(count);
}

void JsonHost::fileNotRead(const std::string &path, const std::string &reason)
{
    m_inner.fileNotRead(path, reason);
}

void JsonHost::notice(const std::string &text)
{
    m_inner.notice(text);
}

void JsonHost::searchEnded()
{
    m_inner.searchEnded();
}
