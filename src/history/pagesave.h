#pragma once

#include "common/ioresult.h"
#include "history/writethread.h"

#include <functional>
#include <string>
#include <string_view>

class HitMarker;

// "Save page as...": a result page written to a file the user names, as text (the bytes its
// result file holds) or as JSON lines (jsonPageRecords). Either goes through a temporary file
// beside the target that is renamed at the end, so a failed save leaves no torn file and an
// existing file as it was.

namespace vx {

enum class PageFormat { Text, JsonLines };

// A name ending in ".txt", ".jsonl" or ".json" (ASCII letters in any case) says its format;
// any other name takes the chosen one.
PageFormat pageFormatOf(std::string_view path, PageFormat chosen);
// The path as saved: a file name without any extension gets the chosen format's (".txt" or
// ".jsonl"), as the save dialog's filter promised.
std::string pageSavePath(const std::string &path, PageFormat chosen);

IoResult savePageText(const std::string &path, const ResultBytes &bytes);
IoResult savePageJson(const std::string &path, const std::function<std::string_view(int)> &lineAt,
                      int lineCount, const HitMarker *marker);

} // namespace vx
