#pragma once

#include <functional>

// A directory kept open while files listed from it wait to be searched: each is opened by its
// bare name relative to it, so the system looks up one name instead of every folder of the
// path again. Closed when the last holder lets go; `closed` runs then (a scanner counts the
// directories it keeps open).
class DirHandle final
{
public:
    DirHandle(int fd, std::function<void()> closed);
    ~DirHandle();
    DirHandle(const DirHandle &) = delete;
    DirHandle &operator=(const DirHandle &) = delete;

    int fd() const { return m_fd; }

private:
    const int m_fd;
    std::function<void()> m_closed;
};
