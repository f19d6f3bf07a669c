#pragma once

#include "common/ioresult.h"
#include "common/projectlimit.h"
#include "index/projectfiles.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the generator is asked to make.
struct ProjectSetup
{
    std::string name;  // project name or list file name
    std::string dir;   // root directory
    std::string masks; // mask list as typed
    bool subDirs = true;
    bool index = false; // also write the content index of the listed files
    // The index also holds the text inside documents and archives (for searches inside them).
    bool textInside = false;
};

// Makes a project: lists the files under the root that match the masks, a directory's own
// files before its sub-directories, and writes the list file and the names file (and, when
// asked, the content index; a project made again without one loses its old index). The walk
// runs on the caller's thread, and the index's files are read on others meanwhile. onFile is
// called on the caller's thread after every listed name (a window shows it and lets pending
// events run) and requestStop() ends the run at its next name. Nothing is written when the run
// was stopped or passed its file limit (kMaxFiles unless setFileLimit() says otherwise).
class ProjectGenerator
{
public:
    static constexpr int64_t kMaxFiles = vx::kDefaultProjectFileLimit;

    enum class Problem {
        None,
        EmptyName,  // also a name that is not a plain file name
        FileExists, // a new project whose list or names file exists (problemFile)
        EmptyDir,
        EmptyMasks,
        MissingDir,
    };
    struct Check
    {
        Problem problem = Problem::None;
        std::string problemFile; // the file name (without folder) of FileExists
        vx::ProjectPaths paths;
    };

    enum class Status { Written, Stopped, LimitReached, WriteFailed };
    struct Outcome
    {
        Status status = Status::Written;
        IoResult writeResult;
        int64_t fileCount = 0;
        vx::ProjectPaths paths;
    };

    using OnFile = std::function<void(const std::string &name)>;

    explicit ProjectGenerator(std::string projectDir);
    ~ProjectGenerator();

    // The checks before a run, in order; modify (making an existing project again) skips the
    // existence test.
    Check check(const ProjectSetup &setup, bool modify) const;
    // Checks nothing: call check() first.
    Outcome generate(const ProjectSetup &setup, const OnFile &onFile = {});
    // The most files a run may list; one more ends it with LimitReached. Set before a run.
    void setFileLimit(int64_t limit) { m_fileLimit = limit; }
    int64_t fileLimit() const { return m_fileLimit; }
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop.load(); }

    // The steps of a run, public for the dialog's and the tests' sake.
    void AnalyseFileTypes(const std::string &types);
    void ScanDirFiles(const std::string &dir);
    void ScanSubDirs(const std::string &dir);

    bool singleMask() const { return m_singleMask; }
    const std::string &findPattern() const { return m_findPattern; }
    const std::vector<std::string> &listLines() const { return m_listLines; }
    const std::vector<std::string> &names() const { return m_names; }

private:
    IoResult writeAll(const vx::ProjectPaths &paths);

    const std::string m_projectDir;
    std::atomic<bool> m_stop{false};
    bool m_limitReached = false;
    int64_t m_fileLimit = kMaxFiles;
    bool m_singleMask = false;
    std::string m_findPattern;
    std::string m_types; // ends in ";"
    int64_t m_byteTotal = 0;
    int64_t m_fileCount = 0;
    std::vector<std::string> m_listLines;
    std::vector<std::string> m_names;
    // While an index is wanted: the files are read and recorded on other threads during the
    // walk, which hands over each directory's full paths when it has listed them.
    struct Indexing;
    std::unique_ptr<Indexing> m_indexing;
    OnFile m_onFile;
};
