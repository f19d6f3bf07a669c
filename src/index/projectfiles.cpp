/*
 * Builds and takes apart the lines of a project's list file and names file, and finds those files
 * on disk. projectPaths and namesFileOf turn a name into the pair of paths. projectHeaderLine and
 * projectDirectoryLine write the lines that splitProjectHeader and parseProjectDirectoryLine read
 * back. nextProjectName walks a names-file block with a cursor the caller holds, while
 * readProjectHeader and listProjects read the disk.
 */
#include "index/projectfiles.h"

#include "common/bytes.h"
#include "common/dirlist.h"
#include "common/filewrite.h"

#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace vx {

std::optional<ProjectPaths> projectPaths(const std::string &projectDir, std::string_view name)
{
    if (!isPlainFileName(name))
        return std::nullopt;
    // Any ".vxi" anywhere in the name keeps it as it is, so "A.VXI" becomes "a.vxi" and "notes"
    // becomes "notes.vxi".
    std::string file = toAsciiLower(name);
    if (file.find(".vxi") == std::string::npos)
        file += ".vxi";
    // The file name is appended to projectDir directly, so projectDir must end in its own
    // separator; ProjectGenerator::check() strips it back off by its length.
    const std::string list = projectDir + file;
    return ProjectPaths{list, namesFileOf(list)};
}

std::string namesFileOf(std::string_view listFile)
{
    std::string names(listFile);
    // Only the last character changes, whatever it is: "/p/a.vxi" gives "/p/a.vxj", and an empty
    // path stays empty.
    if (!names.empty())
        names.back() = 'j';
    return names;
}

ProjectHeader splitProjectHeader(std::string_view header)
{
    ProjectHeader parts;
    if (endsWith(header, "(s)")) {
        parts.subDirs = true;
        header.remove_suffix(3);
    }
    const size_t slash = header.rfind('/');
    if (slash != std::string_view::npos) {
        parts.dir = std::string(header.substr(0, slash + 1));
        header.remove_prefix(slash + 1);
    }
    parts.masks = std::string(header);
    return parts;
}

std::string projectHeaderLine(std::string_view dir, std::string_view masks, bool subDirs)
{
    return std::string(dir) + std::string(masks) + (subDirs ? "(s)" : "");
}

std::string projectDirectoryLine(std::string_view dir, int64_t offset, int64_t length)
{
    return std::string(dir) + "(" + std::to_string(offset) + "," + std::to_string(length) + ")";
}

namespace {

std::optional<int64_t> toInt32(const std::string &digits)
{
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars into an int32_t reports a value beyond its range as an error, and a trailing
    // non-digit leaves end short of the string; both give nothing.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return v;
}

} // namespace

ProjectBlockRef parseProjectDirectoryLine(std::string_view line)
{
    ProjectBlockRef ref;
    std::string length, offset;
    int separators = 0;
    size_t i = line.size();
    // Walking back from the end, digits met before the first "," or "(" form the length and those
    // before the second form the offset. ")" and other bytes are skipped, and everything in front
    // of the second separator is the directory, so "/a/b(c)/(120,34)" gives "/a/b(c)/", 120 and
    // 34.
    while (i > 0 && separators < 2) {
        const char c = line[--i];
        if (c == ',' || c == '(') {
            if (++separators == 2)
                ref.dir = std::string(line.substr(0, i));
        } else if (c >= '0' && c <= '9') {
            (separators == 0 ? length : offset).insert(0, 1, c);
        } else if (c == '-') {
            return ref; // a negative offset or length points nowhere
        }
    }
    // An offset of 0 is accepted because the first block starts there; a line with fewer than two
    // separators leaves the offset empty.
    if (length.empty() || length == "0" || offset.empty())
        return ref;
    const auto off = toInt32(offset);
    const auto len = toInt32(length);
    if (!off || !len)
        return ref;
    ref.offset = *off;
    ref.length = *len;
    ref.ok = true;
    return ref;
}

std::string nextProjectName(std::string_view block, size_t &cursor)
{
    // Example: block "a.c\r\nb.h\r\n" gives "a.c" with the cursor at 5, then "b.h" with it at 10,
    // then empty. A block without a final CR yields its last name and puts the cursor at the end.
    if (cursor >= block.size())
        return {};
    const size_t cr = block.find('\r', cursor);
    if (cr == std::string_view::npos) {
        std::string name(block.substr(cursor));
        cursor = block.size();
        return name;
    }
    std::string name(block.substr(cursor, cr - cursor));
    cursor = cr + 2;
    return name;
}

std::optional<std::string> readProjectHeader(const std::string &listFile)
{
    const int fd = ::open(listFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string line;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A read error after some bytes returns the bytes read so far; an empty file gives an
        // empty string, not nothing.
        if (n <= 0)
            break;
        const std::string_view chunk(buf, size_t(n));
        const size_t end = chunk.find_first_of("\r\n");
        line += chunk.substr(0, end);
        if (end != std::string_view::npos)
            break;
    }
    ::close(fd);
    return line;
}

std::vector<std::string> listProjects(const std::string &projectDir)
{
    std::vector<std::string> names;
    // Only names longer than the suffix count, so a file called just ".vxi" is left out. The
    // suffix is matched without regard to ASCII case, and the names keep their own.
    for (DirEntry &e : listDirectory(projectDir, false).files)
        if (e.name.size() > 4 && toAsciiLower(e.name.substr(e.name.size() - 4)) == ".vxi")
            names.push_back(std::move(e.name));
    return names;
}

} // namespace vx
