#include "engine/encodedsearch.h"

#include "common/bytes.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

constexpr uint32_t kContextRun = 100;
constexpr size_t kSlice = size_t(1) << 20; // checkpoint interval between hits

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

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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

} // namespace

size_t searchDecodedText(std::string_view text, const std::vector<uint32_t> &sourceOffsets,
                         const TextMatcher &matcher, std::vector<std::string> &lines,
                         const TextMatcher::Checkpoint &checkpoint)
{
    const size_t len = matcher.pattern().size();
    size_t hits = 0;
    uint64_t line = 0; // breaks before `counted`
    size_t counted = 0;
    size_t nextCheck = kSlice;
    for (size_t from = 0;;) {
        const size_t h = matcher.find(text, from);
        if (h == std::string_view::npos)
            break;
        if (h >= nextCheck) {
            if (checkpoint && !checkpoint())
                break;
            nextCheck = h + kSlice;
        }
        line += countLineBreaks(text, counted, h);
        counted = h;
        const std::string_view context = decodedContext(text, sourceOffsets, h);
        char number[24];
        const auto numberEnd = std::to_chars(number, number + sizeof number, line + 1).ptr;
        std::string &hitLine = lines.emplace_back();
        hitLine.reserve(8 + size_t(numberEnd - number) + context.size());
        hitLine.append("   (", 4).append(number, numberEnd).append("): ", 3).append(context);
        ++hits;
        from = h + len;
    }
    return hits;
}

size_t searchEncodedFile(std::string_view bytes, const TextMatcher &matcher,
                         const vx::EncodingMode &mode, std::vector<std::string> &lines,
                         const TextMatcher::Checkpoint &checkpoint)
{
    if (mode.setting == vx::kEncodingBytes)
        return matcher.search(bytes, lines, checkpoint);
    vx::FileEncoding encoding;
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")
                        || bytes.starts_with("\xFE\xFF");
    if (!marked && mode.setting == vx::kEncodingAuto && isAscii(matcher.pattern())) {
        // An ASCII text is found by its bytes in every encoding detected without a mark, so
        // only a file with hits needs its encoding: most files cost no more than in "bytes".
        const size_t before = lines.size();
        const size_t hits = matcher.search(bytes, lines, checkpoint);
        if (hits == 0)
            return 0;
        encoding = vx::fileEncoding(bytes, mode.setting, mode.preferred);
        if (encoding.name.empty())
            return hits;
        lines.resize(before);
    } else {
        encoding = vx::fileEncoding(bytes, mode.setting, mode.preferred);
        // A legacy file where the text's own form in one of the legacy encodings occurs is
        // read in that encoding, whatever the detector guessed from a few characters.
        if (!marked && mode.setting == vx::kEncodingAuto && !encoding.name.empty()) {
            std::string holding = vx::encodingHoldingText(bytes, matcher.pattern(), mode.preferred);
            if (!holding.empty())
                encoding.name = std::move(holding);
        }
    }
    const std::string_view body = bytes.substr(encoding.bomLength);
    if (encoding.name.empty() || body.size() >= std::numeric_limits<uint32_t>::max())
        return matcher.search(body, lines, checkpoint);
    std::vector<uint32_t> offsets;
    const std::string text = vx::decodeToUtf8(body, encoding.name, &offsets);
    return searchDecodedText(text, offsets, matcher, lines, checkpoint);
}
