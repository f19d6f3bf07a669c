#include "history/readthread.h"

#include "common/programdir.h"
#include "history/resultfile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string readHead(const std::string &path, size_t limit)
{
    std::string head(limit, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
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

TReadThread::TReadThread(const ProgramDir &dir, AddItem addItem, Finished onFinished)
{
    m_thread = std::thread([this, historyDir = dir.historyDir(), addItem = std::move(addItem),
                            onFinished = std::move(onFinished)] {
        readEntries(historyDir, addItem, &m_stop);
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

void TReadThread::readEntries(const std::string &historyDir, const AddItem &addItem,
                              const std::atomic<bool> *stop)
{
    for (const std::string &name : vx::listResultFiles(historyDir)) {
        if (stop && stop->load())
            return;
        if (auto entry = vx::historyEntryOf(name, readHead(historyDir + name, 1024)))
            addItem(*entry, name);
    }
}
