/*
 * Builds a project's two files by walking a folder. Names that match the masks go into the names
 * file, and each folder with matches gets a list line giving its offset and byte length in that
 * file. check() validates a setup; generate() resets the per-run state, scans the top folder and,
 * if asked, its subfolders depth first, and writes both files only when the scan was not stopped.
 */
#include "projects/projectgenerator.h"

#include "common/bytes.h"
#include "common/filewrite.h"
#include "common/masks.h"
#include "engine/dirlist.h"

#include <unistd.h>

namespace {

// A name or folder with a line break cannot stand on a line of the project files.
bool fitsOnALine(std::string_view s)
{
    return s.find_first_of("\r\n") == std::string_view::npos;
}

std::string withSlash(std::string dir)
{
    if (!vx::endsWith(dir, "/"))
        dir += '/';
    return dir;
}

} // namespace

ProjectGenerator::ProjectGenerator(std::string projectDir)
    : m_projectDir(std::move(projectDir))
{}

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
                result.problemFile = file.substr(m_projectDir.size());
                return result;
            }
    }
    // Only the first of these problems is reported, and an existing file found above takes
    // precedence over all of them.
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
    // An unusable name leaves paths empty; the scan still runs, and WriteFailed is reported at the
    // end unless the scan was stopped.
    if (auto paths = vx::projectPaths(m_projectDir, setup.name))
        outcome.paths = *paths;
    m_stop = false;
    m_limitReached = false;
    m_byteTotal = 0;
    m_fileCount = 0;
    m_names.clear();
    m_onFile = onFile;

    std::string types = setup.masks;
    // The masks are kept ';'-terminated, so "*.c;*.h" becomes "*.c;*.h;" before it reaches the
    // header line and the matcher.
    if (!vx::endsWith(types, ";"))
        types += ';';
    const std::string dir = withSlash(setup.dir);
    AnalyseFileTypes(types);
    m_listLines = {vx::projectHeaderLine(dir, types, setup.subDirs)};

    ScanDirFiles(dir);
    if (setup.subDirs)
        ScanSubDirs(dir);
    outcome.fileCount = m_fileCount;

    if (m_stop) {
        outcome.status = m_limitReached ? Status::LimitReached : Status::Stopped;
    } else if (outcome.paths.listFile.empty()) {
        outcome.status = Status::WriteFailed;
        outcome.writeResult = IoResult::failure("The project name is not a plain file name");
    } else {
        outcome.writeResult = writeBoth(outcome.paths);
        outcome.status = outcome.writeResult ? Status::Written : Status::WriteFailed;
    }
    m_listLines.clear();
    m_names.clear();
    m_onFile = {};
    return outcome;
}

// Both files are written in full before either replaces its old version, so a failed write
// never leaves a list whose offsets point into another names file.
IoResult ProjectGenerator::writeBoth(const vx::ProjectPaths &paths) const
{
    std::string namesTmp, listTmp;
    IoResult result = vx::writeTemporary(paths.namesFile, vx::joinCrLf(m_names), namesTmp);
    if (!result)
        return result;
    result = vx::writeTemporary(paths.listFile, vx::joinCrLf(m_listLines), listTmp);
    if (!result) {
        ::unlink(namesTmp.c_str());
        return result;
    }
    result = vx::commitTemporary(namesTmp, paths.namesFile);
    if (!result) {
        ::unlink(listTmp.c_str());
        return result;
    }
    return vx::commitTemporary(listTmp, paths.listFile);
}

void ProjectGenerator::AnalyseFileTypes(const std::string &types)
{
    m_types = types;
    const auto single = SingleMask(types);
    m_singleMask = single.single;
    m_findPattern = single.single ? single.mask : "*.*";
}

void ProjectGenerator::ScanDirFiles(const std::string &dir)
{
    // A folder with a line break is skipped, and so are all folders below it, since their paths
    // contain the same break; they are still walked.
    if (!fitsOnALine(dir))
        return;
    int64_t blockLength = 0;
    for (const DirEntry &file : listDirectory(dir, false).files) {
        if (m_stop)
            break;
        // The listing has no pattern of its own: one mask or several, the matcher decides.
        if (!nameMatchesMasks(file.name, m_types) || !fitsOnALine(file.name))
            continue;
        // Each name takes its length plus two bytes for its CRLF, so "a.c" adds 5. The folder's
        // line records m_byteTotal as it stood before this block.
        blockLength += int64_t(file.name.size()) + 2;
        ++m_fileCount;
        m_names.push_back(file.name);
        if (m_onFile)
            m_onFile(file.name);
        // The file that passes kMaxFiles is still added before the scan stops, so the count ends
        // at kMaxFiles + 1 and the run reports LimitReached.
        if (m_fileCount > kMaxFiles) {
            m_limitReached = true;
            m_stop = true;
        }
    }
    // A folder with no matching names gets no list line and does not move the offset.
    if (blockLength > 0) {
        m_listLines.push_back(vx::projectDirectoryLine(dir, m_byteTotal, blockLength));
        m_byteTotal += blockLength;
    }
}

void ProjectGenerator::ScanSubDirs(const std::string &dir)
{
    for (const std::string &name : listDirectory(dir, false).dirs) {
        if (m_stop)
            break;
        const std::string sub = dir + name + "/";
        ScanDirFiles(sub);
        ScanSubDirs(sub);
    }
}
