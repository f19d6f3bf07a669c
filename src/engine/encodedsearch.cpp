#include "engine/encodedsearch.h"

#include "common/bytes.h"
#include "engine/hitblock.h"
#include "engine/textmatcher.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t kContextRun = 100;

bool isBreak(unsigned char c)
{
    return c == '\r' || c == '\n';
}

size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// The hit's line from 100 file bytes before the hit to 100 from it, cut at line breaks and to
// whole characters, trimmed as every hit line is.
std::string_view decodedContext(std::string_view text, const std::vector<uint32_t> &offsets,
                                size_t hit)
{
    const uint32_t at = offsets[hit];
    size_t lo = hit;
    while (lo > 0) {
        size_t j = lo - 1;
        while (j > 0 && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80)
            --j;
        if (isBreak(static_cast<unsigned char>(text[j])) || offsets[j] + kContextRun < at)
            break;
        lo = j;
    }
    // As in the byte search, a hit less than 100 bytes into a file's first line reaches one
    // byte further forward.
    const uint32_t forwardRun = lo == 0 && at < kContextRun ? kContextRun + 1 : kContextRun;
    size_t hi = hit;
    while (hi < text.size()) {
        const auto c = static_cast<unsigned char>(text[hi]);
        if (isBreak(c))
            break;
        const size_t next = std::min(text.size(), hi + utf8Length(c));
        if (offsets[next] > at + forwardRun)
            break;
        hi = next;
    }
    return vx::trimControl(text.substr(lo, hi - lo));
}

// Turns the hits found in `source` (the file's bytes from `base` on, or its decoded text with
// `offsets` back into them) into records.
class HitCollector
{
public:
    HitCollector(std::string_view source, const std::vector<uint32_t> *offsets, uint64_t base,
                 bool wholeLines, vx::FileHits &file)
        : m_source(source)
        , m_offsets(offsets)
        , m_base(base)
        , m_wholeLines(wholeLines)
        , m_file(file)
    {}

    void add(uint64_t line, size_t start, size_t end)
    {
        // The many hits of one long line look for its ends once.
        if (!m_known || start < m_lineStart || start > m_lineEnd)
            findLine(start);
        const std::string_view context = m_offsets ? decodedContext(m_source, *m_offsets, start)
                                                   : contextView(m_source, start);
        const size_t contextStart = size_t(context.data() - m_source.data());
        const size_t contextEnd = contextStart + context.size();
        vx::HitRecord hit;
        hit.line = line;
        hit.lineStart = fileOffset(m_lineStart);
        hit.lineEnd = fileOffset(m_lineEnd);
        hit.matchStart = fileOffset(start);
        hit.matchEnd = fileOffset(end);
        hit.lineText = m_lineText;
        // The trimmed context lies within its line; where it would not, it gets text of its own.
        if (m_wholeLines && contextStart >= m_lineStart
            && contextEnd <= m_lineStart + m_lineText.size()) {
            hit.context = {m_lineText.begin + (contextStart - m_lineStart),
                           m_lineText.begin + (contextEnd - m_lineStart)};
            hit.match = within(m_lineText, m_lineStart, start, end);
        } else {
            hit.context = append(context);
            hit.match = within(hit.context, contextStart, start, end);
        }
        m_file.hits.push_back(hit);
    }

private:
    // Source offsets [start, end) in `range` of the text, which holds the source from `from` on;
    // cut to the range.
    static vx::TextRange within(vx::TextRange range, size_t from, size_t start, size_t end)
    {
        const auto place = [&](size_t pos) {
            return range.begin + std::min(range.size(), pos > from ? pos - from : 0);
        };
        return {place(start), place(end)};
    }

    uint64_t fileOffset(size_t pos) const
    {
        return m_base + (m_offsets ? uint64_t((*m_offsets)[pos]) : uint64_t(pos));
    }

    vx::TextRange append(std::string_view bytes)
    {
        const size_t begin = m_file.text.size();
        m_file.text.append(bytes);
        return {begin, m_file.text.size()};
    }

    void findLine(size_t pos)
    {
        const auto *d = reinterpret_cast<const unsigned char *>(m_source.data());
        const size_t size = m_source.size();
        m_lineStart = std::min(pos, size);
        while (m_lineStart > 0 && !isBreak(d[m_lineStart - 1]))
            --m_lineStart;
        m_lineEnd = m_lineStart;
        while (m_lineEnd < size && !isBreak(d[m_lineEnd]))
            ++m_lineEnd;
        size_t next = m_lineEnd;
        if (next < size)
            next += d[next] == '\r' && next + 1 < size && d[next + 1] == '\n' ? 2 : 1;
        m_lineText = m_wholeLines ? append(m_source.substr(m_lineStart, next - m_lineStart))
                                  : vx::TextRange{m_file.text.size(), m_file.text.size()};
        m_known = true;
    }

    const std::string_view m_source;
    const std::vector<uint32_t> *const m_offsets;
    const uint64_t m_base;
    const bool m_wholeLines;
    vx::FileHits &m_file;
    bool m_known = false;
    size_t m_lineStart = 0; // the line of the latest hit, in the source
    size_t m_lineEnd = 0;
    vx::TextRange m_lineText;
};

size_t collect(std::string_view source, const std::vector<uint32_t> *offsets, uint64_t base,
               const HitFinder &finder, bool wholeLines, vx::FileHits &file,
               const HitFinder::Checkpoint &checkpoint)
{
    HitCollector collector(source, offsets, base, wholeLines, file);
    return finder.forEachHit(
        source,
        [&](uint64_t line, size_t start, size_t end) {
            collector.add(line, start, end);
            return true;
        },
        checkpoint);
}

// What a file's bytes are searched as under an encoding mode: the bytes after any byte-order
// mark, or their decoding to UTF-8 with each byte's offset in the file.
struct SearchedText
{
    bool mayHit = true;
    std::string_view bytes; // after the byte-order mark
    std::string decoded;
    std::vector<uint32_t> offsets; // with a decoding only
    std::string encoding;          // empty: the bytes as they are
    size_t bomLength = 0;

    std::string_view text() const { return encoding.empty() ? bytes : decoded; }
};

SearchedText searchedText(std::string_view bytes, const HitFinder &finder,
                          const vx::EncodingMode &mode)
{
    SearchedText searched;
    searched.bytes = bytes;
    if (mode.setting == vx::kEncodingBytes)
        return searched;
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")
                        || bytes.starts_with("\xFE\xFF");
    const bool detected = !marked && mode.setting == vx::kEncodingAuto;
    // Most files show by their bytes that no encoding gives a hit, and cost no more than in
    // "bytes" mode.
    if (detected && !finder.mayHit(bytes)) {
        searched.mayHit = false;
        return searched;
    }
    vx::FileEncoding encoding = vx::fileEncoding(bytes, mode.setting, mode.preferred);
    // A legacy file where the text's own form in one of the legacy encodings occurs is read in
    // that encoding, whatever the detector guessed from a few characters.
    if (detected && !encoding.name.empty()) {
        std::string holding = vx::encodingHoldingText(bytes, finder.encodingHint(), mode.preferred);
        if (!holding.empty())
            encoding.name = std::move(holding);
    }
    searched.bytes = bytes.substr(encoding.bomLength);
    searched.bomLength = encoding.bomLength;
    if (encoding.name.empty() || searched.bytes.size() >= std::numeric_limits<uint32_t>::max())
        return searched;
    searched.decoded = vx::decodeToUtf8(searched.bytes, encoding.name, &searched.offsets);
    searched.encoding = std::move(encoding.name);
    return searched;
}

// The hit lines of decoded text, each given to `write` with its line number and context.
template<typename Write>
size_t writeDecodedHits(std::string_view text, const std::vector<uint32_t> &offsets,
                        const HitFinder &finder, const HitFinder::Checkpoint &checkpoint,
                        Write &&write)
{
    return finder.forEachHit(
        text,
        [&](uint64_t line, size_t start, size_t) {
            write(line, decodedContext(text, offsets, start));
            return true;
        },
        checkpoint);
}

} // namespace

size_t collectFileHits(std::string_view bytes, const HitFinder &finder,
                       const vx::EncodingMode &mode, bool wholeLines, vx::FileHits &file,
                       const HitFinder::Checkpoint &checkpoint)
{
    file.size = bytes.size();
    const SearchedText searched = searchedText(bytes, finder, mode);
    file.encoding = searched.encoding;
    file.bomLength = searched.bomLength;
    if (!searched.mayHit)
        return 0;
    return collect(searched.text(), searched.encoding.empty() ? nullptr : &searched.offsets,
                   searched.bomLength, finder, wholeLines, file, checkpoint);
}

size_t searchEncodedFile(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint)
{
    const SearchedText searched = searchedText(bytes, finder, mode);
    if (!searched.mayHit)
        return 0;
    if (searched.encoding.empty())
        return finder.search(searched.bytes, lines, checkpoint);
    return searchDecodedText(searched.decoded, searched.offsets, finder, lines, checkpoint);
}

size_t searchEncodedText(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::string &text,
                         const HitFinder::Checkpoint &checkpoint)
{
    const SearchedText searched = searchedText(bytes, finder, mode);
    if (!searched.mayHit)
        return 0;
    if (searched.encoding.empty())
        return finder.searchText(searched.bytes, text, checkpoint);
    return writeDecodedHits(
        searched.decoded, searched.offsets, finder, checkpoint,
        [&](uint64_t line, std::string_view context) { appendHitText(text, line, context); });
}

size_t searchDecodedText(std::string_view text, const std::vector<uint32_t> &sourceOffsets,
                         const HitFinder &finder, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint)
{
    return writeDecodedHits(
        text, sourceOffsets, finder, checkpoint,
        [&](uint64_t line, std::string_view context) { appendHitLine(lines, line, context); });
}
