#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

// The most files a project may list unless the user sets another limit (ProjectFileLimit).
constexpr int64_t kDefaultProjectFileLimit = 100000;
// The highest limit accepted: the content index numbers its files in 32 bits, and the names
// the generator keeps take about 100 bytes a file.
constexpr int64_t kMaxProjectFileLimit = 100000000;

// The limit written as plain decimal digits, from 1 to kMaxProjectFileLimit; nothing for any
// other text.
std::optional<int64_t> parseProjectFileLimit(std::string_view text);

} // namespace vx
