/*
 * Writes a file's records as result lines, either as one string per line or as one text with "\n"
 * after each line. Both forms share the layout: path line, one hit line per record, count line,
 * separator. Contexts are taken from FileHits::text through textOf, and no lines are written for a
 * file without hits.
 */
#include "engine/hitblock.h"

#include "common/bytes.h"
#include "common/resultlines.h"

#include <algorithm>
#include <charconv>

std::string hitCountLine(std::string_view searchText, size_t hits)
{
    std::string line = "Found \"";
    line.append(searchText).append("\"  ").append(std::to_string(hits)).append("  times.");
    return line;
}

void appendHitLine(std::vector<std::string> &lines, uint64_t line, std::string_view context)
{
    // 24 bytes hold any uint64_t in decimal, which is at most 20 digits, so to_chars always
    // succeeds here.
    char number[24];
    const auto numberEnd = std::to_chars(number, number + sizeof number, line).ptr;
    std::string &hitLine = lines.emplace_back();
    hitLine.reserve(8 + size_t(numberEnd - number) + context.size());
    hitLine.append("   (", 4).append(number, numberEnd).append("): ", 3).append(context);
}

void appendHitText(std::string &text, uint64_t line, std::string_view context)
{
    char number[24];
    const auto numberEnd = std::to_chars(number, number + sizeof number, line).ptr;
    // The context may lie in a mapped file that faults: no growth may be under way then.
    const size_t needed = 9 + size_t(numberEnd - number) + context.size();
    // Room is made before any append, so the context copy runs into storage that is already
    // allocated and does not grow while it reads.
    if (text.capacity() - text.size() < needed)
        text.reserve(std::max(2 * text.capacity(), text.size() + needed));
    text.append("   (", 4).append(number, numberEnd).append("): ", 3).append(context);
    text.push_back('\n');
}

void appendHitLines(const vx::FileHits &file, std::vector<std::string> &lines)
{
    lines.reserve(lines.size() + file.hits.size());
    for (const vx::HitRecord &hit : file.hits)
        appendHitLine(lines, hit.line, file.textOf(hit.context));
}

void appendHitBlock(const vx::FileHits &file, std::string_view searchText,
                    std::vector<std::string> &lines)
{
    // A file without hits adds nothing, not even its path line.
    if (file.hits.empty())
        return;
    lines.reserve(lines.size() + file.hits.size() + 3);
    lines.push_back(vx::escapeLineBreaks(file.path));
    appendHitLines(file, lines);
    lines.push_back(hitCountLine(searchText, file.hits.size()));
    lines.emplace_back(vx::kSeparatorLine);
}

void appendHitBlockText(const vx::FileHits &file, std::string_view searchText, std::string &text)
{
    if (file.hits.empty())
        return;
    const std::string pathLine = vx::escapeLineBreaks(file.path);
    const std::string count = hitCountLine(searchText, file.hits.size());
    // Each hit line is its context and at most 9 + 20 bytes around it.
    size_t size = pathLine.size() + count.size() + vx::kSeparatorLine.size() + 3;
    for (const vx::HitRecord &hit : file.hits)
        size += hit.context.size() + 16;
    text.reserve(text.size() + size);
    text.append(pathLine).push_back('\n');
    for (const vx::HitRecord &hit : file.hits)
        appendHitText(text, hit.line, file.textOf(hit.context));
    text.append(count).push_back('\n');
    text.append(vx::kSeparatorLine).push_back('\n');
}
