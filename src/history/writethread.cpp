#include "history/writethread.h"

#include "common/filewrite.h"

TWriteThread::TWriteThread(std::string path, std::vector<std::string> lines, Finished onFinished)
    : m_path(std::move(path))
{
    m_thread = std::thread([this, lines = std::move(lines), onFinished = std::move(onFinished)] {
        const IoResult result = writeNow(m_path, lines);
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
