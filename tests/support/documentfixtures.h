#pragma once

#include <string>
#include <utility>
#include <vector>

// Documents and archives the tests make in memory: archives with libarchive's writer, the
// documents as their zip containers and XML, the PDF by hand (text pages in Helvetica).
namespace fixtures {

using Members = std::vector<std::pair<std::string, std::string>>; // path inside, bytes

// "zip" (deflated), "zip-stored", "zip-encrypted" (every member encrypted, traditional
// PKWARE), "tar", "tar.gz", "tar.zst", "7z", "cpio".
std::string archive(const std::string &format, const Members &members);
// One compressed stream: "gzip", "bzip2", "xz", "zstd".
std::string compressed(const std::string &filter, const std::string &bytes);

std::string docx(const std::vector<std::string> &paragraphs);
std::string odt(const std::vector<std::string> &paragraphs);
// One chapter per entry, each a list of paragraphs; the spine lists them in reverse order of
// their file names, so the spine's order is seen.
std::string epub(const std::vector<std::vector<std::string>> &chapters);
// One page per entry, each a list of text lines.
std::string pdf(const std::vector<std::vector<std::string>> &pages);

} // namespace fixtures
