#include "engine/scanthread.h"

#include "common/bytes.h"
#include "common/masks.h"
#include "engine/hitfinderfactory.h"
#include "engine/walksearch.h"
#include "readers/partreader.h"

namespace {

// A file-name search hands its listed paths over in batches of at most this many.
constexpr size_t kListedBatch = 512;
// A content search hands the files of a directory over at most this many at a time, so the
// workers start on a large directory before the scanner reaches its end.
constexpr size_t kHandOverFiles = 64;

} // namespace

TScanThread::TScanThread(SearchHost &host, SearchRequest request)
    : m_host(host)
    , m_request(std::move(request))
    , m_nameSearch(m_request.kind == SearchKind::FileNames)
    , m_displayLevel(std::max(m_request.option.DisplayInfoLevel, 0))
    , m_filter(m_request.filter, m_request.flags.UseFilter != 0)
{
    const std::string words(vx::trimControl(m_request.option.SearchText));
    if (m_nameSearch) {
        // The words are the masks; words with a blank are one mask, never a list.
        m_maskList = vx::toAsciiUpper(words) + ";";
        if (m_request.flags.Regex)
            m_nameRegex = makeHitFinder(m_request);
    } else {
        const auto single = SingleMask(m_request.option.SearchExt);
        m_maskList = vx::toAsciiUpper(single.single ? single.mask : m_request.option.SearchExt);
        if (single.single || !vx::endsWith(m_maskList, ";"))
            m_maskList += ';';
        m_worker = std::make_unique<TWalkThread>(m_host, m_request.flags.CaseSenstive != 0, words,
                                                 m_displayLevel, m_request.flags.Word != 0,
                                                 m_request.flags.Regex != 0, m_request.encoding);
        if (m_request.readers.any()) {
            m_worker->setContentReading(
                {m_request.readers.documents, m_request.readers.archives,
                 [masks = m_maskList, filter = m_filter](std::string_view name) {
                     return MatchMaskList(vx::toAsciiUpper(name), masks)
                            && filter.acceptsName(name);
                 }});
        }
    }
}

TScanThread::~TScanThread()
{
    StopScan();
    WaitFor();
}

void TScanThread::Start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void TScanThread::StopScan()
{
    m_stop = true;
    {
        std::lock_guard lock(m_pauseMutex);
        m_pauseChanged.notify_all();
    }
    if (m_worker)
        m_worker->Stop();
}

void TScanThread::PauseScan()
{
    {
        std::lock_guard lock(m_pauseMutex);
        m_paused = true;
    }
    if (m_worker)
        m_worker->Pause();
}

void TScanThread::ResumeScan()
{
    {
        std::lock_guard lock(m_pauseMutex);
        m_paused = false;
        m_pauseChanged.notify_all();
    }
    if (m_worker)
        m_worker->Resume();
}

void TScanThread::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TScanThread::nameAccepted(std::string_view name) const
{
    if (m_nameRegex)
        return m_nameRegex->forEachHit(name, [](uint64_t, size_t, size_t) { return false; }) > 0;
    // The masks reach an archive's members, which the worker picks by them.
    if (!m_nameSearch && m_request.readers.archives && vx::readers::isArchiveName(name))
        return true;
    return MatchMaskList(vx::toAsciiUpper(name), m_maskList);
}

bool TScanThread::keepGoing()
{
    if (m_paused.load(std::memory_order_relaxed)) {
        std::unique_lock lock(m_pauseMutex);
        m_pauseChanged.wait(lock, [this] { return !m_paused || m_stop; });
    }
    return !m_stop.load(std::memory_order_relaxed);
}

void TScanThread::acceptFile(std::string path, bool read, std::shared_ptr<const DirHandle> dir)
{
    const int64_t count = ++m_bufferCount;
    if (m_nameSearch) {
        m_listed.push_back(vx::escapeLineBreaks(path));
        if (m_listed.size() >= kListedBatch)
            flushListedNames();
        return;
    }
    // A file left unread takes its turn only to show in the progress texts.
    if (!read && m_displayLevel < 1)
        return;
    if (m_displayLevel >= 2)
        m_host.setFileLabel("Buffers: " + path);
    if (read) {
        // Files to read go over in groups, each under one lock, waking a waiting worker.
        m_pending.push_back({std::move(path), std::move(dir)});
        if (m_pending.size() >= kHandOverFiles)
            flushPending();
    } else {
        flushPending();
        m_worker->AddSkipped(std::move(path));
        ++m_batch;
    }
    if (m_displayLevel >= 1)
        m_host.setStatusText(SearchHost::BuffersPanel, "Buffers: " + std::to_string(count));
    if (m_batch > 60 && !m_worker->walking())
        m_worker->Wake();
}

void TScanThread::flushPending()
{
    if (m_worker)
        m_worker->AddFiles(m_pending);
}

void TScanThread::acceptSkippedRun(size_t count)
{
    if (count == 0)
        return;
    const int64_t total = m_bufferCount += int64_t(count);
    if (m_displayLevel < 1)
        return;
    flushPending();
    m_worker->AddSkippedRun(count);
    ++m_batch;
    m_host.setStatusText(SearchHost::BuffersPanel, "Buffers: " + std::to_string(total));
    if (m_batch > 60 && !m_worker->walking())
        m_worker->Wake();
}

void TScanThread::endOfBatch()
{
    flushPending();
    // A directory without a file for the workers wakes nobody.
    const bool handed = m_batch > 0;
    m_batch = 0;
    if (m_nameSearch)
        flushListedNames();
    else if (handed && !m_worker->walking())
        m_worker->Wake();
}

void TScanThread::flushListedNames()
{
    if (m_listed.empty())
        return;
    m_host.appendResultLines(std::move(m_listed));
    m_listed.clear();
    const int64_t count = m_bufferCount.load();
    m_host.setFoundCount(count);
    if (m_displayLevel >= 1)
        m_host.setStatusText(SearchHost::FoundPanel, "Found: " + std::to_string(count));
}

void TScanThread::run()
{
    m_host.setStatusText(SearchHost::PhasePanel, "        Reading Files into Buffers......");
    scan();
    flushPending();
    flushListedNames();
    if (m_displayLevel >= 2)
        m_host.setFileLabel("Walking Buffers !");
    m_host.setStatusText(SearchHost::PhasePanel, "        Walking Files from Buffers......");
    if (m_worker) {
        m_worker->Finish();
        m_worker->WaitFor();
    }
    m_host.searchEnded();
}
