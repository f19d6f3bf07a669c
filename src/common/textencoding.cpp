/*
 * Works out how a file's bytes should be read and turns them into UTF-8, using ICU converters and
 * its charset detector. decodeFileText asks fileEncoding for a name and a byte-order-mark length.
 * fileEncoding honours an explicit setting, or in "auto" consults autoReading and then
 * detectLegacyEncoding. The bytes are then decoded whole with decodeToUtf8, or line by line
 * through displayText. encodeFromUtf8 and encodingHoldingText go the other way: they find which
 * legacy encoding holds a search text's bytes. Every converter and detector is opened per call and
 * closed by its unique_ptr deleter, so no state is shared between calls.
 */
#include "common/textencoding.h"

#include "common/bytes.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace vx {

namespace {

// The detector looks at this much of a file: enough for a sure guess, cheap on big files.
constexpr size_t kDetectBytes = 64 * 1024;
// A preferred encoding within this many points of the detector's best guess wins.
constexpr int32_t kTieMargin = 10;
// Below this confidence the detector's guess is no better than the preferred encoding.
constexpr int32_t kLowConfidence = 20;

// Deleter that closes a converter whenever its Converter goes out of scope, early returns
// included.
struct ConverterCloser
{
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

struct DetectorCloser
{
    void operator()(UCharsetDetector *d) const { ucsdet_close(d); }
};

// Yields an empty Converter when the name cannot be opened, so callers test the result like a
// pointer.
Converter openConverter(std::string_view name)
{
    // ucnv_open takes a NUL-terminated name, which a string_view need not be.
    const std::string z(name);
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(z.c_str(), &status));
    if (U_FAILURE(status))
        return {};
    return c;
}

// Case-insensitive on ASCII letters, so "utf-8" matches "UTF-8" and "Windows-1252" matches
// "windows-1252".
bool sameName(std::string_view a, std::string_view b)
{
    return toAsciiLower(a) == toAsciiLower(b);
}

// Latin-1 text as the detector reports it is decoded as Windows-1252, its superset: the bytes
// 0x80..0x9F are then quotes and dashes instead of control codes.
std::string decodingName(std::string_view detected)
{
    if (sameName(detected, "ISO-8859-1"))
        return "windows-1252";
    return std::string(detected);
}

// A detected ISO-8859-1 matches a preferred windows-1252 through decodingName. A detected GB18030
// counts for a preferred GBK, but the reverse pairing is not made.
bool sameFamily(std::string_view detected, std::string_view preferred)
{
    return sameName(decodingName(detected), decodingName(preferred))
           || (sameName(detected, "GB18030") && sameName(preferred, "GBK"));
}

// Encodes one code point in one to four bytes; for example U+00E9 gives 0xC3 0xA9. Callers pass
// code points up to U+10FFFF, with surrogates already paired or replaced.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

// An empty name is rejected before the converter library is asked; otherwise the name is known
// exactly when a converter opens, and that converter is closed again at once.
bool knownEncoding(std::string_view name)
{
    return !name.empty() && openConverter(name) != nullptr;
}

// "auto" and "bytes" must match exactly, case included; any other text must open a converter.
bool usableEncodingSetting(std::string_view setting)
{
    return setting == kEncodingAuto || setting == kEncodingBytes || knownEncoding(setting);
}

// The language file name is compared ignoring case.
std::string preferredLegacyEncoding(std::string_view stored, std::string_view languageFile)
{
    if (knownEncoding(stored))
        return std::string(stored);
    return sameName(languageFile, "TraditionalChinese.lng") ? "Big5" : "windows-1252";
}

// Strict check: rejects overlong forms, surrogates, code points above U+10FFFF, stray continuation
// bytes and a sequence cut off at the end. Empty input is valid.
bool isValidUtf8(std::string_view bytes)
{
    const auto *d = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        // Runs of ASCII are skipped 32 bytes at a time, then eight.
        while (i + 32 <= n) {
            // memcpy into words avoids unaligned loads; the mask tests the top bit of every byte
            // at once.
            uint64_t words[4];
            std::memcpy(words, d + i, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull)
                break;
            i += 32;
        }
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, d + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = d[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t follow;
        // Only the lead bytes E0, ED, F0 and F4 narrow this range; every later continuation byte
        // must be 0x80..0xBF.
        unsigned char lo = 0x80, hi = 0xBF; // range of the first continuation byte
        // C0 and C1 could only start overlong two-byte forms, so they fall to the final else
        // together with F5..FF and bare continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // The sequence must end before n. For example, with n = 2, i = 0 and lead 0xE2 (follow 2),
        // index 2 would be past the end.
        if (i + follow >= n)
            return false;
        if (d[i + 1] < lo || d[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= follow; ++k) {
            if (d[i + k] < 0x80 || d[i + k] > 0xBF)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

std::string detectLegacyEncoding(std::string_view bytes, std::string_view preferred)
{
    // Every failure and every unsure guess returns the preferred encoding, passed through
    // decodingName.
    const std::string fallback = decodingName(preferred);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return fallback;
    // Shorter input is taken whole.
    const auto sample = bytes.substr(0, kDetectBytes);
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status))
        return fallback;
    std::string best;
    // Starting at -1 lets any match, even one with confidence 0, become the best;
    // preferredConfidence stays -1 when no match is of the preferred family.
    int32_t bestConfidence = -1;
    int32_t preferredConfidence = -1;
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode s = U_ZERO_ERROR;
        const char *name = ucsdet_getName(matches[i], &s);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &s);
        if (U_FAILURE(s) || !name)
            continue;
        // Text without NUL that is not valid UTF-8 is none of the Unicode forms.
        if (startsWith(name, "UTF-"))
            continue;
        // Strict comparison keeps the earlier match when confidences tie.
        if (confidence > bestConfidence) {
            best = name;
            bestConfidence = confidence;
        }
        if (sameFamily(name, preferred))
            preferredConfidence = std::max(preferredConfidence, confidence);
    }
    // Best Big5 at 45 with windows-1252 at 38: 38 + 10 >= 45, so the preferred encoding wins. Best
    // at 15 loses to the fallback regardless. Best at 60 with no preferred match: -1 + 10 < 60, so
    // the guess is used. With no non-UTF match at all, bestConfidence stays -1 and the fallback is
    // returned.
    if (bestConfidence < kLowConfidence || preferredConfidence + kTieMargin >= bestConfidence)
        return fallback;
    return decodingName(best);
}

// "bytes" gives an empty name and no mark, so a byte-order mark stays in the text. An explicit
// UTF-8 setting is read as is, with its mark skipped. Setting names are compared ignoring case.
FileEncoding fileEncoding(std::string_view bytes, std::string_view setting,
                          std::string_view preferred)
{
    if (setting == kEncodingBytes)
        return {};
    if (setting != kEncodingAuto) {
        if (sameName(setting, "UTF-8"))
            return {{}, bytes.starts_with("\xEF\xBB\xBF") ? 3u : 0u};
        // The mark of the byte order named is no text either.
        const bool marked = (sameName(setting, "UTF-16LE") && bytes.starts_with("\xFF\xFE"))
                            || (sameName(setting, "UTF-16BE") && bytes.starts_with("\xFE\xFF"));
        // The name is kept as typed; for example "utf-16le" with bytes FF FE 41 00 gives
        // {"utf-16le", 2}. For any other name no mark is skipped.
        return {std::string(setting), marked ? 2u : 0u};
    }
    // Only Legacy reaches the detector, and its result never has a mark.
    switch (autoReading(bytes)) {
    case AutoReading::AsIs:
        return {{}, bytes.starts_with("\xEF\xBB\xBF") ? 3u : 0u};
    case AutoReading::Utf16:
        return {bytes.starts_with("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE", 2};
    case AutoReading::Legacy:
        break;
    }
    return {detectLegacyEncoding(bytes, preferred), 0};
}

// The marks are tested before the NUL search, because UTF-16 text of ASCII characters is full of
// NUL bytes and would otherwise be read as binary. Empty input is valid UTF-8 and reads as is.
AutoReading autoReading(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return AutoReading::AsIs;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return AutoReading::Utf16;
    // Valid UTF-8 first: most files are, and then the look for a NUL is not needed.
    if (isValidUtf8(bytes) || std::memchr(bytes.data(), 0, bytes.size()))
        return AutoReading::AsIs;
    return AutoReading::Legacy;
}

// UTF-8 passes without a test, and converter types other than the three single-byte kinds fail.
// For those kinds, all 256 bytes are decoded one at a time.
bool keepsAsciiBytes(std::string_view name)
{
    Converter converter = openConverter(name);
    if (!converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const UConverterType type = ucnv_getType(converter.get());
    if (type == UCNV_UTF8)
        return true;
    if (type != UCNV_SBCS && type != UCNV_LATIN_1 && type != UCNV_US_ASCII)
        return false;
    // Stateless and one byte per character: each byte decoded alone is how it decodes anywhere.
    for (int b = 0; b < 256; ++b) {
        // Reset so that no state from the previous byte affects this one; the call also flushes.
        ucnv_reset(converter.get());
        const char byte = char(b);
        const char *source = &byte;
        // Four units is room enough for what one flushed byte can produce.
        UChar units[4];
        UChar *target = units;
        ucnv_toUnicode(converter.get(), &target, units + 4, &source, source + 1, nullptr, true,
                       &status);
        if (U_FAILURE(status))
            return false;
        const size_t made = size_t(target - units);
        // For example, byte 0x41 must give exactly the one unit U+0041.
        if (b < 0x80 && (made != 1 || units[0] != b))
            return false;
        // A byte that decoded to nothing would join the ASCII bytes around it.
        if (made == 0)
            return false;
        for (size_t k = 0; b >= 0x80 && k < made; ++k)
            if (units[k] < 0x80)
                return false;
    }
    return true;
}

// Empty input also gives an empty result, the same as a failure. The size check keeps utf8.size()
// * 4 + 8 within int32_t.
std::string encodeFromUtf8(std::string_view utf8, std::string_view encoding)
{
    Converter converter = openConverter(encoding);
    if (!converter || utf8.size() > size_t(INT32_MAX) / 4)
        return {};
    // A character the encoding lacks must not become a substitute that could be found.
    UErrorCode status = U_ZERO_ERROR;
    // ICU calls return at once when given a failing status, so this one status carries through all
    // three steps: invalid UTF-8 or an unmappable character both end in the empty result.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    // UTF-8 never yields more UTF-16 units than it has bytes; the extra unit is room for the
    // terminator.
    std::vector<UChar> units(utf8.size() + 1);
    int32_t unitCount = 0;
    u_strFromUTF8(units.data(), int32_t(units.size()), &unitCount, utf8.data(),
                  int32_t(utf8.size()), &status);
    // If four bytes per input byte plus 8 is still too small, the overflow status makes the result
    // empty.
    std::string out(utf8.size() * 4 + 8, '\0');
    const int32_t length = ucnv_fromUChars(converter.get(), out.data(), int32_t(out.size()),
                                           units.data(), unitCount, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(size_t(length));
    return out;
}

std::string encodingHoldingText(std::string_view bytes, std::string_view text,
                                std::string_view preferred)
{
    // All-ASCII text has the same bytes in every candidate, so it cannot tell them apart; empty
    // text lands here too.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {};
    std::vector<std::string_view> candidates
        = {preferred, "Big5", "GB18030", "Shift_JIS", "EUC-KR"};
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string_view name = candidates[i];
        // The preferred encoding is tried first, and its repeat later in the list is skipped.
        if (i > 0 && sameName(name, preferred))
            continue;
        // An encoding that cannot hold the text gives an empty form, and the next candidate is
        // tried. For example, Chinese text fails in windows-1252, and Big5 is tried next.
        const std::string form = encodeFromUtf8(text, name);
        if (!form.empty() && bytes.find(form) != std::string_view::npos)
            return std::string(name);
    }
    return {};
}

// Chunked conversion through UTF-16. ICU's per-unit offsets, relative to where each call started,
// are turned into file offsets, and surrogate pairs are joined by hand into code points before
// UTF-8 encoding.
std::string decodeToUtf8(std::string_view bytes, std::string_view encoding,
                         std::vector<uint32_t> *sourceOffsets)
{
    std::string out;
    Converter converter = openConverter(encoding);
    if (!converter) {
        out.assign(bytes);
        if (sourceOffsets) {
            sourceOffsets->resize(bytes.size() + 1);
            for (size_t i = 0; i <= bytes.size(); ++i)
                (*sourceOffsets)[i] = uint32_t(i);
        }
        return out;
    }
    out.reserve(bytes.size() + bytes.size() / 2);
    if (sourceOffsets) {
        sourceOffsets->clear();
        sourceOffsets->reserve(out.capacity() + 1);
    }
    // Chunks keep the UTF-16 buffers small whatever the file's size; the converter carries a
    // character cut at a chunk's end over to the next call.
    // A short line (every painted one) gets buffers its size, not a chunk's.
    constexpr size_t kChunk = 64 * 1024;
    // A unit buffer too small for a chunk only means another pass, through the overflow branch.
    const size_t room = std::min(kChunk, bytes.size()) + 8;
    std::vector<UChar> units(room);
    std::vector<int32_t> offsets(room);
    const char *source = bytes.data();
    const char *const sourceEnd = bytes.data() + bytes.size();
    uint32_t lastStart = 0;
    uint32_t pendingHigh = 0; // a high surrogate waiting for its low half
    uint32_t pendingStart = 0;
    auto emit = [&](uint32_t cp, uint32_t start) {
        const size_t before = out.size();
        appendUtf8(out, cp);
        if (sourceOffsets)
            sourceOffsets->insert(sourceOffsets->end(), out.size() - before, start);
    };
    bool done = false;
    while (!done) {
        const char *chunkStart = source;
        const char *chunkEnd = size_t(sourceEnd - source) > kChunk ? source + kChunk : sourceEnd;
        // Only the last chunk flushes, so a character cut at a chunk's end waits inside the
        // converter. At the very end, a truncated tail is converted as unconvertible bytes.
        const bool flush = chunkEnd == sourceEnd;
        UChar *target = units.data();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, chunkEnd,
                       offsets.data(), flush, &status);
        const size_t made = size_t(target - units.data());
        for (size_t k = 0; k < made; ++k) {
            // Units from bytes held over from the previous call have no offset of their own.
            const uint32_t start = offsets[k] >= 0
                                       ? uint32_t(chunkStart - bytes.data()) + uint32_t(offsets[k])
                                       : lastStart;
            lastStart = start;
            const uint32_t u = units[k];
            if (pendingHigh) {
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which
                    // is mapped to the high half's offset.
                    emit(0x10000 + ((pendingHigh - 0xD800) << 10) + (u - 0xDC00), pendingStart);
                    pendingHigh = 0;
                    continue;
                }
                // A high half not followed by a low half becomes U+FFFD, and the current unit is
                // then handled on its own.
                emit(0xFFFD, pendingStart);
                pendingHigh = 0;
            }
            if (u >= 0xD800 && u <= 0xDBFF) {
                pendingHigh = u;
                pendingStart = start;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                emit(0xFFFD, start);
            } else {
                emit(u, start);
            }
        }
        // source has advanced only as far as the converter got, and the next pass recomputes
        // chunkStart and chunkEnd from there, so the offsets stay right.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue; // the same chunk goes on where the converter stopped
        // On any other failure, the output so far is kept and the offsets still get their closing
        // entry.
        if (U_FAILURE(status))
            break;
        done = flush && source == sourceEnd;
    }
    if (pendingHigh)
        emit(0xFFFD, pendingStart);
    // The closing entry lets an end position in the output map to bytes.size().
    if (sourceOffsets)
        sourceOffsets->push_back(uint32_t(bytes.size()));
    return out;
}

// The whole span is either copied or decoded; it is never split.
std::string displayText(std::string_view bytes, std::string_view legacyEncoding)
{
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return decodeToUtf8(bytes, legacyEncoding);
}

std::string decodeFileText(std::string_view bytes, const EncodingMode &mode)
{
    const FileEncoding encoding = fileEncoding(bytes, mode.setting, mode.preferred);
    const std::string_view body = bytes.substr(encoding.bomLength);
    // With a named encoding the body is decoded as one piece; an empty name means "as is" or
    // "bytes".
    if (!encoding.name.empty())
        return decodeToUtf8(body, encoding.name);
    if (isValidUtf8(body))
        return std::string(body);
    std::string text;
    text.reserve(body.size() + body.size() / 2);
    size_t start = 0;
    // Each line is decoded on its own, so UTF-8 lines stay as they are while the others use the
    // preferred encoding. For example, "abc\r\n\r\nd\xE9" becomes "abc", the run "\r\n\r\n"
    // unchanged, then "dé" decoded as windows-1252.
    while (start < body.size()) {
        size_t end = body.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = body.size();
        text += displayText(body.substr(start, end - start), mode.preferred);
        // A whole run of CR and LF bytes is copied as one piece; npos at the end of the body is
        // clamped to its size.
        const size_t next = std::min(body.size(), body.find_first_not_of("\r\n", end));
        text.append(body.substr(end, next - end));
        start = next;
    }
    return text;
}

} // namespace vx
