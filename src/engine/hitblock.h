#pragma once

#include "engine/filehits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The result lines of a content search are written here, from the records, and nowhere else:
// per file with hits its path line (line breaks in the name escaped), a hit line
// "   (" line number "): " context per hit, the count line and the separator line.

// The count line of a block: "Found \"" search text "\"  " hits "  times.".
std::string hitCountLine(std::string_view searchText, size_t hits);

// Appends the hit line "   (" line "): " context.
void appendHitLine(std::vector<std::string> &lines, uint64_t line, std::string_view context);
// The same line and "\n" appended to `text`; room is made before the context is copied.
void appendHitText(std::string &text, uint64_t line, std::string_view context);

// The hit lines of a file's records.
void appendHitLines(const vx::FileHits &file, std::vector<std::string> &lines);

// A file's whole block; nothing for a file without hits. `searchText` is the prepared search
// text with its blank, as the count line shows it.
void appendHitBlock(const vx::FileHits &file, std::string_view searchText,
                    std::vector<std::string> &lines);
// The same block as one text, every line ended by "\n".
void appendHitBlockText(const vx::FileHits &file, std::string_view searchText, std::string &text);
