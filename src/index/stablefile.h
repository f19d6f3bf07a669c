#pragma once

#include "common/largebuffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace vx {

// A file's bytes, read into room that is reused and not cleared first.
struct ReadBuffer
{
    LargeBuffer room;
    size_t size = 0;
    std::string_view view() const { return {room.data(), size}; }
};

// Room up to this size is kept for the next file (keepOrFree).
inline constexpr size_t kKeptReadBuffer = size_t(16) << 20;

// Reads the whole regular file into buffer, its status into st; false when it cannot be read,
// is larger than largest, or changed while it was read (its size or times moved).
bool readStable(const std::string &path, ReadBuffer &buffer, struct stat &st, uint64_t largest);

// Lets go of the room of a buffer grown past kKeptReadBuffer by a large file.
void keepOrFree(ReadBuffer &buffer);

inline int64_t nanoseconds(const timespec &t)
{
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace vx
