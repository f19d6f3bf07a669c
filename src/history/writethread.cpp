#include "history/writethread.h"

#include "common/filewrite.h"

#include <sys/stat.h>
#include <unistd.h>

uint64_t ResultBytes::size() const
{
    uint64_t total = 0;
    for (const std::string_view piece : pieces)
        total += piece.size();
    return total;
}

TWriteThread::TWriteThread(std::string path, std::vector<std::string> lines, Finished onFinished)
    : TWriteThread(
        std::move(path),
        [&lines] {
            auto text = std::make_shared<const std::string>(vx::joinCrLf(lines));
            return ResultBytes{{*text}, text};
        }(),
        std::move(onFinished))
{}

TWriteThread::TWriteThread(std::string path, ResultBytes bytes, Finished onFinished)
    : m_path(std::move(path))
{
    m_thread = std::thread([this, bytes = std::move(bytes), onFinished = std::move(onFinished)] {
        std::string temporary;
        IoResult result = vx::writeTemporary(m_path, bytes.pieces, temporary);
        if (result)
            result = vx::commitTemporary(temporary, m_path);
        struct stat st
        {};
        if (!result && ::lstat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(m_path.c_str());
        if (onFinished)
            onFinished(result);
    });
}

TWriteThread::~TWriteThread()
{
    WaitFor();
}

void TWriteThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

IoResult TWriteThread::writeNow(const std::string &path, const std::vector<std::string> &lines)
{
    return vx::writeLinesCrLf(path, lines);
}
