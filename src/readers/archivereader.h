#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct archive;

namespace vx::readers {

// The members of an archive held in memory, read one at a time and never written anywhere.
// Any format and compression libarchive reads; with `raw`, a lone compressed file (".gz",
// ".xz"...) reads as one member. Not shared between threads.
class ArchiveReader
{
public:
    ArchiveReader(std::string_view bytes, bool raw);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    enum class Next { Member, End, Failed };
    // On to the next regular file; Failed with error() once the archive cannot be read on.
    Next next();
    // The member's path inside the archive, without a leading "./" or "/", and with no empty
    // step, so that "//" only ever separates an archive from its members.
    const std::string &path() const { return m_path; }
    bool encrypted() const { return m_encrypted; }
    // The size the archive gives for the member, -1 when it gives none.
    int64_t declaredSize() const { return m_declaredSize; }

    enum class Data { Whole, TooLarge, Failed, Stopped };
    // The current member's bytes into `out`, at most `limit` of them: TooLarge once it holds
    // more; Failed with error() when it cannot be read; Stopped once keepGoing says so.
    Data read(std::string &out, uint64_t limit, const std::function<bool()> &keepGoing);
    const std::string &error() const { return m_error; }

    // Bytes the archive's decompression has given so far, skipped members included.
    uint64_t streamBytes() const;
    // Whether passing over a member's rest is cheap: true unless the whole archive is one
    // compressed stream, where it means decompressing the rest.
    bool skipsCheaply() const;

private:
    void noteError(const char *fallback);

    archive *m_archive = nullptr;
    std::string m_path;
    std::string m_error;
    int64_t m_declaredSize = -1;
    bool m_encrypted = false;
    bool m_open = false;
};

// A member path as path() gives it.
std::string cleanMemberPath(std::string_view path);

} // namespace vx::readers
