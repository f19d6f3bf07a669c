#pragma once

#include "engine/filehits.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine's one way out to whoever runs a search: the window, the console front end or a
// test. Scanners and walk workers call it from their own threads, never from the caller's.
//
// - Result lines, files' records and the found count are hand-overs: the call returns only once
//   the host has taken them, and they arrive in the order of the search (queue order of the
//   files).
// - Status texts, the file label and file-view lines may return at once; a host may coalesce
//   status texts and the label (only the latest text of each matters) but must keep every
//   file-view line, in order.
// - fileNotRead() names a file or folder that could not be read and why; the scanner and a
//   worker may call it at the same time, so a host serializes it. A worker's files come in
//   queue order.
// - notice() tells the user about something that changed how the search ran (a damaged content
//   index that was left unused); it may return at once. Hosts that have no place for it may
//   ignore it.
// - searchEnded() is the last call of a scanner, made after its worker has ended. The host
//   runs its end step from there (the window posts it to its own thread). A stopped search
//   ends through it as well.
class SearchHost
{
public:
    enum Panel : int { PhasePanel = 0, FoundPanel = 1, WalkedPanel = 2, BuffersPanel = 3 };

    virtual ~SearchHost() = default;

    virtual void setStatusText(int panel, const std::string &text) = 0;
    virtual void setFileLabel(const std::string &text) = 0;
    virtual void appendFileViewLines(std::vector<std::string> lines) = 0;

    // Whole blocks of a content search, or listed paths of a file-name search.
    virtual void appendResultLines(std::vector<std::string> lines) = 0;
    // A host that writes result lines out as text anyway may take whole blocks as one text,
    // every line ended by "\n", instead of a string per line: it says so with takesResultText.
    // A literal walk that reads bytes as they are then hands its blocks over this way. The
    // default passes the lines on to appendResultLines.
    virtual bool takesResultText() const { return false; }
    virtual void appendResultText(std::string text)
    {
        std::vector<std::string> lines;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.emplace_back(text, start, end - start);
        }
        appendResultLines(std::move(lines));
    }
    // A host that works from what was found rather than from its lines (JSON records, a
    // replace) takes each file's records instead, with whole lines in them: it says so with
    // takesHitRecords. A content search then hands over no result lines at all; a file-name
    // search still lists its paths as lines.
    virtual bool takesHitRecords() const { return false; }
    virtual void appendFileHits(std::vector<vx::FileHits> files) { (void)files; }
    virtual void setFoundCount(int64_t count) = 0;
    virtual void fileNotRead(const std::string &path, const std::string &reason) = 0;
    virtual void notice(const std::string &text) { (void)text; }

    virtual void searchEnded() = 0;
};
