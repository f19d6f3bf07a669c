#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading result files back: the lines of a page, and the history entry a file gives.

namespace vx {

// Lines split at CR LF, at a lone CR and at a lone LF, and nowhere else: a NUL byte (a hit line
// from a binary file) is data. A final line end gives no empty line after it.
std::vector<std::string> splitResultLines(std::string_view bytes);
std::optional<std::vector<std::string>> readResultFile(const std::string &path);

// The history entry of a result file from its name and its first bytes (at most 1024 are
// looked at): the first nine characters of the name and the bytes before the first CR, at
// most 199 of them. Nothing for a name shorter than 10 characters, for no CR in those bytes,
// and for an empty entry.
std::optional<std::string> historyEntryOf(std::string_view fileName, std::string_view head);

// The names of the result files ("*.vx", not hidden) in historyDir, in listing order.
std::vector<std::string> listResultFiles(const std::string &historyDir);

// True for a name ending in ".vx" (ASCII letters in any case), as the "*.vx" pattern takes it.
bool isResultFileName(std::string_view name);

} // namespace vx
