#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One directory's block of a names file, as the project viewer shows it: the names of the
// block, one per line (CR LF between them, none after the last), and what kept it from being
// shown whole. A damaged project (offsets past the end, numbers that are not numbers, a
// missing names file, a block larger than a window can hold) gives what can be shown and
// the reason for the rest, never a crash or a read past the file.
struct NamesBlock
{
    enum class Problem {
        None,
        NoBlock,    // the line does not end in "(<offset>,<length>)" with 32-bit numbers
        Unreadable, // the names file is missing or cannot be read
        PastEnd,    // the block begins at or after the end of the names file
        Truncated,  // the names file ends inside the block: the names up to there
        TooLarge,   // more than the limit: the whole names within it
    };

    // At most this many bytes of a block are shown.
    static constexpr int64_t kMaxShownBytes = 4 * 1024 * 1024;

    std::string names;
    Problem problem = Problem::None;

    // The block a directory line of the list file names. A length of 0 is an empty block.
    static NamesBlock load(const std::string &namesFile, std::string_view listLine,
                           int64_t maxBytes = kMaxShownBytes);
};
