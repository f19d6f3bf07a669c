/*
 * Reads an archive held in memory through libarchive, one regular-file member at a time, and turns
 * member paths into a plain slash-separated form. The constructor opens the reader. next() moves
 * to a member and records its path, encryption flag and declared size, and read() then fills a
 * buffer with that member's bytes under a byte limit. A libarchive failure leaves its text in
 * m_error. When the failure is fatal it also clears m_open, so every later next() returns Failed.
 */
#include "readers/archivereader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

namespace vx::readers {

namespace {

// Read in slices of this size, so a limit or a stop is seen within one slice.
constexpr size_t kSlice = 256 * 1024;

} // namespace

std::string cleanMemberPath(std::string_view path)
{
    // Splits on '/' and keeps each step that is neither empty nor ".", so "./a//b/" gives "a/b"
    // and "/x" gives "x"; ".." steps stay as they are, and an empty path gives an empty string.
    std::string clean;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view step = path.substr(start, end - start);
        if (!step.empty() && step != ".") {
            if (!clean.empty())
                clean += '/';
            clean += step;
        }
        start = end + 1;
    }
    return clean;
}

ArchiveReader::ArchiveReader(std::string_view bytes, bool raw)
    : m_archive(archive_read_new())
{
    if (!m_archive) {
        m_error = "out of memory";
        return;
    }
    archive_read_support_filter_all(m_archive);
    // With raw only the raw format is enabled, so a lone compressed file reads as one member;
    // otherwise any format libarchive knows, behind any filter.
    if (raw) {
        archive_read_support_format_raw(m_archive);
    } else {
        archive_read_support_format_all(m_archive);
    }
    // On failure m_open stays false, so next() returns Failed with the error kept here.
    if (archive_read_open_memory(m_archive, bytes.data(), bytes.size()) != ARCHIVE_OK)
        noteError("not an archive");
    else
        m_open = true;
}

ArchiveReader::~ArchiveReader()
{
    if (m_archive)
        archive_read_free(m_archive);
}

void ArchiveReader::noteError(const char *fallback)
{
    // Prefers libarchive's own message and falls back when there is no handle or the message is
    // empty.
    const char *text = m_archive ? archive_error_string(m_archive) : nullptr;
    m_error = text && *text ? text : fallback;
}

ArchiveReader::Next ArchiveReader::next()
{
    if (!m_open)
        return Next::Failed;
    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(m_archive, &entry);
        if (r == ARCHIVE_EOF)
            return Next::End;
        // Warnings still yield the header; only failed or fatal results end the archive.
        if (r < ARCHIVE_WARN) {
            noteError("damaged archive");
            m_open = false;
            return Next::Failed;
        }
        // Directories, links and other non-regular entries are passed over; libarchive skips their
        // data on the next header read.
        if (archive_entry_filetype(entry) != AE_IFREG)
            continue;
        const char *name = archive_entry_pathname_utf8(entry);
        // Falls back to the native pathname when no UTF-8 form is available; a missing or all-"."
        // name becomes "data".
        if (!name)
            name = archive_entry_pathname(entry);
        m_path = cleanMemberPath(name ? name : "");
        if (m_path.empty())
            m_path = "data";
        m_encrypted = archive_entry_is_encrypted(entry) != 0;
        m_declaredSize = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        return Next::Member;
    }
}

ArchiveReader::Data ArchiveReader::read(std::string &out, uint64_t limit,
                                        const std::function<bool()> &keepGoing)
{
    out.clear();
    for (;;) {
        if (keepGoing && !keepGoing())
            return Data::Stopped;
        const size_t at = out.size();
        // A member of a known size is read in one go, into no more room than it needs.
        const uint64_t slice
            = at == 0 && m_declaredSize >= 0 ? uint64_t(m_declaredSize) + 1 : uint64_t(kSlice);
        // Each request asks for one byte more than the limit allows, so a member over the limit
        // shows as more than limit bytes. Example: limit 10 and an undeclared 50-byte member: want
        // is min(262144, 11) = 11, got 11, and 11 > 10 gives TooLarge. A declared size of 100 asks
        // 101 at first; the next pass reads 0 and returns Whole. at is at most limit here.
        const size_t want = size_t(std::min<uint64_t>(slice, limit + 1 - at));
        out.resize(at + want);
        const la_ssize_t got = archive_read_data(m_archive, out.data() + at, want);
        if (got < 0) {
            out.resize(at);
            noteError("damaged member");
            // Only a failed or fatal result closes the reader; after a warning the next member can
            // still be tried.
            if (got < ARCHIVE_WARN)
                m_open = false;
            return Data::Failed;
        }
        out.resize(at + size_t(got));
        if (out.size() > limit)
            return Data::TooLarge;
        if (got == 0)
            return Data::Whole;
    }
}

uint64_t ArchiveReader::streamBytes() const
{
    if (!m_archive)
        return 0;
    const la_int64_t n = archive_filter_bytes(m_archive, 0);
    // A zero or negative count from libarchive reads as 0.
    return n > 0 ? uint64_t(n) : 0;
}

bool ArchiveReader::skipsCheaply() const
{
    // True only when filter 0 is ARCHIVE_FILTER_NONE, so the stream has no decompression layer; no
    // handle gives false.
    return m_archive && archive_filter_code(m_archive, 0) == ARCHIVE_FILTER_NONE;
}

} // namespace vx::readers
