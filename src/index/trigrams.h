#pragma once

#include "index/projectindex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A file with more distinct trigrams than this and than half its size is data rather than
// text: listing them would cost about as much as the file, so it gets a filter instead.
inline constexpr size_t kDenseTrigrams = 2048;
// A file's new trigrams are noted in order up to this many; past that they are read back
// from the bits that mark them.
inline constexpr size_t kLongTrigramList = size_t(1) << 22;

// Takes a file's bytes apart into its distinct trigrams, ASCII letters folded. Listed: the
// trigrams, grouped by first byte (ascending when there were more than kLongTrigramList);
// Filtered: filter holds the bits of them all (ProjectIndex::filterBit) and trigrams is empty.
// Runs on several threads at once, each with its own room, kept from file to file.
ProjectIndex::Kind takeApart(std::string_view bytes, std::vector<uint32_t> &trigrams,
                             std::string &filter);

} // namespace vx
