/*
 * Turns one file's bytes into searchable parts. A plain file is one part, a PDF, Word,
 * OpenDocument or EPUB file becomes its extracted text, and an archive or compressed file is
 * opened and each member read in turn, recursively, named "container//member". Reading carries the
 * options and callbacks through the recursion and enforces a per-archive expansion budget, a
 * member count, a per-member size limit and a nesting depth; each refusal goes through notRead,
 * and reading continues where it can. kindOfName decides by file name alone. readPartOf goes the
 * other way, rereading the container on disk to return the one part with a given name.
 */
#include "readers/partreader.h"

#include "readers/archivereader.h"
#include "readers/documenttext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::readers {

namespace {

bool endsWithNoCase(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        // Only the name's ASCII letters are lowered, so suffixes must be given in lower case:
        // "A.ZIP" matches ".zip".
        return (a >= 'A' && a <= 'Z' ? char(a + 32) : a) == b;
    });
}

bool endsWithAny(std::string_view name, std::initializer_list<std::string_view> suffixes)
{
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](std::string_view s) { return endsWithNoCase(name, s); });
}

std::string_view bareName(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string sizeText(uint64_t bytes)
{
    // Whole gigabytes only; anything else from 1 MiB up shows as whole megabytes rounded down. So
    // 3 << 30 gives "3 GB", 1.5 GiB gives "1536 MB" and 1000 gives "1000 bytes".
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GB";
    if (bytes >= (uint64_t(1) << 20))
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

class Reading
{
public:
    // Holds references only, so it must not outlive the options and callbacks; readParts keeps it
    // on its own stack.
    Reading(const ReadOptions &options, const std::function<bool(const Part &)> &part,
            const std::function<void(const std::string &, const std::string &)> &notRead)
        : m_options(options)
        , m_part(part)
        , m_notRead(notRead)
    {}

    // False once the reading ends early.
    bool file(const std::string &name, std::string_view kindName, std::string_view bytes, int depth,
              uint64_t *budget);

private:
    // Without a keepGoing option reading never stops early.
    bool keepGoing() const { return !m_options.keepGoing || m_options.keepGoing(); }
    bool archive(const std::string &name, std::string_view bytes, bool raw, int depth,
                 uint64_t *outerBudget);

    const ReadOptions &m_options;
    const std::function<bool(const Part &)> &m_part;
    const std::function<void(const std::string &, const std::string &)> &m_notRead;
    // The one empty page list given to every part that is not a PDF.
    const std::vector<uint64_t> m_noPages;
};

bool Reading::file(const std::string &name, std::string_view kindName, std::string_view bytes,
                   int depth, uint64_t *budget)
{
    const FileKind kind = kindOfName(kindName);
    const bool document = kind == FileKind::Pdf || kind == FileKind::WordXml
                          || kind == FileKind::OpenDocument || kind == FileKind::Epub;
    if (document && m_options.documents) {
        static constexpr DocumentKind kinds[] = {DocumentKind::Pdf, DocumentKind::WordXml,
                                                 DocumentKind::OpenDocument, DocumentKind::Epub};
        // Requires Pdf, WordXml, OpenDocument and Epub to follow each other in FileKind in this
        // order, matching kinds.
        const DocumentKind documentKind = kinds[int(kind) - int(FileKind::Pdf)];
        uint64_t limit = m_options.limits.memberBytes;
        // Inside an archive a document may not expand past what remains of that archive's budget.
        if (budget)
            limit = std::min(limit, *budget);
        const DocumentText text = documentText(documentKind, bytes, limit);
        if (!text.error.empty()) {
            // A document that yields no text is reported, and the reading goes on.
            m_notRead(name, text.error);
            return true;
        }
        return m_part(Part{name, text.text, text.pageLines});
    }
    if ((kind == FileKind::Archive || kind == FileKind::Compressed) && m_options.archives) {
        // The file given to readParts has depth 0, and each member is one deeper. With nesting 2,
        // an archive at depth 3, the fourth level, is refused.
        if (depth > m_options.limits.nesting) {
            m_notRead(name, "an archive nested more than "
                                + std::to_string(m_options.limits.nesting) + " deep: not searched");
            return true;
        }
        return archive(name, bytes, kind == FileKind::Compressed, depth, budget);
    }
    return m_part(Part{name, bytes, m_noPages});
}

bool Reading::archive(const std::string &name, std::string_view bytes, bool raw, int depth,
                      uint64_t *outerBudget)
{
    const Limits &limits = m_options.limits;
    // This archive may expand to ratio times its packed size, never less than smallArchiveBytes
    // and never more than its enclosing archive still has. Example: ratio 100 and a 1 MB archive
    // give 100 MB.
    uint64_t budget = std::max(limits.ratio * uint64_t(bytes.size()), limits.smallArchiveBytes);
    if (outerBudget)
        budget = std::min(budget, *outerBudget);
    // start stays fixed; budget is recomputed from it as bytes are spent.
    const uint64_t start = budget;
    ArchiveReader reader(bytes, raw);
    std::string data;
    size_t members = 0;
    uint64_t readBytes = 0;
    // Passed to read() so that a stop request ends a long member midway.
    const auto keep = [this] {
        return keepGoing();
    };
    for (;;) {
        if (!keepGoing())
            return false;
        const ArchiveReader::Next next = reader.next();
        if (next == ArchiveReader::Next::End)
            break;
        if (next == ArchiveReader::Next::Failed) {
            m_notRead(name, reader.error());
            break;
        }
        // The stream's own count catches members passed over as well.
        const uint64_t spent = std::max(readBytes, reader.streamBytes());
        if (spent > start) {
            m_notRead(name, "expands beyond " + sizeText(start) + ": the rest not read");
            break;
        }
        // What remains before this member; spent is at most start here.
        budget = start - spent;
        // Every regular member counts, including those memberAccepted skips below.
        if (++members > limits.members) {
            m_notRead(name, "more than " + std::to_string(limits.members)
                                + " members: the rest not read");
            break;
        }
        std::string path = raw ? std::string(bareName(name)) : reader.path();
        if (raw) {
            // "notes.txt.gz" holds "notes.txt".
            const size_t dot = path.rfind('.');
            // dot > 0 keeps a name like ".gz" whole.
            if (dot != std::string::npos && dot > 0)
                path.resize(dot);
        }
        const std::string memberName = name + "//" + path;
        const FileKind kind = kindOfName(path);
        const bool nestedArchive
            = m_options.archives && (kind == FileKind::Archive || kind == FileKind::Compressed);
        // Nested archives bypass memberAccepted, so their own members are still looked at.
        if (!nestedArchive && m_options.memberAccepted && !m_options.memberAccepted(bareName(path)))
            continue;
        if (reader.encrypted()) {
            m_notRead(memberName, "encrypted");
            continue;
        }
        const uint64_t limit = std::min(limits.memberBytes, budget);
        // A declared size over the limit is refused before any byte is expanded; whether reading
        // can move on to the next member depends on skipsCheaply.
        if (reader.declaredSize() > 0 && uint64_t(reader.declaredSize()) > limit) {
            m_notRead(memberName, "expands beyond " + sizeText(limit) + ": not read");
            if (!reader.skipsCheaply())
                break;
            continue;
        }
        const ArchiveReader::Data got = reader.read(data, limit, keep);
        if (got == ArchiveReader::Data::Stopped)
            return false;
        if (got == ArchiveReader::Data::TooLarge) {
            m_notRead(memberName, "expands beyond " + sizeText(limit) + ": not read");
            // Passing over the rest of a member of one compressed stream means expanding it.
            if (!reader.skipsCheaply())
                break;
            // Bytes already expanded for the refused member still count against the budget.
            readBytes += data.size();
            continue;
        }
        if (got == ArchiveReader::Data::Failed) {
            m_notRead(memberName, reader.error());
            // The reader may have closed on this failure; the next call to next() then reports the
            // archive.
            continue;
        }
        readBytes += data.size();
        // The nested file gets what is left after this member, floored at zero.
        uint64_t inner = start - std::min(start, std::max(readBytes, reader.streamBytes()));
        if (!file(memberName, path, data, depth + 1, &inner))
            return false;
    }
    if (outerBudget)
        *outerBudget -= std::min(*outerBudget, std::max(readBytes, reader.streamBytes()));
    return true;
}

} // namespace

FileKind kindOfName(std::string_view name)
{
    // Compound suffixes such as ".tar.gz" are checked before ".gz", so "a.tar.gz" is an Archive
    // and "a.gz" is Compressed.
    if (endsWithAny(name, {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst", ".tar.lz", ".tar.lzma",
                           ".tar.z", ".tgz", ".tbz", ".tbz2", ".txz", ".tzst", ".zip", ".tar",
                           ".7z", ".cpio", ".jar", ".iso"}))
        return FileKind::Archive;
    if (endsWithAny(name, {".gz", ".bz2", ".xz", ".zst", ".lz", ".lzma", ".lz4"}))
        return FileKind::Compressed;
    if (endsWithNoCase(name, ".pdf"))
        return FileKind::Pdf;
    if (endsWithNoCase(name, ".docx") || endsWithNoCase(name, ".docm"))
        return FileKind::WordXml;
    if (endsWithAny(name, {".odt", ".ods", ".odp", ".ott"}))
        return FileKind::OpenDocument;
    if (endsWithNoCase(name, ".epub"))
        return FileKind::Epub;
    return FileKind::Plain;
}

bool isArchiveName(std::string_view name)
{
    const FileKind kind = kindOfName(name);
    return kind == FileKind::Archive || kind == FileKind::Compressed;
}

bool readsAsParts(std::string_view name, bool documents, bool archives)
{
    // Asked of every file a search meets: the name is looked at only when it can matter.
    if (!documents && !archives)
        return false;
    switch (kindOfName(name)) {
    case FileKind::Plain:
        return false;
    case FileKind::Archive:
    case FileKind::Compressed:
        return archives;
    default:
        return documents;
    }
}

bool readParts(const std::string &name, std::string_view bytes, const ReadOptions &options,
               const std::function<bool(const Part &)> &part,
               const std::function<void(const std::string &, const std::string &)> &notRead)
{
    Reading reading(options, part, notRead);
    // The name serves both as the part name and as the name its kind is judged by; the top level
    // has no outer budget.
    return reading.file(name, name, bytes, 0, nullptr);
}

namespace {

bool isRegularFile(const std::string &path)
{
    struct stat st
    {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// A path may hold "//" of its own ("/home//me/a.zip//b.txt"): the container is the file the
// name begins with.
std::string containerOf(std::string_view partName)
{
    std::string whole(partName);
    // Tries the whole name first, then each prefix before a "//", from the left. In
    // "/home//me/a.zip//b.txt", "/home" is not a regular file, so "/home//me/a.zip" is the first
    // prefix that is, and it is returned.
    if (partName.find("//") == std::string_view::npos || isRegularFile(whole))
        return whole;
    for (size_t cut = partName.find("//"); cut != std::string_view::npos;
         cut = partName.find("//", cut + 1)) {
        std::string prefix(partName.substr(0, cut));
        if (isRegularFile(prefix))
            return prefix;
    }
    // When no prefix is a regular file, the name is returned whole.
    return whole;
}

bool isMemberName(std::string_view partName)
{
    // True only when a prefix before a "//", not the whole name, is the file on disk.
    return containerOf(partName) != partName;
}

PartBytes readPartOf(const std::string &partName, const ReadOptions &options)
{
    PartBytes result;
    const std::string path = containerOf(partName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    std::string bytes;
    struct stat st
    {};
    // The reserve is only a hint; the loop reads to end of file whatever the size.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = std::strerror(errno);
            ::close(fd);
            return result;
        }
        if (got == 0)
            break;
        bytes.append(buffer, size_t(got));
    }
    ::close(fd);
    ReadOptions all = options;
    // Cleared so the part asked for is read even when the options would skip its name.
    all.memberAccepted = {};
    bool found = false;
    std::string why;
    readParts(
        path, bytes, all,
        [&](const Part &part) {
            // Returning false on the match ends the whole reading, so nothing after it is
            // expanded.
            if (part.name != partName)
                return true;
            result.bytes.assign(part.bytes);
            result.pageLines = part.pageLines;
            found = true;
            return false;
        },
        [&](const std::string &name, const std::string &reason) {
            // A reason for the part itself always wins. A reason for the container, such as an
            // archive that cannot be opened, is kept only while no other reason is known.
            if (name == partName || (why.empty() && name == path))
                why = reason;
        });
    if (!found)
        result.error = why.empty() ? "not found in " + path : why;
    return result;
}

} // namespace vx::readers
