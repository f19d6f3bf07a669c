#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a content search reads of one file, as a sequence of parts, each a name and the bytes
// to search: a plain file is one part, itself; an archive gives its members, named
// "archive.zip//dir/member.txt" (nested archives one level deep); a document gives its text.
// Everything happens in memory: nothing is ever extracted to disk. No Qt here; a reader is
// used by one thread at a time, and separate calls may run on separate threads.
namespace vx::readers {

// What guards a search against archives made to exhaust it.
struct Limits
{
    // What one member may expand to: at most memberBytes, and at most `ratio` times the size
    // of its archive, though never less than smallArchiveBytes (so that small archives of
    // ordinary text read whole). All members of an archive together keep to the same bound.
    uint64_t memberBytes = uint64_t(1) << 30;
    uint64_t ratio = 100;
    uint64_t smallArchiveBytes = uint64_t(64) << 20;
    size_t members = 100000; // per archive
    int nesting = 1;         // archives inside archives read; deeper ones are listed
};

struct ReadOptions
{
    bool documents = false; // PDF, Word, OpenDocument and EPUB files give their text
    bool archives = false;  // zip, tar, 7z, cpio and compressed files give their members
    Limits limits;
    // Whether a member is searched, by its bare name; unset: every member. Archives inside
    // archives are always opened, so the masks reach their members.
    std::function<bool(std::string_view name)> memberAccepted;
    // Asked between members and slices; false ends the reading early.
    std::function<bool()> keepGoing;
};

struct Part
{
    std::string_view name;  // the file's path, then "//" and the path inside, for a member
    std::string_view bytes; // valid during the call only
    // A PDF's text: the 1-based line each page begins on; empty for anything else.
    const std::vector<uint64_t> &pageLines;
};

enum class FileKind { Plain, Archive, Compressed, Pdf, WordXml, OpenDocument, Epub };

// The kind by the file's name, regardless of the switches.
FileKind kindOfName(std::string_view name);
// Whether a file of this name gives parts other than itself under these switches.
bool readsAsParts(std::string_view name, bool documents, bool archives);
bool isArchiveName(std::string_view name);

// Calls `part` for each part in order, until it returns false; `notRead` names each part, or
// the file, that could not be read and why (encrypted, damaged, beyond a limit, nested too
// deep). Returns false when ended early by `part` or keepGoing.
bool readParts(const std::string &name, std::string_view bytes, const ReadOptions &options,
               const std::function<bool(const Part &)> &part,
               const std::function<void(const std::string &name, const std::string &why)> &notRead);

// The bytes of the part shown as `partName` (as readParts names it) of the file on disk,
// with its page lines; an error text instead when it is not there or not readable.
struct PartBytes
{
    std::string bytes;
    std::vector<uint64_t> pageLines;
    std::string error;
};
PartBytes readPartOf(const std::string &partName, const ReadOptions &options);

// For a part's name: the file on disk it comes from (the regular file its name begins with,
// before a "//"; the name itself when there is none), and whether it is a member of an archive.
std::string containerOf(std::string_view partName);
bool isMemberName(std::string_view partName);

} // namespace vx::readers
