/*
 * Slow reference for literal search that the fast matcher's hit lines are compared with. It tries
 * the pattern at every byte offset, counts line breaks while it scans, and cuts each hit's context
 * from a 200-byte buffer. referenceHitLines drives one Reference whose line counter carries over
 * between findPattern calls, so each search must start after the previous hit.
 */
#include "referencematcher.h"

#include <cstring>

namespace {

struct Reference
{
    std::string_view file;
    std::string_view pattern;
    bool caseSensitive;
    bool wholeWord;
    // Breaks seen in the scanned bytes so far; the hit line number is this plus one.
    long line = 0;

    unsigned char at(size_t p) const { return static_cast<unsigned char>(file[p]); }

    static bool isWord(unsigned char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c >= 0x80;
    }

    long findPattern(size_t start)
    {
        const size_t size = file.size();
        if (pattern.empty() || start >= size)
            return -1;
        for (size_t p = start; p < size; ++p) {
            const unsigned char b = at(p);
            // A CR always counts and an LF counts only when no CR precedes it, so CR LF counts
            // once and LF CR twice.
            if (b == '\n' && !(p > 0 && at(p - 1) == '\r'))
                ++line;
            if (b == '\r')
                ++line;
            for (size_t j = 0; p + j < size && j < pattern.size(); ++j) {
                unsigned char c = at(p + j);
                // Only file bytes are lowered, so when case is ignored the pattern must already be
                // ASCII lower case.
                if (!caseSensitive && c >= 'A' && c <= 'Z')
                    c += 32;
                if (c != static_cast<unsigned char>(pattern[j]))
                    break;
                if (j + 1 == pattern.size()) {
                    const size_t after = p + pattern.size();
                    // A hit is kept only if the bytes on both sides are non-word bytes or the
                    // file's ends; any byte of 0x80 or more counts as a word byte.
                    const bool bounded = !wholeWord
                                         || ((p == 0 || !isWord(at(p - 1)))
                                             && (after >= size || !isWord(at(after))));
                    if (bounded)
                        return long(p);
                }
            }
        }
        return -1;
    }

    std::string context(size_t h) const
    {
        unsigned char buf[200];
        // 0x14 is at most 0x20, so any unfilled buffer bytes are trimmed below.
        std::memset(buf, 0x14, sizeof buf);
        const long size = long(file.size());
        long d = 0;
        while (long(h) + d < size && at(h + d) != '\r' && at(h + d) != '\n' && d < 100)
            ++d;
        long e = 0;
        // e includes the hit byte. A break stop leaves s on the break byte, which the trim drops.
        // At the file's start s clamps to 0 and one more byte follows: a hit at 10 gives e = 11
        // and 111 copied bytes.
        while (long(h) - e >= 0 && at(h - e) != '\r' && at(h - e) != '\n' && e < 100)
            ++e;
        long s = long(h) - e;
        if (s < 0)
            s = 0;
        for (long k = 0; k < d + e && s + k < size; ++k)
            buf[k] = at(s + k);
        size_t b = 0, n = sizeof buf;
        while (b < n && buf[b] <= 0x20)
            ++b;
        while (n > b && buf[n - 1] <= 0x20)
            --n;
        return std::string(reinterpret_cast<const char *>(buf) + b, n - b);
    }
};

} // namespace

std::vector<std::string> referenceHitLines(std::string_view file, std::string_view pattern,
                                           bool caseSensitive, bool wholeWord)
{
    Reference r{file, pattern, caseSensitive, wholeWord};
    std::vector<std::string> lines;
    // Resuming past the hit keeps hits from overlapping, so "aa" in "aaa" gives one line.
    for (long h = r.findPattern(0); h != -1; h = r.findPattern(size_t(h) + pattern.size()))
        lines.push_back("   (" + std::to_string(r.line + 1) + "): " + r.context(size_t(h)));
    return lines;
}
