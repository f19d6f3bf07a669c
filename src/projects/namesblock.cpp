/*
 * Loads the block of names that a project list line points to in the names file, reading only the
 * offset and length the line gives. Failures are reported in problem rather than thrown: a bad
 * reference, an unreadable or non-regular file, an offset past the end, or a block cut short by
 * the file's end or by maxBytes.
 */
#include "projects/namesblock.h"

#include "engine/prjsearch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool allDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "(<digits>,<digits>)" at the end of the line: anything else (a sign, blanks, letters, a
// missing part) is a damaged line, not a block to guess at.
bool endsInBlockRef(std::string_view line)
{
    const size_t open = line.rfind('(');
    if (open == std::string_view::npos || !line.ends_with(')'))
        return false;
    // For "(12,340)" inner is "12,340", since the slice drops the "(" and the closing ")".
    const std::string_view inner = line.substr(open + 1, line.size() - open - 2);
    const size_t comma = inner.find(',');
    return comma != std::string_view::npos && allDigits(inner.substr(0, comma))
           && allDigits(inner.substr(comma + 1));
}

bool readAt(int fd, std::string &into, int64_t offset)
{
    size_t got = 0;
    while (got < into.size()) {
        const ssize_t n
            = ::pread(fd, into.data() + got, into.size() - got, off_t(offset) + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A file shorter than asked ends the loop, and the string shrinks to what was read.
        if (n == 0)
            break;
        got += size_t(n);
    }
    into.resize(got);
    return true;
}

} // namespace

NamesBlock NamesBlock::load(const std::string &namesFile, std::string_view listLine,
                            int64_t maxBytes)
{
    NamesBlock block;
    if (!endsInBlockRef(listLine)) {
        block.problem = Problem::NoBlock;
        return block;
    }
    // A block of length zero yields no names and no problem, and the names file is never opened.
    if (listLine.ends_with(",0)"))
        return block;
    const TPrjThread::BlockRef ref = TPrjThread::parseListLine(listLine);
    if (!ref.ok) {
        block.problem = Problem::NoBlock;
        return block;
    }

    const int fd = ::open(namesFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st
    {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        block.problem = Problem::Unreadable;
        return block;
    }
    const int64_t fileSize = st.st_size;
    int64_t length = ref.length;
    if (ref.offset >= fileSize) {
        ::close(fd);
        block.problem = Problem::PastEnd;
        return block;
    }
    // Example: offset 100 and length 50 in a 120-byte file leave 20 bytes, marked Truncated. If
    // the rest still exceeds maxBytes, TooLarge replaces that mark.
    if (length > fileSize - ref.offset) {
        length = fileSize - ref.offset;
        block.problem = Problem::Truncated;
    }
    if (length > maxBytes) {
        length = maxBytes;
        block.problem = Problem::TooLarge;
    }
    block.names.resize(size_t(length));
    const bool read = readAt(fd, block.names, ref.offset);
    ::close(fd);
    if (!read) {
        block.names.clear();
        block.problem = Problem::Unreadable;
        return block;
    }
    // A cut block keeps whole names only.
    if (block.problem == Problem::TooLarge) {
        // Cuts after the last CRLF so a name split by maxBytes is dropped; with no CRLF in the cut
        // part, no names are kept.
        const size_t end = block.names.rfind("\r\n");
        block.names.resize(end == std::string::npos ? 0 : end + 2);
    }
    if (block.names.ends_with("\r\n"))
        block.names.resize(block.names.size() - 2);
    return block;
}
