/*
 * Finds a search's hits again in one file, replaces the checked ones and describes the change as
 * previews, changed lines or a unified diff. planFileReplace reads the file once, picks its
 * encoding the way the search did, decodes it to UTF-8 when needed, and records each match's file
 * byte range, its original bytes and its encoded replacement. Every preview, changedLines and
 * planDiff is derived from that plan alone. stageFilePlan checks the file's size, modification
 * time, inode and every hit's bytes against the plan, keeps the original for undo, then stages the
 * new bytes. finishStagedFile puts them in place only when the flush succeeded and a fresh stat
 * still shows the same file.
 */
#include "replace/filereplace.h"

#include "common/filewrite.h"
#include "replace/replacematcher.h"
#include "replace/safewrite.h"
#include "replace/undostore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// The one reason every staleness check reports, whether the time, the size, the line numbers or a
// hit's bytes disagree.
constexpr const char *kChangedSinceSearch = "changed since the search";

int64_t mtimeNs(const struct stat &st)
{
    // Example: tv_sec 1 and tv_nsec 5 give 1000000005; compared exactly at staging and on
    // finishing.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads the whole file into `out` (its room kept for the next file), in one piece of the
// size its own stat gives, also kept in `st`: a file that grew meanwhile shows one byte more.
// The system's message on failure.
std::string readWhole(const std::string &path, std::string &out, struct stat &st)
{
    // Clearing keeps the capacity, so the resize below reuses the room without copying the
    // previous file's bytes.
    out.clear();
    // Opened without waiting and read only when regular, as a fifo put in its place would
    // block for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // On failure nothing was read and `out` stays empty.
    if (fd < 0)
        return std::strerror(errno);
    std::string error;
    if (::fstat(fd, &st) != 0)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        error = "not a regular file";
    size_t got = 0;
    if (error.empty()) {
        // One byte beyond the stat size: a file of 10 bytes gets a buffer of 11, and only a file
        // that grew since the fstat fills it.
        out.resize(size_t(st.st_size) + 1);
        while (got < out.size()) {
            // pread at `got` reads from an explicit offset, so no file position is shared or
            // moved.
            const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = std::strerror(errno);
            // Zero means end of file; an error keeps the bytes read so far but returns the
            // message.
            if (n <= 0)
                break;
            got += size_t(n);
            // A regular file reads short only at its end.
            if (got < out.size())
                break;
        }
    }
    ::close(fd);
    // Trims the buffer to what was read, so its size is the file's size, or st_size + 1 when it
    // grew.
    out.resize(got);
    return error;
}

bool isBreak(char c)
{
    // CR counts too, so a CRLF line's shown text leaves out its CR.
    return c == '\r' || c == '\n';
}

bool isContinuation(char c)
{
    // A byte of the form 10xxxxxx, which continues a UTF-8 character and never starts one.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// How the search read the file: the same choice as searchEncodedFile makes.
struct Reading
{
    // The encoding name as fileEncoding gives it.
    std::string encoding; // empty: the bytes as they are
    // Length of the byte order mark, skipped before decoding and added back to every file offset.
    size_t bom = 0;
    // Not empty: the file gets no hits and is left alone.
    std::string problem;
};

Reading readingOf(std::string_view bytes, const HitFinder &finder, const EncodingMode &mode)
{
    Reading reading;
    if (mode.setting != kEncodingBytes) {
        const bool marked = bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE")
                            || bytes.starts_with("\xFE\xFF");
        // Only auto mode without a byte order mark may have its guess replaced by the encoding
        // that holds the searched text.
        const bool detected = !marked && mode.setting == kEncodingAuto;
        FileEncoding encoding = fileEncoding(bytes, mode.setting, mode.preferred);
        if (detected && !encoding.name.empty()) {
            std::string holding = encodingHoldingText(bytes, finder.encodingHint(), mode.preferred);
            if (!holding.empty())
                encoding.name = std::move(holding);
        }
        reading.encoding = encoding.name;
        reading.bom = encoding.bomLength;
    }
    const std::string_view body = bytes.substr(reading.bom);
    if (!reading.encoding.empty()) {
        // Decoded positions map back through uint32_t offsets, so a body of 4 GiB or more cannot
        // be mapped.
        if (body.size() >= std::numeric_limits<uint32_t>::max())
            reading.problem = "too large to replace in";
        return reading;
    }
    // Undecoded bytes are used as UTF-8 text for lines and previews, so a NUL or invalid UTF-8
    // rules the file out.
    if (body.find('\0') != std::string_view::npos)
        reading.problem = "a binary file";
    else if (!isValidUtf8(body))
        reading.problem = "not read as text in its encoding (search with the encoding \"auto\")";
    return reading;
}

size_t charStart(std::string_view text, size_t at)
{
    // Stops at 0 and at the end, so `at` never leaves the text.
    while (at > 0 && at < text.size() && isContinuation(text[at]))
        --at;
    return at;
}

size_t charEnd(std::string_view text, size_t at)
{
    while (at < text.size() && isContinuation(text[at]))
        ++at;
    return at;
}

// Example: a 300-byte line with the mark at 200..205 and room 120 keeps bytes 80..200, then
// `middle`, then 205..300; the new mark is 120.
MarkedText around(std::string_view line, size_t mark, size_t markEnd, std::string_view middle,
                  size_t room)
{
    // The comparison keeps the unsigned subtraction from going below zero.
    const size_t lo = charStart(line, mark > room ? mark - room : 0);
    const size_t hi = charEnd(line, std::min(line.size(), markEnd + room));
    MarkedText out;
    out.text.reserve(hi - lo + middle.size());
    out.text.append(line.substr(lo, mark - lo));
    out.mark = out.text.size();
    out.text.append(middle);
    out.markEnd = out.text.size();
    out.text.append(line.substr(markEnd, hi - markEnd));
    return out;
}

struct Line
{
    std::string_view text; // without its LF
    // False only for a last line with no LF, which a diff shows with its "No newline" note.
    bool ended = true;     // an LF follows
};

// "a\nb" gives ("a", ended) and ("b", not ended); "a\n" gives one line and no empty one; empty
// bytes give none.
std::vector<Line> splitAtLf(std::string_view bytes)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back({bytes.substr(start), false});
            break;
        }
        lines.push_back({bytes.substr(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

void appendDiffLine(std::string &out, char sign, const Line &line)
{
    out += sign;
    out.append(line.text);
    out += '\n';
    if (!line.ended)
        out += "\\ No newline at end of file\n";
}

// `start` counts from 0: start 4, count 3 gives "5,3"; count 1 gives "5"; count 0 gives "4,0".
std::string hunkRange(size_t start, size_t count)
{
    // A range of no lines names the line before it.
    if (count == 0)
        return std::to_string(start) + ",0";
    return count == 1 ? std::to_string(start + 1)
                      : std::to_string(start + 1) + "," + std::to_string(count);
}

} // namespace

size_t FilePlan::checkedCount() const
{
    // Only checked hits count; an unchecked hit is neither written nor listed.
    return size_t(
        std::count_if(hits.begin(), hits.end(), [](const PlannedHit &h) { return h.checked; }));
}

namespace {

// Reads the file of a target into bytes, as it was when the search saw it; false with the
// plan's problem set when it cannot be read or changed since.
bool readTarget(const ReplaceTarget &target, std::string &bytes, struct stat &st, FilePlan &plan)
{
    if (const std::string error = readWhole(target.path, bytes, st); !error.empty()) {
        plan.problem = "cannot be read: " + error;
        return false;
    }
    // Compared in whole seconds: a write in the same second as the search passes this check.
    if (target.searchedAt > 0 && st.st_mtim.tv_sec > target.searchedAt) {
        plan.problem = kChangedSinceSearch;
        return false;
    }
    // The plan keeps what the file looked like, so staging can compare size, nanosecond time and
    // inode.
    plan.size = bytes.size();
    plan.mtimeNs = mtimeNs(st);
    plan.device = st.st_dev;
    plan.inode = st.st_ino;
    // readWhole reads one byte past the stat size, so a file that grew meanwhile is caught here.
    if (plan.size != uint64_t(st.st_size)) {
        plan.problem = kChangedSinceSearch;
        return false;
    }
    return true;
}

// The hit's replacement in the file's encoding; empty with the reason when the encoding cannot
// hold it both ways (the hit read back as the text that matched, and the replacement written
// and read back as itself).
std::string encodeHit(PlannedHit &hit, const PlannedHit *previous, std::string_view matched,
                      const std::string &encoding)
{
    if (encoding.empty()) {
        // Without an encoding the file is UTF-8, so its bytes are the UTF-8 text itself.
        hit.replacement = hit.replacementText;
        return {};
    }
    // A literal replacement over a hundred identical hits is encoded and checked only once.
    if (previous && previous->replacementText == hit.replacementText
        && previous->original == hit.original) {
        // The same text as the hit before: already found to be held by the encoding.
        hit.replacement = previous->replacement;
        return {};
    }
    hit.replacement = encodeFromUtf8(hit.replacementText, encoding);
    // Round trip: the replacement must encode and decode back to the same UTF-8.
    if (decodeToUtf8(hit.replacement, encoding) != hit.replacementText)
        return "the replacement \"" + hit.replacementText + "\" cannot be written in " + encoding;
    // The hit's file bytes must decode to exactly the text the matcher matched.
    if (decodeToUtf8(hit.original, encoding) != matched)
        return "a hit does not read back as it was found in " + encoding;
    return {};
}

// Adds the hit's line to the plan's lines (once for the hits of one line; the matches come in
// the order of their lines) and marks the hit in it.
void addHitLine(FilePlan &plan, PlannedHit &hit, const ReplaceMatcher::Match &m,
                std::string_view text, uint64_t &lastLine)
{
    // lastLine starts at 0, so the first hit always adds a line through the empty check.
    const bool added = plan.lines.empty() || m.line != lastLine;
    lastLine = m.line;
    size_t lineStart = m.begin;
    // Scans back from the match to the previous CR or LF in the UTF-8 text; the line's end is
    // scanned forward from the match's end.
    while (lineStart > 0 && !isBreak(text[lineStart - 1]))
        --lineStart;
    if (added) {
        size_t lineEnd = m.end;
        while (lineEnd < text.size() && !isBreak(text[lineEnd]))
            ++lineEnd;
        plan.lines.emplace_back(text.substr(lineStart, lineEnd - lineStart));
    }
    // Hits of one line share its entry; the marks are UTF-8 byte offsets from the line's start.
    hit.lineIndex = plan.lines.size() - 1;
    hit.mark = m.begin - lineStart;
    hit.markEnd = m.end - lineStart;
}

} // namespace

FilePlan planFileReplace(const ReplaceTarget &target, const ReplaceMatcher &matcher,
                         std::string_view replacement, const EncodingMode &mode,
                         std::string *keptBytes, bool withLines, struct stat *keptStat)
{
    FilePlan plan;
    plan.path = target.path;
    // Checked before reading; expansion can still bring a line break in through a group, which the
    // loop checks again.
    if (replacement.find_first_of("\r\n") != std::string_view::npos) {
        plan.problem = "the replacement must be one line";
        return plan;
    }
    std::string ownBytes;
    // A caller's buffer is filled and keeps the bytes once this returns, for staging without a
    // second read.
    std::string &bytes = keptBytes ? *keptBytes : ownBytes;
    struct stat ownStat
    {};
    if (!readTarget(target, bytes, keptStat ? *keptStat : ownStat, plan))
        return plan;
    const Reading reading = readingOf(bytes, matcher.finder(), mode);
    plan.encoding = reading.encoding;
    if (!reading.problem.empty()) {
        plan.problem = reading.problem;
        return plan;
    }
    const std::string_view body = std::string_view(bytes).substr(reading.bom);
    std::vector<uint32_t> offsets;
    std::string decoded;
    // offsets[i] gives the body position of decoded byte i; fileOffset adds the BOM. Example:
    // UTF-16LE with a 2-byte BOM maps decoded byte 0 to file byte 2.
    if (!reading.encoding.empty())
        decoded = decodeToUtf8(body, reading.encoding, &offsets);
    const std::string_view text = reading.encoding.empty() ? body : std::string_view(decoded);
    const auto fileOffset = [&](size_t at) {
        return reading.bom + (reading.encoding.empty() ? at : size_t(offsets[at]));
    };

    const std::vector<ReplaceMatcher::Match> matches = matcher.matches(text);
    if (!target.hitLines.empty()) {
        bool same = matches.size() == target.hitLines.size();
        for (size_t i = 0; same && i < matches.size(); ++i)
            same = matches[i].line == target.hitLines[i];
        if (!same) {
            plan.problem = kChangedSinceSearch;
            return plan;
        }
    }
    plan.hits.reserve(matches.size());
    uint64_t lastLine = 0;
    for (const ReplaceMatcher::Match &m : matches) {
        PlannedHit hit;
        hit.line = m.line;
        hit.begin = fileOffset(m.begin);
        hit.end = fileOffset(m.end);
        // The bytes as they are in the file, in its encoding, compared again when staging.
        hit.original.assign(bytes, hit.begin, hit.end - hit.begin);
        hit.replacementText = expandReplacement(replacement, m.groupList());
        if (hit.replacementText.find_first_of("\r\n") != std::string::npos) {
            plan.problem = "the replacement must be one line";
            break;
        }
        // Taken before this hit is pushed, so growing the vector cannot invalidate it.
        const PlannedHit *previous = plan.hits.empty() ? nullptr : &plan.hits.back();
        // groups[0] is the whole match, in UTF-8, compared against the hit's decoded bytes.
        plan.problem = encodeHit(hit, previous, m.groups[0], reading.encoding);
        if (!plan.problem.empty())
            break;
        if (withLines)
            addHitLine(plan, hit, m, text, lastLine);
        plan.hits.push_back(std::move(hit));
    }
    // One bad hit drops all of them, so a plan with a problem never writes part of a file.
    if (!plan.problem.empty()) {
        plan.hits.clear();
        plan.lines.clear();
    }
    return plan;
}

MarkedText previewBefore(const FilePlan &plan, const PlannedHit &hit, size_t room)
{
    const std::string_view line = plan.lines[hit.lineIndex];
    // The middle is the hit's own text, so only the cut and the marks differ from previewAfter.
    return around(line, hit.mark, hit.markEnd, line.substr(hit.mark, hit.markEnd - hit.mark), room);
}

MarkedText previewAfter(const FilePlan &plan, const PlannedHit &hit, size_t room)
{
    return around(plan.lines[hit.lineIndex], hit.mark, hit.markEnd, hit.replacementText, room);
}

std::vector<std::pair<uint64_t, std::string>> changedLines(const FilePlan &plan)
{
    // The hits come in the order of their lines, so each line's hits follow one another.
    std::vector<std::pair<uint64_t, std::string>> lines;
    // SIZE_MAX stands for no line yet, so close does nothing before the first checked hit.
    size_t lineIndex = SIZE_MAX, at = 0;
    const auto close = [&] {
        if (lineIndex != SIZE_MAX)
            lines.back().second.append(plan.lines[lineIndex], at);
    };
    for (const PlannedHit &hit : plan.hits) {
        if (!hit.checked)
            continue;
        if (hit.lineIndex != lineIndex) {
            close();
            lineIndex = hit.lineIndex;
            at = 0;
            lines.emplace_back(hit.line, std::string());
        }
        std::string &out = lines.back().second;
        // Copies the text between the previous hit's end and this hit's mark. Example: "foo foo"
        // with both hits to "bar" gives "bar" + " " + "bar".
        out.append(plan.lines[lineIndex], at, hit.mark - at);
        out += hit.replacementText;
        at = hit.markEnd;
    }
    close();
    return lines;
}

std::string replacedBytes(std::string_view bytes, const FilePlan &plan)
{
    std::string out;
    // Only a reservation; the output grows as needed.
    out.reserve(bytes.size() + plan.hits.size() * 8);
    size_t at = 0;
    // Relies on the hits in ascending order of begin, as the matches give them.
    for (const PlannedHit &hit : plan.hits) {
        if (!hit.checked)
            continue;
        out.append(bytes.substr(at, hit.begin - at));
        out += hit.replacement;
        at = hit.end;
    }
    out.append(bytes.substr(at));
    return out;
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    // The device and inode make another file put at the same path count as changed, as does the
    // size or nanosecond time.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && mtimeNs(a) == mtimeNs(b);
}

} // namespace

StagedFile stageFilePlan(const FilePlan &plan, const ApplyOptions &options, bool flushNow,
                         const KeptRead *read)
{
    StagedFile staged;
    FileOutcome &outcome = staged.outcome;
    outcome.path = plan.path;
    const auto skip = [&](std::string reason) {
        // Skipped leaves the file alone for a reason found before writing; Failed means a read,
        // undo or write step went wrong.
        outcome.kind = FileOutcome::Skipped;
        outcome.reason = std::move(reason);
        return std::move(staged);
    };
    const auto fail = [&](std::string reason) {
        outcome.kind = FileOutcome::Failed;
        outcome.reason = std::move(reason);
        return std::move(staged);
    };
    if (!plan.problem.empty())
        return skip(plan.problem);
    // No checked hit: returned Untouched, the outcome's default, and the file is not read.
    if (plan.checkedCount() == 0)
        return staged;
    // Each thread's read buffer serves file after file.
    thread_local std::string ownBytes;
    std::string_view bytes;
    // Bytes and stat from the plan's own read, which saves reading the file a second time.
    if (read) {
        bytes = read->bytes;
        staged.before = read->st;
    } else {
        if (const std::string error = readWhole(plan.path, ownBytes, staged.before); !error.empty())
            return fail("cannot be read: " + error);
        bytes = ownBytes;
    }
    // The inode is compared only when the plan recorded one; the device is not compared here.
    if (bytes.size() != plan.size || mtimeNs(staged.before) != plan.mtimeNs
        || (plan.inode && staged.before.st_ino != plan.inode))
        return skip(kChangedSinceSearch);
    // Every hit is compared, unchecked ones too, so any change under any hit skips the file.
    for (const PlannedHit &hit : plan.hits) {
        if (bytes.substr(hit.begin, hit.end - hit.begin) != hit.original)
            return skip(kChangedSinceSearch);
    }
    const std::string written = replacedBytes(bytes, plan);
    // The hash is of the new bytes, given to the undo store once they are in place.
    if (options.undo)
        staged.hash = contentHash(written);
    if (options.undo) {
        // The original is kept before anything is written; a write that fails drops it again.
        const IoResult kept
            = options.undo->keepOriginal(plan.path, bytes, staged.before, staged.undoId, flushNow);
        if (!kept)
            return fail("its original could not be kept for undo: " + kept.message);
    }
    const IoResult result = stageWrite(
        plan.path, written, options.keepDate ? std::optional(staged.before.st_mtim) : std::nullopt,
        flushNow, staged.write);
    if (!result) {
        if (options.undo)
            options.undo->dropOriginal(staged.undoId);
        return fail(result.message);
    }
    outcome.kind = FileOutcome::Replaced;
    return staged;
}

FileOutcome finishStagedFile(StagedFile &staged, const FilePlan &plan, const ApplyOptions &options,
                             const IoResult &flushed)
{
    FileOutcome &outcome = staged.outcome;
    // Skipped, Failed and Untouched outcomes come back as staging set them.
    if (outcome.kind != FileOutcome::Replaced)
        return std::move(outcome);
    const auto leave = [&](FileOutcome::Kind kind, std::string reason) {
        // Leaving drops both the staged bytes and the kept original, so neither outlives a file
        // that was not replaced.
        dropStaged(staged.write);
        if (options.undo)
            options.undo->dropOriginal(staged.undoId);
        outcome.kind = kind;
        outcome.reason = std::move(reason);
        return std::move(outcome);
    };
    if (!flushed)
        return leave(FileOutcome::Failed, flushed.message);
    // Staged files wait for their batch: one changed meanwhile keeps the change.
    struct stat now
    {};
    // A file that changed between staging and this point keeps its change and is reported as
    // changed.
    if (::stat(plan.path.c_str(), &now) != 0 || !sameFile(now, staged.before))
        return leave(FileOutcome::Skipped, kChangedSinceSearch);
    if (const IoResult placed = putInPlace(staged.write); !placed)
        return leave(FileOutcome::Failed, placed.message);
    // Only after the bytes are in place is the undo entry told the file was replaced.
    if (options.undo)
        options.undo->replaced(staged.undoId, staged.hash);
    outcome.replaced = plan.checkedCount();
    outcome.lines = changedLines(plan);
    return std::move(outcome);
}

FileOutcome applyFilePlan(const FilePlan &plan, const ApplyOptions &options)
{
    // Flushed during staging, so finishing is passed a success.
    StagedFile staged = stageFilePlan(plan, options, true);
    FileOutcome outcome = finishStagedFile(staged, plan, options, IoResult::success());
    if (options.undo) {
        const IoResult records = options.undo->writeRecords();
        // The file stays Replaced; the reason only says it cannot be undone.
        if (!records && outcome.kind == FileOutcome::Replaced)
            outcome.reason = "its undo data could not be written: " + records.message;
    }
    return outcome;
}

std::string unifiedDiff(std::string_view before, std::string_view after, const std::string &oldName,
                        const std::string &newName)
{
    if (before == after)
        return {};
    const std::vector<Line> a = splitAtLf(before);
    const std::vector<Line> b = splitAtLf(after);
    const auto same = [](const Line &x, const Line &y) {
        return x.text == y.text && x.ended == y.ended;
    };
    // Changes are (first line of a, lines of a, first line of b, lines of b).
    struct Change
    {
        size_t a, an, b, bn;
    };
    std::vector<Change> changes;
    if (a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (same(a[i], b[i]))
                continue;
            if (!changes.empty() && changes.back().a + changes.back().an == i) {
                ++changes.back().an;
                ++changes.back().bn;
            } else {
                changes.push_back({i, 1, i, 1});
            }
        }
    } else {
        // A replacement whose bytes hold a line feed (in UTF-16) moves the lines: one change
        // from the first line that differs to the last.
        size_t head = 0;
        // Different counts: one change between the common head and the common tail. Example: 10
        // lines against 11, head 4 and tail 5, give (4, 1, 4, 2).
        while (head < a.size() && head < b.size() && same(a[head], b[head]))
            ++head;
        size_t tail = 0;
        // The tail is bounded by what follows the head, so head and tail never overlap.
        while (tail < a.size() - head && tail < b.size() - head
               && same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
            ++tail;
        changes.push_back({head, a.size() - head - tail, head, b.size() - head - tail});
    }
    constexpr size_t kContext = 3;
    std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
    for (size_t c = 0; c < changes.size();) {
        size_t last = c;
        // Changes at most six unchanged lines apart share a hunk, those lines shown as context.
        while (last + 1 < changes.size()
               && changes[last + 1].a <= changes[last].a + changes[last].an + 2 * kContext)
            ++last;
        // Example: a change (10, 2, 10, 2) in 20 lines gives a from 7 to 15 and b from 7 to 15,
        // written "@@ -8,8 +8,8 @@".
        const size_t aStart = changes[c].a > kContext ? changes[c].a - kContext : 0;
        const size_t bStart = changes[c].b - (changes[c].a - aStart);
        const size_t aEnd = std::min(a.size(), changes[last].a + changes[last].an + kContext);
        // b gets as many trailing context lines as a, counted after its own last change.
        const size_t bEnd
            = changes[last].b + changes[last].bn + (aEnd - changes[last].a - changes[last].an);
        out += "@@ -" + hunkRange(aStart, aEnd - aStart) + " +" + hunkRange(bStart, bEnd - bStart)
               + " @@\n";
        size_t ai = aStart;
        for (size_t k = c; k <= last; ++k) {
            for (; ai < changes[k].a; ++ai)
                appendDiffLine(out, ' ', a[ai]);
            for (size_t i = 0; i < changes[k].an; ++i)
                appendDiffLine(out, '-', a[changes[k].a + i]);
            for (size_t i = 0; i < changes[k].bn; ++i)
                appendDiffLine(out, '+', b[changes[k].b + i]);
            ai = changes[k].a + changes[k].an;
        }
        for (; ai < aEnd; ++ai)
            appendDiffLine(out, ' ', a[ai]);
        c = last + 1;
    }
    return out;
}

namespace {

// The line of `bytes` that starts at `at`, and where the next one starts.
Line lineFrom(std::string_view bytes, size_t at, size_t &next)
{
    // With no LF left the line runs to the end and `next` is the size, which ends the callers'
    // loops.
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) {
        next = bytes.size();
        return {bytes.substr(at), false};
    }
    next = end + 1;
    return {bytes.substr(at, end - at), true};
}

size_t lineStartBefore(std::string_view bytes, size_t at)
{
    // Example: "ab\ncd" at 4 searches back from 3, finds the LF at 2 and gives 3; at 0 gives 0.
    const size_t lf = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
    return lf == std::string_view::npos ? 0 : lf + 1;
}

} // namespace

std::string planDiff(std::string_view bytes, const FilePlan &plan, const std::string &oldName,
                     const std::string &newName)
{
    // A hit or a replacement holding a line feed byte (in UTF-16), or text added after the
    // last line, moves the lines: the whole files are compared.
    const bool endsInLf = bytes.empty() || bytes.back() == '\n';
    // A checked hit starting at or past the end of LF-ending bytes adds a line of its own.
    for (const PlannedHit &hit : plan.hits) {
        if (hit.checked
            && (hit.original.find('\n') != std::string::npos
                || hit.replacement.find('\n') != std::string::npos
                || (hit.begin >= bytes.size() && endsInLf)))
            return unifiedDiff(bytes, replacedBytes(bytes, plan), oldName, newName);
    }
    // Every line stays a line: the changed ones are those of the checked hits whose text
    // differs afterwards.
    struct Changed
    {
        size_t index = 0;      // its number, from 0
        size_t begin = 0;      // where it starts in bytes
        std::string after;     // its text after the replace, without its line feed
        bool ended = true;     // a line feed follows
        std::string_view text; // its text before
    };
    std::vector<Changed> changed;
    // LFs are counted only from the previous line's start, so each byte is counted once over the
    // whole file.
    size_t index = 0, countedTo = 0;
    for (size_t h = 0; h < plan.hits.size();) {
        if (!plan.hits[h].checked) {
            ++h;
            continue;
        }
        const size_t begin = lineStartBefore(bytes, plan.hits[h].begin);
        size_t next = 0;
        const Line line = lineFrom(bytes, begin, next);
        const size_t end = begin + line.text.size();
        index += size_t(std::count(bytes.begin() + countedTo, bytes.begin() + begin, '\n'));
        countedTo = begin;
        std::string after;
        after.reserve(line.text.size() + 16);
        size_t at = begin;
        // Takes every hit starting on this line, up to and including its end, so a hit at the
        // line's end belongs here.
        for (; h < plan.hits.size() && plan.hits[h].begin <= end; ++h) {
            const PlannedHit &hit = plan.hits[h];
            if (!hit.checked)
                continue;
            after.append(bytes.substr(at, hit.begin - at));
            after += hit.replacement;
            at = hit.end;
        }
        after.append(bytes.substr(at, end - at));
        // A line whose replacement gives back the same text is not a change.
        if (after != line.text)
            changed.push_back({index, begin, std::move(after), line.ended, line.text});
    }
    if (changed.empty())
        return {};

    constexpr size_t kContext = 3;
    std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
    for (size_t c = 0; c < changed.size();) {
        // The hunk's changed lines: those within twice the context of the one before.
        size_t last = c;
        // Joins changed lines at most six unchanged lines apart into one hunk, as unifiedDiff
        // does.
        while (last + 1 < changed.size()
               && changed[last + 1].index <= changed[last].index + 1 + 2 * kContext)
            ++last;
        size_t start = changed[c].begin;
        size_t aStart = changed[c].index;
        for (; aStart > 0 && aStart + kContext > changed[c].index; --aStart)
            start = lineStartBefore(bytes, start - 1);
        size_t afterLast = 0;
        // afterLast is where the line after the last changed one starts; then up to three more
        // lines are counted while bytes remain.
        lineFrom(bytes, changed[last].begin, afterLast);
        size_t aEnd = changed[last].index + 1;
        for (size_t tail = afterLast;
             aEnd < changed[last].index + 1 + kContext && tail < bytes.size(); ++aEnd)
            lineFrom(bytes, tail, tail);
        // Each line stays one line, so the old and new ranges are the same.
        const std::string range = hunkRange(aStart, aEnd - aStart);
        out += "@@ -" + range + " +" + range + " @@\n";
        size_t at = start;
        size_t line = aStart;
        for (size_t k = c; k <= last;) {
            for (; line < changed[k].index; ++line)
                appendDiffLine(out, ' ', lineFrom(bytes, at, at));
            // A run of changed lines next to each other: all of them before, then after.
            size_t runEnd = k + 1;
            while (runEnd <= last && changed[runEnd].index == changed[runEnd - 1].index + 1)
                ++runEnd;
            for (size_t i = k; i < runEnd; ++i)
                appendDiffLine(out, '-', {changed[i].text, changed[i].ended});
            for (size_t i = k; i < runEnd; ++i)
                appendDiffLine(out, '+', {changed[i].after, changed[i].ended});
            line = changed[runEnd - 1].index + 1;
            // Moves `at` past the run's last changed line, to the next line of context.
            lineFrom(bytes, changed[runEnd - 1].begin, at);
            k = runEnd;
        }
        for (; line < aEnd; ++line)
            appendDiffLine(out, ' ', lineFrom(bytes, at, at));
        c = last + 1;
    }
    return out;
}

} // namespace vx
