#pragma once

#include <QAbstractListModel>
#include <QByteArray>

#include "history/writethread.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The result lines of one page, held as the bytes the search produced. A line is decoded only
// when a view asks for it to paint. Lines are packed into chunks of about a megabyte that are
// never moved, so appending to a page of a million lines costs the same as to an empty one.
// Lines are only ever appended (in batches) or all cleared.
//
// Each line is stored followed by CR LF, so the chunks are the page's result file as it is
// written: a writer shares them (resultBytes()) instead of copying the page. Chunks are mapped
// from the system and unmapped when the last holder lets go, so a closed page gives its memory
// back at once.
class TResultListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TResultListModel)

public:
    explicit TResultListModel(QObject *parent = nullptr);
    ~TResultListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void appendLines(const std::vector<std::string> &lines);
    void appendLine(std::string_view line);
    void clear();

    int lineCount() const { return int(m_lines.size()); }
    // A line as it is painted: valid UTF-8 as it is, any other line (a search that kept the
    // bytes of a legacy file) decoded with the legacy encoding.
    QString displayText(int row) const;
    QString displayText(std::string_view bytes) const;
    void setLegacyEncoding(std::string encoding) { m_legacyEncoding = std::move(encoding); }
    std::string_view line(int row) const;
    QByteArray lineBytes(int row) const;
    // A copy of every line, in order: what a result file stores.
    std::vector<std::string> lines() const;
    // The bytes of the result file of the lines so far, sharing the page's storage.
    ResultBytes resultBytes() const;

private:
    struct LineRef
    {
        uint32_t chunk;
        uint32_t begin;
        uint32_t size;
    };
    class Chunk;
    void store(std::string_view line);
    void release();

    std::vector<std::shared_ptr<Chunk>> m_chunks; // lines back to back, each with CR LF
    std::deque<LineRef> m_lines;
    std::string m_legacyEncoding = "windows-1252";
};
