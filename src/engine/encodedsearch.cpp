#include "engine/encodedsearch.h"

#include "common/bytes.h"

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

} // namespace

size_t searchDecodedText(std::string_view text, const std::vector<uint32_t> &sourceOffsets,
                         const HitFinder &finder, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint)
{
    return finder.forEachHit(
        text,
        [&](uint64_t line, size_t pos) {
            appendHitLine(lines, line, decodedContext(text, sourceOffsets, pos));
            return true;
        },
        checkpoint);
}

size_t searchEncodedFile(std::string_view bytes, const HitFinder &finder,
                         const vx::EncodingMode &mode, std::vector<std::string> &lines,
                         const HitFinder::Checkpoint &checkpoint)
{
    if (mode.setting == vx::kEncodingBytes)
        return finder.search(bytes, lines, checkpoint);
    const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")
                        || bytes.starts_with("\xFE\xFF");
    const bool detected = !marked && mode.setting == vx::kEncodingAuto;
    // Most files show by their bytes that no encoding gives a hit, and cost no more than in
    // "bytes" mode.
    if (detected && !finder.mayHit(bytes))
        return 0;
    vx::FileEncoding encoding = vx::fileEncoding(bytes, mode.setting, mode.preferred);
    // A legacy file where the text's own form in one of the legacy encodings occurs is read in
    // that encoding, whatever the detector guessed from a few characters.
    if (detected && !encoding.name.empty()) {
        std::string holding = vx::encodingHoldingText(bytes, finder.encodingHint(), mode.preferred);
        if (!holding.empty())
            encoding.name = std::move(holding);
    }
    const std::string_view body = bytes.substr(encoding.bomLength);
    if (encoding.name.empty() || body.size() >= std::numeric_limits<uint32_t>::max())
        return finder.search(body, lines, checkpoint);
    std::vector<uint32_t> offsets;
    const std::string text = vx::decodeToUtf8(body, encoding.name, &offsets);
    return searchDecodedText(text, offsets, finder, lines, checkpoint);
}
