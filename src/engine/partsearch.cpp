/*
 * Searches inside a document or archive part by part. The file is mapped, the part reader hands
 * each part to the encoded-text search, and each part with hits adds a block to the result: its
 * name, its hit lines, a count line and a separator. Hit lines of parts that carry page lines get
 * a page label. A change of the mapped file, or a failed checkpoint, stops the reading. A file
 * that shrank while it was read gives an empty block with one not-read entry.
 */
#include "engine/partsearch.h"

#include "common/bytes.h"
#include "common/resultlines.h"
#include "engine/encodedsearch.h"
#include "readers/documenttext.h"
#include "readers/partreader.h"

#include <cstring>

namespace {

// The part after the last slash, or the whole path when it has none: "a/b.zip" gives "b.zip".
std::string_view bareName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

bool readsAsParts(const ContentReading &reading, std::string_view path)
{
    // Reading neither documents nor archives answers false before the name's kind is asked.
    return reading.any()
           && vx::readers::readsAsParts(bareName(path), reading.documents, reading.archives);
}

std::string withPageLabel(std::string line, const std::vector<uint64_t> &pageLines)
{
    const size_t open = line.find('(');
    // Looks for "): " only after the first "(": "   (12): text" at page 3 becomes "   (12): [p. 3]
    // text". A page of 0 or less leaves the line as it is.
    const size_t close = line.find("): ", open);
    if (open == std::string::npos || close == std::string::npos)
        return line;
    const uint64_t number = std::strtoull(line.c_str() + open + 1, nullptr, 10);
    const int page = vx::readers::pageOfLine(pageLines, number);
    if (page > 0)
        line.insert(close + 3, "[p. " + std::to_string(page) + "] ");
    return line;
}

PartsBlock searchParts(const std::string &path, FileView &view, const HitFinder &matcher,
                       const std::string &searchText, const vx::EncodingMode &encoding,
                       const ContentReading &reading, const HitFinder::Checkpoint &checkpoint,
                       int dirFd)
{
    PartsBlock block;
    if (!(dirFd >= 0 ? view.MapFile(path, dirFd) : view.MapFile(path))) {
        // A failure without an error number adds nothing to notRead.
        if (view.error() != 0)
            block.notRead.emplace_back(path, std::strerror(view.error()));
        return block;
    }
    vx::readers::ReadOptions options;
    options.documents = reading.documents;
    options.archives = reading.archives;
    // Members are filtered only when the file's own name fails the test.
    if (reading.nameAccepted && !reading.nameAccepted(bareName(path)))
        options.memberAccepted = reading.nameAccepted;
    options.keepGoing = [&] {
        return !view.changed() && (!checkpoint || checkpoint());
    };
    std::vector<std::string> partLines;
    const auto part = [&](const vx::readers::Part &p) {
        partLines.clear();
        partLines.emplace_back(); // the path line, once the part has hits
        const size_t found
            = searchEncodedFile(p.bytes, matcher, encoding, partLines, options.keepGoing);
        // A part without hits leaves no lines; its answer only says whether reading goes on.
        if (found == 0)
            return options.keepGoing();
        partLines.front() = vx::escapeLineBreaks(std::string(p.name));
        if (!p.pageLines.empty()) {
            // Index 0 is the path line, which gets no label.
            for (size_t i = 1; i < partLines.size(); ++i)
                partLines[i] = withPageLabel(std::move(partLines[i]), p.pageLines);
        }
        partLines.push_back("Found \"" + searchText + "\"  " + std::to_string(found) + "  times.");
        partLines.emplace_back(vx::kSeparatorLine);
        std::move(partLines.begin(), partLines.end(), std::back_inserter(block.lines));
        block.hits += found;
        ++block.parts;
        return options.keepGoing();
    };
    const auto notRead = [&](const std::string &name, const std::string &why) {
        block.notRead.emplace_back(vx::escapeLineBreaks(name), why);
    };
    const bool whole = view.guardedRead(
        [&] { vx::readers::readParts(path, view.bytes(), options, part, notRead); });
    view.UnmapFile();
    if (!whole) {
        // The lines, counts and not-read parts gathered so far are all dropped.
        block = {};
        block.notRead.emplace_back(vx::escapeLineBreaks(path), "the file shrank while it was read");
    }
    return block;
}
