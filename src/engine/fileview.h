#pragma once

#include "common/largebuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The bytes of one file, read-only: small files are read with one read into a buffer that is
// kept for the next file, large ones are mapped. Sizes are 64-bit.
class FileView
{
public:
    FileView() = default;
    ~FileView();
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    // False for a file that cannot be opened, is not a regular file, or is empty; then
    // nothing stays open and error() tells why (0 for an empty file).
    bool MapFile(const std::string &path);
    // The same with `dirFd` the open directory `path` lies in: only the last name is looked up.
    bool MapFile(const std::string &path, int dirFd);
    void UnmapFile();
    std::string_view bytes() const { return m_bytes; }
    int error() const { return m_error; }

    // Runs `read`, which may read bytes(), and returns false with error() EIO when a mapped
    // file shrank meanwhile (a log truncated in place). The pages past the new end, which
    // fault, read as zeros instead: `read` is never cut short, so the libraries it runs
    // (regular expressions, decoders) keep their locks and memory in order; what it found is
    // worth nothing then. changed() tells `read` early, so it may stop at its next check.
    bool guardedRead(const std::function<void()> &read);
    // True once a page of the file being read under guardedRead was found gone.
    bool changed() const { return m_guard.faulted != 0; }

    // For tests: runs after a file is mapped, before any of its bytes is read (so a test can
    // cut the file there). Set only while no search runs.
    static void setMappedHook(std::function<void(const std::string &path)> hook);

    // The range a thread reads under guardedRead; the fault handler patches it.
    struct Guard
    {
        char *begin = nullptr;
        char *end = nullptr;
        volatile int faulted = 0;
    };

private:
    bool readSome(int fd, size_t &got);
    bool mapWhole(int fd, uint64_t size);

    vx::LargeBuffer m_buffer;
    size_t m_capacity = 0;
    void *m_map = nullptr;
    size_t m_mapSize = 0;
    int m_mapFd = -1; // kept open while mapped, to see afterwards whether the file shrank
    Guard m_guard;
    std::string_view m_bytes;
    int m_error = 0;
};
