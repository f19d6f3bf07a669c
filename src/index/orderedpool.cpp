/*
 * Fills and closes a PathFeed under its mutex. Added paths wake the waiting helpers, and closing
 * also wakes the taker, so an OrderedPool sees new paths and the end.
 */
#include "index/orderedpool.h"

#include <iterator>

namespace vx {

void PathFeed::add(std::vector<std::string> &paths)
{
    if (paths.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_paths.empty())
            m_paths.swap(paths);
        else
            std::move(paths.begin(), paths.end(), std::back_inserter(m_paths));
        m_forHelpers.notify_all();
    }
    paths.clear(); // the caller's to fill again
}

void PathFeed::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_forHelpers.notify_all();
    m_forRecorder.notify_all();
}

} // namespace vx
