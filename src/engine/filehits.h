#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a content search found in one file, as the walk worker hands it to its host: every
// consumer (the result lines, the JSON records, a later replace) works from these, so none
// reads the file again.
//
// Offsets "in the file" count the file's own bytes. Ranges "in text" count the bytes of
// FileHits::text, which holds, for each hit line, the piece of the file it shows: the hit's
// line with its break when the host asked for whole lines, else only the context. The text is
// the file's bytes as they are, or UTF-8 when the file was decoded (`encoding`).

namespace vx {

struct TextRange
{
    size_t begin = 0;
    size_t end = 0;

    size_t size() const { return end - begin; }
    bool operator==(const TextRange &) const = default;
};

// One hit line: one match, the line it lies on and what of it the result line shows.
struct HitRecord
{
    uint64_t line = 0; // 1-based number of the line in the file
    // The line in the file, its break excluded, and the match in it (empty for an empty match).
    uint64_t lineStart = 0, lineEnd = 0;
    uint64_t matchStart = 0, matchEnd = 0;
    TextRange lineText; // the line and its break in text; empty without whole lines
    TextRange context;  // in text: the hit line's context, trimmed as it is shown
    TextRange match;    // in text: the match (cut to the context without whole lines)

    bool operator==(const HitRecord &) const = default;
};

struct FileHits
{
    std::string path;
    // The file as the search saw it: the bytes searched, and the modification time taken right
    // after (nanoseconds; unset when the host did not ask for records).
    uint64_t size = 0;
    std::optional<int64_t> mtimeNs;
    // Empty: the bytes were searched as they are. Otherwise the encoding the file was decoded
    // from (text is then UTF-8), and the length of the byte-order mark before the first line.
    std::string encoding;
    size_t bomLength = 0;
    std::string text;
    std::vector<HitRecord> hits; // in file order

    std::string_view textOf(const TextRange &r) const
    {
        return std::string_view(text).substr(r.begin, r.size());
    }
};

} // namespace vx
