/*
 * Keeps the undo data of a replace and plays it back. While a replace runs, keepOriginal saves
 * each file's bytes before it is written and hands out an id; replaced() then queues that file's
 * JSON line, and writeRecords() appends the queued lines to the list in one go. Copies kept
 * without an immediate flush reach the disk at flushCopies(). The id ties a kept original to its
 * record, so replaced() must only get ids that keepOriginal returned. undoReplace reads the list
 * back, restores each file whose current hash still matches, and keeps only the lines it could not
 * restore.
 */
#include "replace/undostore.h"

#include "common/filewrite.h"
#include "replace/safewrite.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace vx {

namespace {

constexpr const char *kListName = "files.jsonl";

std::string originalName(int id)
{
    return std::to_string(id) + ".orig";
}

std::string hashText(uint64_t hash)
{
    // Sixteen hex digits plus the terminator; for example, hash 255 becomes "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

IoResult appendText(const std::string &path, const std::string &text)
{
    // O_APPEND adds each batch at the end of the list, and the fsync makes a success mean the
    // lines reached the disk.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return IoResult::failure("Cannot write " + path + ": " + std::strerror(errno), errno);
    const bool ok
        = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    // errno is saved first because close() may overwrite it.
    const int err = errno;
    ::close(fd);
    if (!ok)
        return IoResult::failure("Cannot write " + path + ": " + std::strerror(err), err);
    return IoResult::success();
}

} // namespace

std::string undoFolderOf(const std::string &resultFile)
{
    return resultFile + ".undo";
}

UndoWriter::UndoWriter(std::string folder)
    : m_folder(std::move(folder))
{}

IoResult UndoWriter::keepOriginal(const std::string &path, std::string_view bytes,
                                  const struct stat &before, int &id, bool flushNow)
{
    {
        const std::lock_guard lock(m_mutex);
        // The folder is made on the first kept original only; EEXIST is accepted, so an existing
        // folder is reused.
        if (!m_folderMade) {
            if (::mkdir(m_folder.c_str(), 0700) != 0 && errno != EEXIST)
                return IoResult::failure("Cannot make " + m_folder + ": " + std::strerror(errno),
                                         errno);
            m_folderMade = true;
        }
        // The mtime is stored in nanoseconds; for example, 10 s and 5 ns give 10000000005.
        m_kept.push_back(
            {path, int64_t(before.st_mtim.tv_sec) * 1000000000 + before.st_mtim.tv_nsec});
        // The id is the 1-based position in m_kept, taken under the lock so concurrent calls get
        // distinct ids.
        id = int(m_kept.size());
    }
    const std::string kept = m_folder + "/" + originalName(id);
    // AT_SYMLINK_FOLLOW links the file a symbolic link points to. A failed link, such as one
    // across file systems, falls through to a copy.
    if (before.st_nlink == 1
        && ::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        // The name may lead to another file than the one read by now: then a copy.
        struct stat linked
        {};
        // The device and inode are compared with `before`, and the link is removed on a mismatch.
        if (::stat(kept.c_str(), &linked) == 0 && linked.st_dev == before.st_dev
            && linked.st_ino == before.st_ino)
            return IoResult::success();
        ::unlink(kept.c_str());
    }
    std::string temporary;
    IoResult written
        = writeTemporary(kept, {bytes}, temporary, flushNow ? Flush::Wait : Flush::Skip);
    if (written)
        written = commitTemporary(temporary, kept);
    if (written && !flushNow) {
        const std::lock_guard lock(m_mutex);
        m_copiesToFlush = true;
    }
    return written;
}

IoResult UndoWriter::flushCopies()
{
    {
        const std::lock_guard lock(m_mutex);
        // exchange clears the flag, so a later call with no new copies does nothing.
        if (!std::exchange(m_copiesToFlush, false))
            return IoResult::success();
    }
    return flushFileSystemOf(m_folder + "/" + kListName);
}

void UndoWriter::replaced(int id, uint64_t hash)
{
    const std::lock_guard lock(m_mutex);
    // at() throws std::out_of_range for an id that was never handed out.
    const Kept &kept = m_kept.at(size_t(id - 1));
    const nlohmann::json record = {{"path", kept.path},
                                   {"original", originalName(id)},
                                   {"mtimeNs", kept.mtimeNs},
                                   {"hash", hashText(hash)}};
    // dump(-1) gives a single line. Invalid UTF-8 in the path is replaced instead of throwing.
    m_records += record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    m_records += '\n';
}

IoResult UndoWriter::writeRecords()
{
    const std::lock_guard lock(m_mutex);
    if (m_records.empty())
        return IoResult::success();
    const IoResult written = appendText(m_folder + "/" + kListName, m_records);
    // The queued lines are cleared whether or not the append succeeded.
    m_records.clear();
    return written;
}

void UndoWriter::dropOriginal(int id)
{
    ::unlink((m_folder + "/" + originalName(id)).c_str());
}

UndoOutcome undoReplace(const std::string &folder)
{
    UndoOutcome outcome;
    const std::string listPath = folder + "/" + kListName;
    const std::optional<std::string> list = readWholeFile(listPath);
    if (!list) {
        outcome.error = "There is nothing to undo.";
        return outcome;
    }
    std::string keptLines;
    size_t start = 0;
    while (start < list->size()) {
        size_t end = list->find('\n', start);
        // A last line without a newline is still read.
        if (end == std::string::npos)
            end = list->size();
        const std::string line = list->substr(start, end - start);
        start = end + 1;
        // Parsing does not throw. Unreadable or incomplete lines are not added to keptLines, so
        // they leave the list.
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_discarded() || !record.contains("path") || !record.contains("original"))
            continue;
        const std::string path = record.value("path", "");
        const std::string original = record.value("original", "");
        if (!isPlainFileName(original))
            continue;
        const std::optional<std::string> now = readWholeFile(path);
        if (!now) {
            outcome.notRestored.emplace_back(path, "cannot be read");
            keptLines += line + "\n";
            continue;
        }
        // A record with no hash compares with "", which never equals sixteen digits, so that file
        // stays as it is.
        if (hashText(contentHash(*now)) != record.value("hash", "")) {
            outcome.notRestored.emplace_back(path, "changed since the replace");
            keptLines += line + "\n";
            continue;
        }
        const std::optional<std::string> bytes = readWholeFile(folder + "/" + original);
        if (!bytes) {
            outcome.notRestored.emplace_back(path, "its original is missing");
            keptLines += line + "\n";
            continue;
        }
        // For example, 10000000005 becomes {10, 5}; a missing value gives time 0.
        const int64_t ns = record.value("mtimeNs", int64_t(0));
        const IoResult written
            = writeOverFile(path, *bytes, timespec{time_t(ns / 1000000000), long(ns % 1000000000)});
        if (!written) {
            outcome.notRestored.emplace_back(path, written.message);
            keptLines += line + "\n";
            continue;
        }
        ::unlink((folder + "/" + original).c_str());
        outcome.restored.push_back(path);
    }
    // Once every line has been restored or dropped, the whole folder goes; otherwise only the
    // unrestored lines are written back.
    if (keptLines.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    } else {
        writeFileReplacing(listPath, keptLines);
    }
    return outcome;
}

bool hasUndoData(const std::string &resultFile)
{
    return fileExists(undoFolderOf(resultFile) + "/" + kListName);
}

void removeUndoData(const std::string &resultFile)
{
    std::error_code ec;
    std::filesystem::remove_all(undoFolderOf(resultFile), ec);
}

void removeAllUndoData(const std::string &historyDir)
{
    std::error_code ec;
    // Errors are ignored, and only directories whose names end in ".undo" are removed.
    for (const auto &entry : std::filesystem::directory_iterator(historyDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".undo") && entry.is_directory(ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
}

} // namespace vx
