#pragma once

#include "common/ioresult.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

// Saves one result page as a result file on its own thread: the lines, each followed by
// CR LF, written to a temporary file in the same folder and renamed to the path at the end,
// so a failed save never leaves a partial result file. The thread works on its own copy of
// the lines.
//
// onFinished runs on the writer's thread as its last act, with the outcome (errorText() is the
// notice a failure shows). It may post to the owner's thread but must not wait for it, since
// the owner may be waiting for the writer. Destroying the writer waits for it.
class TWriteThread
{
public:
    using Finished = std::function<void(const IoResult &)>;

    TWriteThread(std::string path, std::vector<std::string> lines, Finished onFinished = {});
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
