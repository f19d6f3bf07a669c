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
    void UnmapFile();
    std::string_view bytes() const { return m_bytes; }
    int error() const { return m_error; }

    // Runs `read`, which may read bytes(). A mapped file that shrinks meanwhile (a log
    // truncated in place) makes reads past its new end fault; such a read ends `read` at once
    // and this returns false with error() EIO. So at every read of bytes() the frames inside
    // `read` must hold nothing to undo: no lock, no memory of their own, no half-made object.
    bool guardedRead(const std::function<void()> &read);

private:
    bool readSome(int fd, size_t &got);
    bool mapWhole(int fd, uint64_t size);

    vx::LargeBuffer m_buffer;
    size_t m_capacity = 0;
    void *m_map = nullptr;
    size_t m_mapSize = 0;
    std::string_view m_bytes;
    int m_error = 0;
};
