#pragma once

#include "common/textencoding.h"
#include "engine/fileview.h"
#include "engine/hitfinder.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A content search inside documents and archives: the walk worker hands such a file here
// instead of searching its bytes, and gets back one block per part with hits, each exactly
// as a file's block, its path line naming the part ("archive.zip//dir/member.txt").
struct ContentReading
{
    bool documents = false;
    bool archives = false;
    // The masks and excluded names of the search, for a bare name; unset: every name. An
    // archive whose own name passes gives all its members; otherwise only those that pass.
    std::function<bool(std::string_view name)> nameAccepted;

    bool any() const { return documents || archives; }
};

struct PartsBlock
{
    std::vector<std::string> lines;
    size_t hits = 0;
    size_t parts = 0; // parts with hits
    // Parts, or the file, not read, with the reason; the file's own error when it could not
    // be opened at all.
    std::vector<std::pair<std::string, std::string>> notRead;
};

// Whether the worker hands the file of this path here.
bool readsAsParts(const ContentReading &reading, std::string_view path);

// `searchText` is the worker's prepared text, for the count lines.
PartsBlock searchParts(const std::string &path, FileView &view, const HitFinder &matcher,
                       const std::string &searchText, const vx::EncodingMode &encoding,
                       const ContentReading &reading, const HitFinder::Checkpoint &checkpoint,
                       int dirFd = -1);

// A PDF's hit line "   (N): context" as "   (N): [p. P] context": N stays the line of the
// document's text, so pages of the result written before documents were read take the line
// as they always did, and the view of the text can still scroll to it.
std::string withPageLabel(std::string line, const std::vector<uint64_t> &pageLines);
