/*
 * Stores a page's result lines as raw bytes in memory-mapped chunks, plus an index of chunk,
 * offset and length for each line. store appends each line and CR LF to the last chunk, or to a
 * new chunk when it does not fit. line reads the bytes back as a view, and data decodes them for
 * Qt views. resultBytes shares the chunk pointers with a writer, so a chunk outlives clear() while
 * a writer still holds it. release drops both the chunks and the index and trims the heap.
 */
#include "mainwindow/resultlistmodel.h"

#include "common/textencoding.h"
#include "mainwindow/enginetexts.h"
#include "mainwindow/painttext.h"

#include <algorithm>
#include <malloc.h>
#include <new>
#include <sys/mman.h>

namespace {
// 1 MiB. A longer line gets a chunk of exactly its own size plus CR LF.
constexpr size_t ChunkSize = size_t(1) << 20;
constexpr std::string_view kLineEnd = "\r\n";
} // namespace

// Filled on the user-interface thread; a writer reads only bytes that were there when it got
// them, and they never change.
class TResultListModel::Chunk
{
public:
    explicit Chunk(size_t capacity)
        : m_capacity(capacity)
    {
        // The map is anonymous and private. A failure is thrown as std::bad_alloc, as a failed new
        // would be.
        void *map
            = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<char *>(map);
    }
    ~Chunk() { ::munmap(m_data, m_capacity); }
    Chunk(const Chunk &) = delete;
    Chunk &operator=(const Chunk &) = delete;

    size_t room() const { return m_capacity - m_size; }
    size_t size() const { return m_size; }
    const char *data() const { return m_data; }
    // No room check is made here; store makes sure the bytes fit before appending.
    void append(std::string_view bytes)
    {
        std::copy(bytes.begin(), bytes.end(), m_data + m_size);
        m_size += bytes.size();
    }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    const size_t m_capacity;
};

TResultListModel::TResultListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

TResultListModel::~TResultListModel()
{
    release();
}

// The line index is heap memory in many small blocks: hand the freed pages back as well.
void TResultListModel::release()
{
    // Each chunk is unmapped once no ResultBytes still shares it.
    m_chunks = {};
    // Swapping with an empty deque frees its blocks, which plain clearing may keep.
    std::deque<LineRef>().swap(m_lines);
    ::malloc_trim(0);
}

int TResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

QVariant TResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lineCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return displayText(index.row());
    return {};
}

QString TResultListModel::displayText(int row) const
{
    // Row 0 is never treated as a count line. For other rows, shownCountLine's text replaces the
    // stored bytes when it returns one.
    if (row > 0)
        if (const std::optional<std::string> counted = vx::enginetexts::shownCountLine(line(row)))
            return displayText(*counted);
    return displayText(line(row));
}

QString TResultListModel::displayText(std::string_view bytes) const
{
    // A line that is not UTF-8 (a file searched as bytes) is read in the legacy encoding.
    if (vx::isValidUtf8(bytes))
        return decodeLineForPaint(bytes);
    return decodeLineForPaint(vx::displayText(bytes, m_legacyEncoding));
}

void TResultListModel::appendLines(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return;
    const int first = lineCount();
    // The last row is inclusive: with 10 lines and 3 new ones, rows 10 to 12 are inserted.
    beginInsertRows({}, first, first + int(lines.size()) - 1);
    for (const std::string &l : lines)
        store(l);
    endInsertRows();
}

void TResultListModel::appendLine(std::string_view line)
{
    const int row = lineCount();
    beginInsertRows({}, row, row);
    store(line);
    endInsertRows();
}

void TResultListModel::clear()
{
    if (m_lines.empty())
        return;
    beginResetModel();
    release();
    endResetModel();
}

std::string_view TResultListModel::line(int row) const
{
    if (row < 0 || row >= lineCount())
        return {};
    const LineRef &ref = m_lines[size_t(row)];
    // ref.size excludes the CR LF that follows in the chunk.
    return std::string_view(m_chunks[ref.chunk]->data() + ref.begin, ref.size);
}

QByteArray TResultListModel::lineBytes(int row) const
{
    const std::string_view l = line(row);
    return QByteArray(l.data(), qsizetype(l.size()));
}

std::vector<std::string> TResultListModel::lines() const
{
    std::vector<std::string> out;
    out.reserve(m_lines.size());
    for (int row = 0; row < lineCount(); ++row)
        out.emplace_back(line(row));
    return out;
}

ResultBytes TResultListModel::resultBytes() const
{
    ResultBytes bytes;
    bytes.pieces.reserve(m_chunks.size());
    for (const auto &chunk : m_chunks)
        bytes.pieces.emplace_back(chunk->data(), chunk->size());
    // The copied pointers keep the chunks alive. Sizes are read now, so lines appended later are
    // not part of these bytes.
    bytes.owner = std::make_shared<const std::vector<std::shared_ptr<Chunk>>>(m_chunks);
    return bytes;
}

void TResultListModel::store(std::string_view line)
{
    // The CR LF counts too. A line of 1,048,575 bytes needs 1,048,577, so it gets a chunk of that
    // size.
    const size_t needed = line.size() + kLineEnd.size();
    if (m_chunks.empty() || m_chunks.back()->room() < needed)
        m_chunks.push_back(std::make_shared<Chunk>(std::max(ChunkSize, needed)));
    Chunk &chunk = *m_chunks.back();
    m_lines.push_back(
        {uint32_t(m_chunks.size() - 1), uint32_t(chunk.size()), uint32_t(line.size())});
    chunk.append(line);
    chunk.append(kLineEnd);
}
