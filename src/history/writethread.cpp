/*
 * Writes result files on background threads, either whole through a temporary file or by finishing
 * a ResultStream that already sent its leading pieces to an unnamed file. A stream's append
 * records the views and owners and queues them for run, which the first append starts on a thread
 * of its own. finish queues the rest, lets run drain the queue and return, then names the file.
 * TWriteThread starts its thread in the constructor, runs onFinished as the thread's last step,
 * and WaitFor or the destructor joins it.
 */
#include "history/writethread.h"

#include "common/filewrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file's byte count is the sum of the piece lengths, 0 when there are no pieces.
uint64_t ResultBytes::size() const
{
    uint64_t total = 0;
    for (const std::string_view piece : pieces)
        total += piece.size();
    return total;
}

// The lambda runs at once, while `lines` is still alive, which is why it captures it by reference.
// The joined text lives in a shared string, and the single piece views it; holding the shared_ptr
// as owner keeps that view valid on the writer's thread after the caller's lines are gone.
TWriteThread::TWriteThread(std::string path, std::vector<std::string> lines, Finished onFinished)
    : TWriteThread(
        std::move(path),
        [&lines] {
            auto text = std::make_shared<const std::string>(vx::joinCrLf(lines));
            return ResultBytes{{*text}, text};
        }(),
        std::move(onFinished))
{}

ResultStream::ResultStream(std::string folder)
    : m_folder(std::move(folder))
{}

// Setting m_closing makes run return once its queue is empty, so batches already queued are still
// written. The descriptor is closed only after the join, since run writes through it.
ResultStream::~ResultStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

// An empty ResultBytes is ignored, so it neither starts the thread nor keeps an owner. The views
// stay in m_pieces for beginsOf, and the owners in m_owners, until the stream is destroyed.
void ResultStream::append(ResultBytes bytes)
{
    if (bytes.pieces.empty())
        return;
    m_pieces.insert(m_pieces.end(), bytes.pieces.begin(), bytes.pieces.end());
    m_owners.push_back(std::move(bytes.owner));
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(bytes.pieces));
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    else
        m_wake.notify_one();
}

// Compares addresses and lengths, not content. A stream of 3 pieces matches only an `all` whose
// first 3 views point at the same data with the same sizes, whatever follows them.
bool ResultStream::beginsOf(const ResultBytes &all) const
{
    if (all.pieces.size() < m_pieces.size())
        return false;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (all.pieces[i].data() != m_pieces[i].data()
            || all.pieces[i].size() != m_pieces[i].size())
            return false;
    }
    return true;
}

// A failed open or a failed write sets m_failed and keeps errno. Later batches are still dequeued
// but skipped, so the queue drains and finish reports the failure. The lock is released around
// each write so that append can queue meanwhile.
void ResultStream::run()
{
    const int fd = vx::openUnnamed(m_folder);
    std::unique_lock lock(m_mutex);
    m_fd = fd;
    if (fd < 0) {
        m_failed = true;
        m_errno = errno;
    }
    for (;;) {
        m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        // This is reached only when closing with nothing queued, so every queued batch has been
        // handled before run returns.
        if (m_queue.empty())
            return;
        const std::vector<std::string_view> pieces = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_failed)
            continue;
        lock.unlock();
        const bool written = vx::writePieces(fd, pieces);
        // errno is saved at once because sync_file_range may overwrite it.
        const int err = errno;
        // On their way to the disk now: the flush at the end has little left to wait for.
        if (written)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        lock.lock();
        if (!written) {
            m_failed = true;
            m_errno = err;
        }
    }
}

// The rest is queued behind the appended batches, so it lands after them in the file. If no append
// ever started a thread, run is called here, and since m_closing is already set, it writes the
// queue and returns. On success the descriptor is handed to commitUnnamed to be named at `path`.
IoResult ResultStream::finish(const std::string &path, const std::vector<std::string_view> &rest)
{
    {
        std::lock_guard lock(m_mutex);
        if (!rest.empty())
            m_queue.push_back(rest);
        m_closing = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    else
        run(); // nothing was appended: the rest is the whole file
    if (m_failed)
        return IoResult::failure("Cannot write file \"" + path + "\": " + std::strerror(m_errno),
                                 m_errno);
    return vx::commitUnnamed(m_fd, path);
}

TWriteThread::TWriteThread(std::string path, ResultBytes bytes, Finished onFinished)
    : TWriteThread(std::move(path), std::move(bytes), nullptr, std::move(onFinished))
{}

// The thread owns its moved copies of bytes, stream and onFinished. It reads m_path, which is
// initialised before the body creates the thread.
TWriteThread::TWriteThread(std::string path, ResultBytes bytes,
                           std::unique_ptr<ResultStream> stream, Finished onFinished)
    : m_path(std::move(path))
{
    m_thread = std::thread([this, bytes = std::move(bytes), stream = std::move(stream),
                            onFinished = std::move(onFinished)] {
        IoResult result = IoResult::success();
        bool streamed = false;
        // With 5 streamed pieces and 8 in bytes, finish gets views 5 to 7. A stream that is empty
        // or does not match is dropped unused when the thread ends.
        if (stream && stream->pieceCount() > 0 && stream->beginsOf(bytes)) {
            const auto rest = bytes.pieces.begin() + ptrdiff_t(stream->pieceCount());
            result = stream->finish(m_path, {rest, bytes.pieces.end()});
            streamed = bool(result);
        }
        // Without a stream, or where it failed, the bytes are written whole.
        if (!streamed) {
            std::string temporary;
            result = vx::writeTemporary(m_path, bytes.pieces, temporary);
            if (result)
                result = vx::commitTemporary(temporary, m_path);
        }
        struct stat st
        {};
        // After a failure, the path is removed only when it is a regular file of size 0. A link,
        // or a file with content, stays.
        if (!result && ::lstat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            ::unlink(m_path.c_str());
        if (onFinished)
            onFinished(result);
    });
}

// Joining here keeps `this`, which the running thread uses, valid until the thread ends.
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
