/*
 * Walks a root directory, collects the names that match the masks into names-file blocks and
 * list-file lines, and writes both files, optionally with a content index built on a separate
 * thread. generate() resets the run state and writes the header line. It then calls ScanDirFiles
 * on the root, and ScanSubDirs when sub-directories are wanted, before handing the collected lines
 * to writeAll. While indexing, each scanned directory's full paths go into the Indexing feed, and
 * the builder thread consumes them until finish() closes the feed. The per-run members are reset
 * at the start and cleared at the end of each generate().
 */
#include "index/projectgenerator.h"

#include "common/bytes.h"
#include "common/dirlist.h"
#include "common/filewrite.h"
#include "common/masks.h"
#include "index/projectindex.h"
#include "index/projectindexbuilder.h"

#include <cerrno>
#include <thread>

#include <unistd.h>

namespace {

// A name or folder with a line break cannot stand on a line of the project files.
bool fitsOnALine(std::string_view s)
{
    return s.find_first_of("\r\n") == std::string_view::npos;
}

std::string withSlash(std::string dir)
{
    // Example: "/data" becomes "/data/", and "/data/" stays as it is.
    if (!vx::endsWith(dir, "/"))
        dir += '/';
    return dir;
}

} // namespace

// Owns the builder thread of one run. The thread runs addFiles over the feed with the generator's
// stop flag and records whether it completed.
struct ProjectGenerator::Indexing
{
    // Batches of the index are set aside in the project's folder.
    Indexing(const std::atomic<bool> &stop, bool textInside, const std::string &folder)
        : builder(textInside, folder)
        , thread([this, &stop] { complete = builder.addFiles(feed, stop); })
    {}
    // Ends the recording, which waits for paths until the feed is closed.
    ~Indexing() { finish(); }
    // Closing the feed first lets addFiles return, so the join does not wait on more paths.
    // joinable() is false after the first join, so the destructor's call after generate()'s own
    // call does not join twice.
    void finish()
    {
        feed.close();
        if (thread.joinable())
            thread.join();
    }

    ProjectIndexBuilder builder;
    ProjectIndexBuilder::PathFeed feed;
    // Read only after finish() has joined the thread, and the join makes the thread's write
    // visible.
    bool complete = false;              // set by thread
    std::vector<std::string> directory; // full paths of a directory's names, not yet handed over
    std::thread thread;                 // last: starts when the rest is there
};

ProjectGenerator::ProjectGenerator(std::string projectDir)
    : m_projectDir(std::move(projectDir))
{}

ProjectGenerator::~ProjectGenerator() = default;

ProjectGenerator::Check ProjectGenerator::check(const ProjectSetup &setup, bool modify) const
{
    Check result;
    const auto paths = vx::projectPaths(m_projectDir, setup.name);
    if (!paths) {
        result.problem = Problem::EmptyName;
        return result;
    }
    result.paths = *paths;
    if (!modify) {
        for (const std::string &file : {paths->listFile, paths->namesFile})
            if (vx::fileExists(file)) {
                result.problem = Problem::FileExists;
                // This works because projectPaths prefixes the file name with projectDir as it
                // stands: "/p/" and "/p/a.vxi" give "a.vxi".
                result.problemFile = file.substr(m_projectDir.size());
                return result;
            }
    }
    // The directory and masks are tested even when an existing project is made again; of these
    // tests, only the directory's existence touches the disk.
    if (setup.dir.empty())
        result.problem = Problem::EmptyDir;
    else if (setup.masks.empty())
        result.problem = Problem::EmptyMasks;
    else if (!vx::directoryExists(withSlash(setup.dir)))
        result.problem = Problem::MissingDir;
    return result;
}

ProjectGenerator::Outcome ProjectGenerator::generate(const ProjectSetup &setup,
                                                     const OnFile &onFile)
{
    Outcome outcome;
    // An invalid name leaves outcome.paths empty. The walk still runs, and the status becomes
    // WriteFailed below.
    if (auto paths = vx::projectPaths(m_projectDir, setup.name))
        outcome.paths = *paths;
    m_stop = false;
    m_limitReached = false;
    m_byteTotal = 0;
    m_fileCount = 0;
    m_names.clear();
    const std::string &listFile = outcome.paths.listFile;
    // The index folder is the list file's directory with its slash. For an empty list file, rfind
    // gives npos, npos + 1 wraps to 0, and the folder is empty.
    m_indexing = setup.index ? std::make_unique<Indexing>(
                     m_stop, setup.textInside, listFile.substr(0, listFile.rfind('/') + 1))
                             : nullptr;
    m_onFile = onFile;

    // The masks as typed get a closing ";", so "*.c;*.h" becomes "*.c;*.h;" both in the header and
    // for matching.
    std::string types = setup.masks;
    if (!vx::endsWith(types, ";"))
        types += ';';
    const std::string dir = withSlash(setup.dir);
    AnalyseFileTypes(types);
    m_listLines = {vx::projectHeaderLine(dir, types, setup.subDirs)};

    ScanDirFiles(dir);
    if (setup.subDirs)
        ScanSubDirs(dir);
    outcome.fileCount = m_fileCount;
    // The builder thread must be joined before writeAll reads complete and the builder's data.
    if (m_indexing)
        m_indexing->finish();

    if (m_stop) {
        outcome.status = m_limitReached ? Status::LimitReached : Status::Stopped;
    } else if (outcome.paths.listFile.empty()) {
        outcome.status = Status::WriteFailed;
        outcome.writeResult = IoResult::failure("The project name is not a plain file name");
    } else {
        outcome.writeResult = writeAll(outcome.paths);
        // A stop requested while writeAll runs still reports Stopped.
        outcome.status = m_stop                ? Status::Stopped
                         : outcome.writeResult ? Status::Written
                                               : Status::WriteFailed;
    }
    // The per-run state is dropped so that the names, the lines and the builder do not outlive the
    // run.
    m_listLines.clear();
    m_names.clear();
    m_indexing.reset();
    m_onFile = {};
    return outcome;
}

// Every file is written in full before any replaces its old version, so a failed write
// never leaves a list whose offsets point into another names file.
IoResult ProjectGenerator::writeAll(const vx::ProjectPaths &paths)
{
    const bool index = m_indexing != nullptr;
    const std::string indexFile = vx::indexFileOf(paths.listFile);
    std::string namesTmp, listTmp, indexTmp;
    // Removes every temporary that is still named. Each one is emptied once committed, so a
    // committed file is never unlinked here.
    const auto discard = [&] {
        for (const std::string *tmp : {&namesTmp, &listTmp, &indexTmp})
            if (!tmp->empty())
                ::unlink(tmp->c_str());
    };
    IoResult result = vx::writeTemporary(paths.namesFile, vx::joinCrLf(m_names), namesTmp);
    if (result)
        result = vx::writeTemporary(paths.listFile, vx::joinCrLf(m_listLines), listTmp);
    // An index builder that did not complete yields a failure, so no file is committed.
    if (result && index)
        result = m_indexing->complete
                     ? vx::writeProjectIndexTemporary(indexFile, m_indexing->builder, indexTmp)
                     : IoResult::failure("stopped");
    if (!result) {
        discard();
        return result;
    }
    // A commit removes its temporary itself when it fails.
    result = vx::commitTemporary(namesTmp, paths.namesFile);
    // The name is cleared whether or not the commit worked, since a failed commit removes the
    // temporary itself.
    namesTmp.clear();
    if (result) {
        result = vx::commitTemporary(listTmp, paths.listFile);
        listTmp.clear();
    }
    if (result && index) {
        result = vx::commitTemporary(indexTmp, indexFile);
        indexTmp.clear();
    }
    // After a failed commit, the later temporaries are still named and are removed here.
    discard();
    // Without an index, any old index would describe other files, so it is removed; its absence is
    // no error.
    if (result && !index && ::unlink(indexFile.c_str()) != 0 && errno != ENOENT)
        result = IoResult::failure("Cannot remove the old content index \"" + indexFile + "\"");
    return result;
}

void ProjectGenerator::AnalyseFileTypes(const std::string &types)
{
    m_types = types;
    // m_findPattern is the mask SingleMask returns when it reports a single one, and "*.*"
    // otherwise; the scan itself matches with m_types.
    const auto single = SingleMask(types);
    m_singleMask = single.single;
    m_findPattern = single.single ? single.mask : "*.*";
}

void ProjectGenerator::ScanDirFiles(const std::string &dir)
{
    // A directory whose path holds a CR or LF is skipped with its files and gets no line.
    // ScanSubDirs still descends into it, and every path beneath it holds the break too.
    if (!fitsOnALine(dir))
        return;
    int64_t blockLength = 0;
    for (const DirEntry &file : listDirectory(dir, false).files) {
        if (m_stop)
            break;
        // The listing has no pattern of its own: one mask or several, the matcher decides.
        if (!nameMatchesMasks(file.name, m_types) || !fitsOnALine(file.name))
            continue;
        // Each name takes its bytes plus CR LF in the names file. "a.c" and "bb.h" give 5 + 6 =
        // 11, so with m_byteTotal at 0 the line reads "<dir>(0,11)" and the next block starts at
        // 11.
        blockLength += int64_t(file.name.size()) + 2;
        ++m_fileCount;
        m_names.push_back(file.name);
        if (m_indexing)
            m_indexing->directory.push_back(dir + file.name);
        if (m_onFile)
            m_onFile(file.name);
        // The file that passes the limit is still recorded: with a limit of 10, the 11th name sets
        // the stop, and generate() then writes nothing.
        if (m_fileCount > m_fileLimit) {
            m_limitReached = true;
            m_stop = true;
        }
    }
    // A directory without listed names gets no line, while a block cut short by a stop still gets
    // a line for the names it took.
    if (blockLength > 0) {
        m_listLines.push_back(vx::projectDirectoryLine(dir, m_byteTotal, blockLength));
        m_byteTotal += blockLength;
    }
    // This runs once for every directory scanned, even when it listed nothing or the run was
    // stopped.
    if (m_indexing)
        m_indexing->feed.add(m_indexing->directory);
}

void ProjectGenerator::ScanSubDirs(const std::string &dir)
{
    // Depth first: each sub-directory's own files, then its sub-directories, come before the next
    // sibling, and the recursion is as deep as the tree. The stop flag is checked before every
    // sub-directory.
    for (const std::string &name : listDirectory(dir, false).dirs) {
        if (m_stop)
            break;
        const std::string sub = dir + name + "/";
        ScanDirFiles(sub);
        ScanSubDirs(sub);
    }
}
