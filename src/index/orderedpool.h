#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx {

// Paths handed to an OrderedPool while they are still being found, so the files are read
// during the walk that finds them. Another thread adds them, then closes the feed.
class PathFeed
{
public:
    PathFeed() = default;
    // All the paths at once: the feed is closed.
    explicit PathFeed(std::vector<std::string> paths)
        : m_paths(std::move(paths))
        , m_closed(true)
    {}
    void add(std::vector<std::string> &paths); // after those added before; empties paths
    void close();                              // no more come; the pool's run returns

private:
    template<typename Item, typename Room>
    friend class OrderedPool;
    std::mutex m_mutex;
    std::condition_variable m_forHelpers;  // paths came, a slot came free, or the end
    std::condition_variable m_forRecorder; // an item is ready, or no more paths come
    std::vector<std::string> m_paths;      // guarded by m_mutex
    bool m_closed = false;                 // guarded by m_mutex
};

// Prepares the feed's paths into items on helper threads (one per core, up to four), each with
// a Room of its own kept from path to path, and hands the items to the thread that runs it in
// the feed's order. A ring of slots bounds how far ahead the helpers run.
template<typename Item, typename Room>
class OrderedPool
{
public:
    // Called on the helpers; item is one handed back earlier (or fresh), to be filled anew.
    using Prepare
        = std::function<void(size_t index, const std::string &path, Item &item, Room &room)>;
    using Take = std::function<void(Item &item)>;

    OrderedPool(PathFeed &feed, Prepare prepare)
        : m_feed(feed)
        , m_prepare(std::move(prepare))
        , m_ring(kAhead)
    {}

    // Takes every item in order until the feed is closed and all are taken; false when stop
    // turned true first.
    bool run(const std::atomic<bool> &stop, const Take &take)
    {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::vector<std::thread> helpers;
        for (unsigned k = 0; k < threads; ++k)
            helpers.emplace_back([this] { help(); });
        const bool complete = takeAll(stop, take) && !stop; // closed because of a stop?
        {
            std::lock_guard lock(m_feed.m_mutex);
            m_quit = true;
            m_feed.m_forHelpers.notify_all();
        }
        for (auto &t : helpers)
            t.join();
        return complete;
    }

private:
    static constexpr size_t kAhead = 64;
    // Each side wakes the other only when it waits: a wake-up is a system call. For the same
    // reason the taker, when it has to wait, waits for a batch of items rather than one.
    static constexpr size_t kBatch = 8;
    struct Slot
    {
        Item item;
        bool ready = false;
    };

    bool takeAll(const std::atomic<bool> &stop, const Take &take)
    {
        std::vector<Item> batch(kAhead);
        for (size_t i = 0;;) {
            const size_t taken = takeReady(i, batch);
            if (taken == 0) // the feed is closed and every item taken
                return true;
            for (size_t k = 0; k < taken; ++k) {
                if (stop)
                    return false;
                take(batch[k]);
            }
            i += taken;
            std::lock_guard lock(m_feed.m_mutex);
            m_taken += taken;
            if (m_helpersWaiting > 0)
                m_feed.m_forHelpers.notify_all();
        }
    }

    // Waits for item i, then moves every item ready in turn from i on into batch.
    size_t takeReady(size_t i, std::vector<Item> &batch)
    {
        std::unique_lock lock(m_feed.m_mutex);
        if (!m_ring[i % kAhead].ready)
            waitFrom(i, lock);
        size_t taken = 0;
        for (; taken < kAhead && m_ring[(i + taken) % kAhead].ready; ++taken) {
            std::swap(batch[taken], m_ring[(i + taken) % kAhead].item);
            m_ring[(i + taken) % kAhead].ready = false;
        }
        return taken;
    }

    void waitFrom(size_t i, std::unique_lock<std::mutex> &lock)
    {
        const std::vector<std::string> &paths = m_feed.m_paths;
        m_waitTo = i + kBatch - 1;
        m_missing = notReady(i, m_waitTo);
        m_takerWaits = true;
        m_feed.m_forRecorder.wait(lock, [&] {
            if (m_feed.m_closed && m_waitTo >= paths.size()) {
                // No more paths come: only the items that came are waited for.
                if (i >= paths.size())
                    return true;
                m_waitTo = paths.size() - 1;
                m_missing = notReady(i, m_waitTo);
            }
            return m_missing == 0;
        });
        m_takerWaits = false;
    }

    size_t notReady(size_t from, size_t to) const // guarded by the feed's mutex
    {
        size_t count = 0;
        for (size_t k = from; k <= to; ++k)
            count += !m_ring[k % kAhead].ready;
        return count;
    }

    // A helper: prepares the next path, again and again, until told to quit or none are left.
    void help()
    {
        Room room;
        Item item;
        std::string path;
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(m_feed.m_mutex);
                if (!nextPath(lock, i, path))
                    return;
            }
            m_prepare(i, path, item, room);
            std::lock_guard lock(m_feed.m_mutex);
            // The item's room goes back and forth through the ring, so it is reused.
            std::swap(m_ring[i % kAhead].item, item);
            m_ring[i % kAhead].ready = true;
            // Every item not yet taken is at or after the first one waited for.
            if (m_takerWaits && i <= m_waitTo && --m_missing == 0)
                m_feed.m_forRecorder.notify_one();
        }
    }

    // Waits for a path and a free slot; false when there will be none.
    bool nextPath(std::unique_lock<std::mutex> &lock, size_t &i, std::string &path)
    {
        const std::vector<std::string> &paths = m_feed.m_paths;
        ++m_helpersWaiting;
        m_feed.m_forHelpers.wait(lock, [&] {
            return m_quit
                   || (m_next < m_taken + kAhead && (m_next < paths.size() || m_feed.m_closed));
        });
        --m_helpersWaiting;
        if (m_quit || m_next >= paths.size())
            return false;
        i = m_next++;
        // Taken out, not pointed to: more paths may come meanwhile and move the others. Each is
        // handed out once, so the feed holds only the paths not yet read.
        path = std::move(m_feed.m_paths[i]);
        return true;
    }

    PathFeed &m_feed;
    const Prepare m_prepare;
    std::vector<Slot> m_ring;      // guarded by the feed's mutex
    size_t m_next = 0;             // guarded by the feed's mutex
    size_t m_taken = 0;            // guarded by the feed's mutex
    bool m_takerWaits = false;     // guarded by the feed's mutex
    size_t m_waitTo = 0;           // while the taker waits, the last item it waits for; guarded
    size_t m_missing = 0;          // of the items it waits for, those not ready; guarded
    unsigned m_helpersWaiting = 0; // guarded by the feed's mutex
    bool m_quit = false;           // guarded by the feed's mutex
};

} // namespace vx
