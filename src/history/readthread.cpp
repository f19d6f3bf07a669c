/*
 * Scans the history directory on a worker thread for result files not yet known and hands back
 * (entry, file name) pairs. readHead gives each file's first bytes and change time, and
 * historyEntryOf turns these into an entry. readEntries then orders the pairs. The constructor
 * starts the thread at once, readEntries checks Stop's flag before each file, and the destructor
 * stops and joins.
 */
#include "history/readthread.h"

#include "common/bytes.h"
#include "common/programdir.h"
#include "history/resultfile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Up to `limit` first bytes of the file, and its time of last change.
std::string readHead(const std::string &path, size_t limit, int64_t &changed)
{
    // This buffer is sized up front and shrunk to what was read. An open failure returns an empty
    // head and leaves `changed` as the caller set it, and historyEntryOf rejects that head for
    // lacking a CR.
    std::string head(limit, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st
    {};
    // This is nanoseconds since the epoch, or 0 when fstat fails, so such a file sorts last within
    // its date.
    changed
        = ::fstat(fd, &st) == 0 ? int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec : 0;
    size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, head.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    ::close(fd);
    head.resize(got);
    return head;
}

} // namespace

TReadThread::TReadThread(const ProgramDir &dir, AddItems addItems, Finished onFinished,
                         std::unordered_set<std::string> known)
{
    m_thread = std::thread([this, historyDir = dir.historyDir(), addItems = std::move(addItems),
                            onFinished = std::move(onFinished), known = std::move(known)] {
        Items items = readEntries(historyDir, known, &m_stop);
        // onFinished runs even when the reader was stopped or found nothing, while addItems runs
        // only with pairs to give.
        if (!m_stop && !items.empty() && addItems)
            addItems(std::move(items));
        if (onFinished)
            onFinished();
    });
}

TReadThread::~TReadThread()
{
    Stop();
    WaitFor();
}

void TReadThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

TReadThread::Items TReadThread::readEntries(const std::string &historyDir,
                                            const std::unordered_set<std::string> &known,
                                            const std::atomic<bool> *stop)
{
    struct Found
    {
        std::string date; // what the list orders by
        int64_t changed;
        std::string entry, name;
    };
    std::vector<Found> found;
    for (std::string &name : vx::listResultFiles(historyDir)) {
        if (stop && stop->load())
            return {};
        if (known.contains(name))
            continue;
        int64_t changed = 0;
        // The name is joined to historyDir with no separator, so historyDir must end with one.
        if (auto entry = vx::historyEntryOf(name, readHead(historyDir + name, 1024, changed)))
            found.push_back({vx::toAsciiUpper(std::string_view(*entry).substr(0, 8)), changed,
                             std::move(*entry), std::move(name)});
    }
    // The order is descending: later leading eight characters first, then the later change time.
    // stable_sort keeps listing order for files equal in both.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        if (a.date != b.date)
            return a.date > b.date;
        return a.changed > b.changed;
    });
    Items items;
    items.reserve(found.size());
    for (Found &f : found)
        items.emplace_back(std::move(f.entry), std::move(f.name));
    return items;
}
