#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

// Where a copy may go: the destination path as the user typed it.
enum class CopyDestinationCheck {
    Accepted,
    NoFileName, // nothing after the last "/"
    NoFolder,   // the part up to the last "/" is not an existing directory (or there is no "/")
};
CopyDestinationCheck checkCopyDestination(const std::string &destination);

struct CopyOutcome
{
    enum class Kind { Done, Failed, Cancelled, SameFile };
    Kind kind = Kind::Done;
    std::string message; // the system's message when Failed
};

// Called after every block with the bytes copied so far and the source's size; returning
// false cancels the copy.
using CopyProgress = std::function<bool(std::uint64_t copied, std::uint64_t total)>;

// Copies source to destination through a temporary file in the destination's folder that is
// renamed over the destination at the end, so a cancelled or failed copy leaves neither a
// partial file nor a damaged old one. The copy keeps the source's permission bits and
// modification time. Replaces an existing destination without asking, but refuses (SameFile)
// one that is the source itself under another name (a hard link, a path typed differently):
// the rename would put the copy in the place of that name and break the link.
CopyOutcome copyFileReplacing(const std::string &source, const std::string &destination,
                              const CopyProgress &progress = {});

// Whether both paths name one existing file (the same device and inode).
bool sameFile(const std::string &a, const std::string &b);

} // namespace vx
