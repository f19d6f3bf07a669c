#pragma once

#include "common/ioresult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <time.h>

// Writing over a user's file so that it is never left half written: the new bytes go to a
// temporary file in the same folder, which gets the file's mode and owner, reaches the disk,
// and is renamed over the file. Any failure removes the temporary and leaves the file as it
// was. A symbolic link stays a link: the file it points to is replaced.

namespace vx {

// `modified`: the modification time the new file gets; none keeps the time of writing.
IoResult writeOverFile(const std::string &path, std::string_view bytes,
                       std::optional<timespec> modified = std::nullopt);

// A 64-bit FNV-1a hash of the bytes, to tell later whether a file is still as written.
uint64_t contentHash(std::string_view bytes);

} // namespace vx
