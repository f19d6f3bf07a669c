#pragma once

#include "common/ioresult.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Saves one result page as a result file on its own thread: the lines, each followed by
// CR LF, written to a temporary file in the same folder and renamed to the path at the end,
// so a failed save never leaves a partial result file. The thread works on its own copy of
// the lines, or on bytes whose owner it shares.
//
// The path may be an empty file that claimed the name (see claimResultFileName): a failed save
// removes it when it is still empty, so no empty result file stays behind.
//
// onFinished runs on the writer's thread as its last act, with the outcome (errorText() is the
// notice a failure shows). It may post to the owner's thread but must not wait for it, since
// the owner may be waiting for the writer. Destroying the writer waits for it.
// A result file's bytes (each line already followed by CR LF) in pieces, and what keeps the
// pieces alive while a writer holds them: a page's own storage, shared instead of copied.
struct ResultBytes
{
    std::vector<std::string_view> pieces;
    std::shared_ptr<const void> owner;

    uint64_t size() const;
};

// A result file written while its page fills: pieces that will not change any more go, on a
// thread of its own, to a file without a name in the history folder and on their way to the
// disk, so the end of a search has only the rest to write and flush. Until the writer names it
// at the end, a run killed half-way leaves nothing behind.
class ResultStream
{
public:
    explicit ResultStream(std::string folder);
    ~ResultStream();
    ResultStream(const ResultStream &) = delete;
    ResultStream &operator=(const ResultStream &) = delete;

    // Pieces that follow those appended before; kept alive until the stream ends.
    void append(ResultBytes bytes);
    size_t pieceCount() const { return m_pieces.size(); }
    // Whether the pieces appended are the first ones of `all`, the same bytes in the same place.
    bool beginsOf(const ResultBytes &all) const;
    // Writes `rest` after the pieces appended, flushes the file and renames it over `path`.
    // A failure leaves no file of the stream's behind.
    IoResult finish(const std::string &path, const std::vector<std::string_view> &rest);

private:
    void run();

    const std::string m_folder;
    std::vector<std::string_view> m_pieces; // every piece appended, in order
    std::vector<std::shared_ptr<const void>> m_owners;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::vector<std::string_view>> m_queue; // appended, not yet written
    bool m_closing = false;
    bool m_failed = false;
    int m_errno = 0;
    int m_fd = -1;
    std::thread m_thread;
};

class TWriteThread
{
public:
    using Finished = std::function<void(const IoResult &)>;

    TWriteThread(std::string path, std::vector<std::string> lines, Finished onFinished = {});
    TWriteThread(std::string path, ResultBytes bytes, Finished onFinished = {});
    // The same, ending `stream` where it holds the first of the bytes; where it does not, or it
    // failed, the bytes are written whole as without it.
    TWriteThread(std::string path, ResultBytes bytes, std::unique_ptr<ResultStream> stream,
                 Finished onFinished = {});
    ~TWriteThread();
    TWriteThread(const TWriteThread &) = delete;
    TWriteThread &operator=(const TWriteThread &) = delete;

    void WaitFor();
    const std::string &path() const { return m_path; }

    // The same write, on the calling thread: returns once the file is written.
    static IoResult writeNow(const std::string &path, const std::vector<std::string> &lines);

private:
    const std::string m_path;
    std::thread m_thread;
};
