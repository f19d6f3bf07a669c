#include "index/stablefile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

namespace {

bool sameStat(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && nanoseconds(a.st_mtim) == nanoseconds(b.st_mtim)
           && nanoseconds(a.st_ctim) == nanoseconds(b.st_ctim);
}

// Room for most files at once: its pages come as they are first used, while a room grown step
// by step would fault in its pages again at every step.
void makeRoom(ReadBuffer &buffer, size_t want)
{
    if (want <= buffer.room.capacity())
        return;
    constexpr size_t kStep = size_t(2) << 20;
    buffer.room = {};
    buffer.room = LargeBuffer(std::max(kKeptReadBuffer, (want + kStep - 1) / kStep * kStep));
}

// Reads up to the size st gives, into room for one byte more; false on a read error.
bool readAll(int fd, ReadBuffer &buffer, const struct stat &st)
{
    // One byte more than the size shows a file that grew.
    const size_t want = size_t(st.st_size) + 1;
    makeRoom(buffer, want);
    size_t got = 0;
    bool ok = true;
    while (got < want) {
        const ssize_t n = ::read(fd, buffer.room.data() + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        got += size_t(n);
        // Short of the extra byte: the end, unless it grew meanwhile, which the second fstat
        // shows; a read more to see the end would cost a call per file.
        if (got == size_t(st.st_size))
            break;
    }
    buffer.size = got;
    return ok;
}

} // namespace

bool readStable(const std::string &path, ReadBuffer &buffer, struct stat &st, uint64_t largest)
{
    // A listed file that became a fifo must not block the open; the type is checked below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    buffer.size = 0;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= largest;
    if (ok) {
        ok = readAll(fd, buffer, st);
        struct stat after
        {};
        ok = ok && buffer.size == size_t(st.st_size) && ::fstat(fd, &after) == 0
             && sameStat(st, after);
    }
    ::close(fd);
    return ok;
}

void keepOrFree(ReadBuffer &buffer)
{
    if (buffer.room.capacity() > kKeptReadBuffer)
        buffer = ReadBuffer{};
}

} // namespace vx
