/*
 * Reads one directory's block of names from a names file, given a list-file line ending in
 * "(offset,length)". Every kind of damage becomes a Problem instead of a failure. blockRef parses
 * the pair strictly. load checks it against the file's size and the shown limit, reads with pread,
 * and trims the block to whole names without a final CR LF.
 */
#include "index/namesblock.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A number of the list file: plain decimal digits that fit 32 bits signed.
std::optional<int64_t> blockNumber(std::string_view digits)
{
    // The digit check runs before from_chars, so a '-' is refused. The int32_t target turns values
    // over 2147483647 into an error.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return v;
}

// "(<offset>,<length>)" at the end of the line. Anything else (a sign, blanks, letters, a
// missing part, a number past 32 bits) is a damaged line, not a block to guess at.
std::optional<std::pair<int64_t, int64_t>> blockRef(std::string_view line)
{
    // The last '(' is used, so "a(b) (10,20)" gives offset 10 and length 20.
    const size_t open = line.rfind('(');
    if (open == std::string_view::npos || !line.ends_with(')'))
        return std::nullopt;
    const std::string_view inner = line.substr(open + 1, line.size() - open - 2);
    const size_t comma = inner.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto offset = blockNumber(inner.substr(0, comma));
    // Everything after the first comma is taken, so "1,2,3" fails because "2,3" is not all digits.
    const auto length = blockNumber(inner.substr(comma + 1));
    if (!offset || !length)
        return std::nullopt;
    return std::pair{*offset, *length};
}

// A file shorter than expected shrinks `into` to the bytes read instead of failing; only a read
// error returns false.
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
    const auto ref = blockRef(listLine);
    if (!ref) {
        block.problem = Problem::NoBlock;
        return block;
    }
    const auto [offset, blockLength] = *ref;
    // A length of 0 returns an empty block with no problem, without opening the file.
    if (blockLength == 0)
        return block;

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
    int64_t length = blockLength;
    // With a 100-byte file, offset 90 and length 50, 10 bytes are read and marked Truncated. A
    // later cut to maxBytes replaces that with TooLarge.
    if (offset >= fileSize) {
        ::close(fd);
        block.problem = Problem::PastEnd;
        return block;
    }
    if (length > fileSize - offset) {
        length = fileSize - offset;
        block.problem = Problem::Truncated;
    }
    if (length > maxBytes) {
        length = maxBytes;
        block.problem = Problem::TooLarge;
    }
    block.names.resize(size_t(length));
    const bool read = readAt(fd, block.names, offset);
    ::close(fd);
    if (!read) {
        block.names.clear();
        block.problem = Problem::Unreadable;
        return block;
    }
    // A cut block keeps whole names only.
    if (block.problem == Problem::TooLarge) {
        const size_t end = block.names.rfind("\r\n");
        block.names.resize(end == std::string::npos ? 0 : end + 2);
    }
    if (block.names.ends_with("\r\n"))
        block.names.resize(block.names.size() - 2);
    return block;
}
