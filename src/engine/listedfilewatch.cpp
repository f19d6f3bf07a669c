#include "engine/listedfilewatch.h"

#include "index/projectindex.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// What makes a listed file's stat differ: its contents, its times and owner, its name coming or
// going; and the watched directory itself going away.
constexpr uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                             | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::atomic<int> g_watchLimitForTests{0};

// File systems whose changes made elsewhere (another machine, a user-space server) the kernel
// never hears of.
bool reportsNoChanges(const std::string &dir)
{
    struct statfs fs
    {};
    if (::statfs(dir.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x517BUL:     // SMB
    case 0x65735546UL: // FUSE
    case 0x01021997UL: // 9P
    case 0x00C36400UL: // Ceph
    case 0x6B414653UL: // AFS
        return true;
    default:
        return false;
    }
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

int64_t nanoseconds(const timespec &t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

ListedFileWatch::ListedFileWatch()
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        m_offReason = std::string("cannot watch for changes (") + std::strerror(errno) + ")";
}

ListedFileWatch::~ListedFileWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ListedFileWatch::setWatchLimitForTests(int limit)
{
    g_watchLimitForTests = limit;
}

std::string ListedFileWatch::beginSearch()
{
    if (off())
        return m_offReason;
    readEvents();
    if (!m_overflowed)
        return {};
    m_overflowed = false;
    m_states.clear();
    for (NumberState &state : m_numberState)
        if (state != NumberState::Never)
            state = NumberState::Unknown;
    return "more changes came than the watch could follow";
}

void ListedFileWatch::setStartDirectory(const std::string &dir)
{
    m_startDir.clear();
    if (off())
        return;
    struct stat st
    {};
    if (::stat(dir.c_str(), &st) != 0)
        return;
    m_startDir = dir;
    // Changes above the start directory are not watched: the same path naming another
    // directory now (or one not checked before) may hold other files than the states say.
    const auto [it, fresh] = m_startDirs.try_emplace(dir, st.st_dev, st.st_ino);
    if (!fresh && it->second == std::pair{st.st_dev, st.st_ino})
        return;
    it->second = {st.st_dev, st.st_ino};
    forgetUnder(dir);
    unwatchUnder(dir);
}

const ListedFileWatch::State *ListedFileWatch::known(const std::string &path) const
{
    // Only what lies under this search's start directory, as spelled, was checked for it.
    if (off() || m_startDir.empty() || !startsWith(path, m_startDir))
        return nullptr;
    if (const auto number = numberOf(path))
        return known(*number);
    const auto it = m_states.find(path);
    return it == m_states.end() ? nullptr : &it->second;
}

const ListedFileWatch::State *ListedFileWatch::known(uint32_t number) const
{
    if (!vouching() || !startsWith(m_statesIndex->file(number).path, m_startDir))
        return nullptr;
    const NumberState state = m_numberState[number];
    return state == NumberState::Known || state == NumberState::Unchanged ? &m_numbered[number]
                                                                          : nullptr;
}

std::optional<uint32_t> ListedFileWatch::numberOf(std::string_view path) const
{
    if (!m_statesIndex)
        return std::nullopt;
    // A search asks in the index's order: the number after the last one is tried first.
    const auto number = m_statesIndex->find(path, m_nextNumber);
    if (number)
        m_nextNumber = *number + 1;
    return number;
}

bool ListedFileWatch::watchDirectory(const std::string &dir)
{
    if (off() || m_startDir.empty() || !startsWith(dir, m_startDir) || dir.back() != '/')
        return false;
    // The start directory, then every directory on the way down to dir.
    for (size_t end = m_startDir.size() - 1; end != std::string::npos;
         end = dir.find('/', end + 1)) {
        if (!addWatch(dir.substr(0, end + 1)))
            return false;
    }
    return true;
}

bool ListedFileWatch::addWatch(const std::string &dir)
{
    if (m_watchOfDir.count(dir))
        return true;
    const int limit = g_watchLimitForTests.load();
    int wd = -1;
    if (limit > 0 && int(m_watchOfDir.size()) >= limit)
        errno = ENOSPC;
    else
        wd = ::inotify_add_watch(m_fd, dir.c_str(), kEvents);
    if (wd < 0) {
        if (errno == ENOSPC)
            turnOff("the user's limit of watched folders is reached at " + dir);
        else if (errno == ENOMEM)
            turnOff("cannot watch " + dir + " (" + std::strerror(errno) + ")");
        // A folder gone or not readable: its files are stat'ed at every search.
        return false;
    }
    // One folder under two names (a link on the way): its events could not tell which.
    if (const auto it = m_dirOfWatch.find(wd); it != m_dirOfWatch.end() && it->second != dir)
        return false;
    if (reportsNoChanges(dir)) {
        ::inotify_rm_watch(m_fd, wd);
        turnOff(dir + " lies on a file system that does not report changes");
        return false;
    }
    m_dirOfWatch[wd] = dir;
    m_watchOfDir[dir] = wd;
    return true;
}

void ListedFileWatch::record(const std::string &path, const State &state)
{
    if (off())
        return;
    if (const auto number = numberOf(path))
        record(*number, state);
    else
        m_states[path] = state;
}

void ListedFileWatch::record(uint32_t number, const State &state)
{
    if (off() || m_numberState[number] == NumberState::Never)
        return;
    m_numbered[number] = state;
    const vx::ProjectIndex::File &f = m_statesIndex->file(number);
    const bool unchanged = state.found && f.kind != vx::ProjectIndex::NotIndexed
                           && f.size == state.size && f.mtimeNs == nanoseconds(state.mtime)
                           && f.ctimeNs == nanoseconds(state.ctime);
    m_numberState[number] = unchanged ? NumberState::Unchanged : NumberState::Known;
}

void ListedFileWatch::readEvents()
{
    m_eventRoom.resize(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(m_fd, m_eventRoom.data(), m_eventRoom.size());
        if (got <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(m_eventRoom.data() + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                m_overflowed = true;
                continue;
            }
            const auto it = m_dirOfWatch.find(event->wd);
            if (it == m_dirOfWatch.end())
                continue;
            const std::string dir = it->second;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                forgetUnder(dir);
                unwatchUnder(dir);
                continue;
            }
            if (event->len == 0)
                continue;
            const std::string path = dir + event->name; // the name ends in NUL
            if (event->mask & IN_ISDIR) {
                forgetUnder(path + "/");
                unwatchUnder(path + "/");
            } else {
                m_states.erase(path);
                forgetNumbered(path);
            }
        }
    }
}

void ListedFileWatch::forgetUnder(std::string_view prefix)
{
    std::erase_if(m_states,
                  [prefix](const auto &entry) { return startsWith(entry.first, prefix); });
    for (uint32_t number = 0; number < m_numberState.size(); ++number)
        if (m_numberState[number] != NumberState::Never
            && startsWith(m_statesIndex->file(number).path, prefix))
            m_numberState[number] = NumberState::Unknown;
}

void ListedFileWatch::forgetNumbered(const std::string &path)
{
    if (!m_statesIndex)
        return;
    // An event names a path, which the index finds as its first entry: a second entry of the
    // same path is never vouched for. Looked for once, at the first event.
    if (!m_secondsMarked) {
        m_secondsMarked = true;
        for (uint32_t number = 0; number < m_numberState.size(); ++number)
            if (m_statesIndex->find(m_statesIndex->file(number).path) != number)
                m_numberState[number] = NumberState::Never;
    }
    if (const auto number = m_statesIndex->find(path))
        m_numberState[*number] = NumberState::Unknown;
}

void ListedFileWatch::unwatchUnder(std::string_view prefix)
{
    for (auto it = m_watchOfDir.begin(); it != m_watchOfDir.end();) {
        if (!startsWith(it->first, prefix)) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(m_fd, it->second);
        m_dirOfWatch.erase(it->second);
        it = m_watchOfDir.erase(it);
    }
}

void ListedFileWatch::turnOff(std::string reason)
{
    m_offReason = std::move(reason);
    m_states.clear();
    m_statesIndex.reset();
    m_numbered = {};
    m_numberState = {};
    m_dirOfWatch.clear();
    m_watchOfDir.clear();
    m_states.rehash(0);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::shared_ptr<const vx::ProjectIndex> ListedFileWatch::keptIndex(const std::string &indexFile)
{
    if (m_index && vx::ProjectIndex::identityOf(indexFile) != m_index->identity())
        keepIndex(nullptr);
    return m_index;
}

void ListedFileWatch::keepIndex(std::shared_ptr<const vx::ProjectIndex> index)
{
    if (m_listing.index != index)
        m_listing = {};
    m_index = std::move(index);
    // The states stay by the numbers of the index they were kept by while no other is kept:
    // a search through an index opened anew finds them there.
    if (m_index && m_index != m_statesIndex && !off())
        numberStatesBy(m_index);
}

// An index written anew mostly lists the same paths in the same order: each is looked for
// where the last one was found, in the index the states were kept by.
void ListedFileWatch::numberStatesBy(std::shared_ptr<const vx::ProjectIndex> index)
{
    std::vector<State> numbered(index->fileCount());
    std::vector<NumberState> states(index->fileCount(), NumberState::Unknown);
    m_numbered.swap(numbered);
    m_numberState.swap(states);
    const std::shared_ptr<const vx::ProjectIndex> before = std::exchange(m_statesIndex, index);
    m_nextNumber = 0;
    m_secondsMarked = false;
    uint32_t next = 0;
    for (uint32_t number = 0; before && number < index->fileCount(); ++number) {
        const auto old = before->find(index->file(number).path, next);
        if (!old)
            continue;
        next = *old + 1;
        if (states[*old] == NumberState::Known || states[*old] == NumberState::Unchanged)
            record(number, numbered[*old]);
    }
    // The paths kept before any index was: looked up in the index's order, which needs no
    // table of the index's paths.
    std::string key;
    for (uint32_t number = 0; number < index->fileCount() && !m_states.empty(); ++number) {
        key.assign(index->file(number).path);
        const auto it = m_states.find(key);
        if (it == m_states.end())
            continue;
        record(number, it->second);
        m_states.erase(it);
    }
}

const ListedFileWatch::Listing *ListedFileWatch::listing(const std::string &key) const
{
    return m_index && m_listing.index == m_index && m_listing.key == key ? &m_listing : nullptr;
}

void ListedFileWatch::keepListing(Listing listing)
{
    m_listing = std::move(listing);
}
