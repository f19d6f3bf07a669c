/*
 * Owns an open directory descriptor: closes it, then runs the callback.
 */
#include "engine/dirhandle.h"

#include <unistd.h>

DirHandle::DirHandle(int fd, std::function<void()> closed)
    : m_fd(fd)
    , m_closed(std::move(closed))
{}

DirHandle::~DirHandle()
{
    ::close(m_fd);
    if (m_closed)
        m_closed();
}
