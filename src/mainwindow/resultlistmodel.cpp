#include "mainwindow/resultlistmodel.h"

#include <algorithm>

namespace {
constexpr size_t ChunkSize = size_t(1) << 20;
}

TResultListModel::TResultListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int TResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

QVariant TResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lineCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const std::string_view bytes = line(index.row());
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    return {};
}

void TResultListModel::appendLines(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return;
    const int first = lineCount();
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
    m_chunks.clear();
    m_lines.clear();
    endResetModel();
}

std::string_view TResultListModel::line(int row) const
{
    if (row < 0 || row >= lineCount())
        return {};
    const LineRef &ref = m_lines[size_t(row)];
    return std::string_view(m_chunks[ref.chunk]).substr(ref.begin, ref.size);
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

void TResultListModel::store(std::string_view line)
{
    if (m_chunks.empty() || m_chunks.back().size() + line.size() > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(ChunkSize, line.size()));
    }
    std::string &chunk = m_chunks.back();
    m_lines.push_back(
        {uint32_t(m_chunks.size() - 1), uint32_t(chunk.size()), uint32_t(line.size())});
    chunk += line;
}
